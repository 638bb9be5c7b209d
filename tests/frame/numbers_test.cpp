// Numbers from outside read into bounds: any number of digits, either sign, and where it ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frame/frame.h"

namespace {

// A number outside the bounds is still read, but pulled to the nearer bound: 101 gives 100, and 23
// nines with a minus give -100. Only a text without a leading number is refused, such as "- 1",
// where a blank parts sign and digit.
TEST(ReadBounded, NumbersOfAnyLengthEndWithinTheBounds) {
  const struct {
    const char* text;
    bool read;
    int64_t value;  // within [-100, 100]
    const char* rest;
  } cases[] = {
      {"42", true, 42, ""},
      {"  -7 moves", true, -7, " moves"},
      {"+9x", true, 9, "x"},
      {"101", true, 100, ""},
      {"99999999999999999999999", true, 100, ""},
      {"-99999999999999999999999", true, -100, ""},
      {"", false, 0, ""},
      {"x1", false, 0, ""},
      {"- 1", false, 0, ""},
  };
  for (const auto& c : cases) {
    int64_t value = 0;
    const char* end = nullptr;
    EXPECT_EQ(frame::read_bounded(c.text, -100, 100, value, &end), c.read) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    // The end pointer is looked at only after a successful read, as a std::string must not be
    // built from null.
    if (c.read) {
      EXPECT_EQ(std::string(end), c.rest) << c.text;
    }
  }
  int n = 5;
  // One below INT32_MIN, so the result must be the bound and not a wrapped value.
  EXPECT_TRUE(frame::read_bounded_int("-2147483649", INT32_MIN, INT32_MAX, n));
  EXPECT_EQ(n, INT32_MIN);
  EXPECT_FALSE(frame::read_bounded_int("none", 0, 9, n));
  EXPECT_EQ(n, INT32_MIN) << "left as it was";
}

// Unlike the bounded reader, this one refuses 17 for the range 1 to 16 instead of lowering it to
// 16. Blanks around the number are accepted, further text is not.
TEST(ReadWholeInt, OnlyOneNumberWithinTheBoundsIsTaken) {
  const struct {
    const char* text;
    bool read;
  } cases[] = {{"7", true}, {" 16 \n", true}, {"1", true}, {"0", false}, {"17", false},
               {"3x", false}, {"3 4", false}, {"", false}, {"99999999999999999999", false}};
  for (const auto& c : cases) {
    // -1 lies outside 1 to 16, so a refused text that still stored a number in range would show.
    int value = -1;
    EXPECT_EQ(frame::read_whole_int(c.text, 1, 16, value), c.read) << c.text;
    if (!c.read) {
      EXPECT_EQ(value, -1) << c.text;
    }
  }
}

}  // namespace
