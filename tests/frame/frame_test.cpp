// The log with its repeat compression, and the error reports with their channels and statuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "frame/frame.h"
#include "support/test_support.h"

namespace {

// Three equal calls give one text line and a count of 2, since the first is written and only the
// later two are counted. The differing "beta" brings the count line out ahead of itself.
TEST(Log, RepeatsAreWrittenOnceAndCounted) {
  frame::log_printf("alpha %d\n", 1);
  frame::log_printf("alpha %d\n", 1);
  frame::log_printf("alpha %d\n", 1);
  frame::log_printf("beta\n");
  const std::string log = testing_support::log_text();
  // Searching from the colon on makes the match independent of what the log puts in front of the
  // text.
  const size_t first = log.find(": alpha 1\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find(": alpha 1\n", first + 1), std::string::npos);
  const size_t repeated = log.find("M2: Last message repeated 2 times.\n", first);
  ASSERT_NE(repeated, std::string::npos);
  EXPECT_LT(repeated, log.find(": beta\n"));
}

// The 127 h's fill the compared part, so the digits 1 and 2, at index 127, are not seen. The
// second text counts as a repeat and its own wording never reaches the log.
TEST(Log, TextsAreComparedOnTheirFirst127Characters) {
  const std::string head(127, 'h');
  frame::log_printf("%s1\n", head.c_str());
  frame::log_printf("%s2\n", head.c_str());
  frame::log_printf("gamma\n");
  const std::string log = testing_support::log_text();
  EXPECT_EQ(log.find(head + "2"), std::string::npos);
  EXPECT_NE(log.find("M2: Last message repeated 1 times.\n"), std::string::npos);
}

TEST(Errors, ReportsGoToStandardErrorAndTheLog) {
  ::testing::internal::CaptureStderr();
  frame::err_printf("can't go back %s", "further!");
  // The report adds its own newline even here, hence the empty line in the expected text.
  frame::err_printf("ends in a newline\n");
  // Set directly before the call, because the earlier reports could change errno.
  errno = ENOENT;
  frame::err_printf_sys("fopen %s", "x.epd");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "can't go back further!\nends in a newline\n\nfopen x.epd: No such file or directory\n");
  EXPECT_NE(testing_support::log_text().find("fopen x.epd: No such file or directory\n"), std::string::npos);
}

TEST(ErrorsDeathTest, ExitStatuses) {
  EXPECT_EXIT(frame::fatal_printf("init_the_game"), ::testing::ExitedWithCode(1), "init_the_game");
  EXPECT_EXIT(frame::fatal_printf_sys("calloc"), ::testing::ExitedWithCode(1), "calloc: ");
  // The pattern "^$" demands an empty standard error, while the empty pattern below accepts any
  // output.
  EXPECT_EXIT(frame::abort_printf("search: unknown state.\n"), ::testing::ExitedWithCode(2), "^$");
  EXPECT_EXIT(frame::quit_program(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
