// The book administration words and the mask characters.
#include <cstdio>
#include <string>

#include "book_fixture.h"

using namespace book_fixture;

namespace {

// Drives the book administration through its text commands and checks both what is printed and
// which settings of the book namespace change. Input goes through admin(), which hands the text to
// book_up as a stream. The settings are globals, so steps within a test build on one another,
// while BookTest puts the defaults back before and after each test.
class Admin : public BookTest {};

TEST_F(Admin, MaskCharactersSetTheirFlagBits) {
  struct Case {
    const char* text;
    uint32_t mask;
  };
  // Characters combine by OR: "?!" is 0x02 | 0x08 = 0x0a. A doubled character is taken as a pair
  // first, so "!!!" is 0x10 | 0x08 = 0x18.
  const Case cases[] = {
      {"!", 0x08}, {"!!", 0x10}, {"?", 0x02}, {"??", 0x01}, {"=", 0x04}, {"?!", 0x0a}, {"!!!", 0x18},
      {"0", 0x100}, {"9", 0x20000}, {"a", 0x40000}, {"F", 0x800000}, {"f1", 0x800200}, {"*", 0xffffffff},
  };
  for (const Case& c : cases) EXPECT_EQ(book::parse_mask(c.text), c.mask) << c.text;
  uint32_t mask = 0;
  const std::string out = testing_support::capture_stdout([&] { mask = book::parse_mask("!x"); });
  EXPECT_EQ(mask, 0x08u);
  EXPECT_EQ(out, "unknown book mask character -x- ignored.\n");
}

TEST_F(Admin, WordsChangeTheSettings) {
  EXPECT_EQ(admin("random 3\n"), "play best book lines.\n");
  EXPECT_EQ(book::book_strategy, 3);
  EXPECT_EQ(admin("random 7\n"), "play only lines which have the famous player flag.\n");
  EXPECT_EQ(admin("random 9\n"), "valid options are 0-7.\n");
  EXPECT_EQ(book::book_strategy, 9);
  // The number is a percentage: 1.5 is stored as the fraction 0.015.
  EXPECT_EQ(admin("played 1.5\n"), "moves must be played at least   1.50 to be used.\n");
  EXPECT_FLOAT_EQ(book::book_min_fraction, 0.015f);
  EXPECT_EQ(admin("lower 3\n"), "");
  EXPECT_EQ(book::book_min_played, 3);
  EXPECT_EQ(admin("mask reject !\n"), "");
  EXPECT_EQ(book::book_reject_mask, 0x08u);
  // Rejecting a flag also takes it out of the accept mask: the default 0xffffff1c without 0x08 is
  // 0xffffff14.
  EXPECT_EQ(book::book_accept_mask, 0xffffff14u);
  EXPECT_EQ(admin("mask accept !?\n"), "");
  EXPECT_EQ(book::book_accept_mask, 0x0au);
  EXPECT_EQ(book::book_reject_mask, 0x00u);
  EXPECT_EQ(admin("mask both !\n"), "usage:  book mask accept|reject <chars>\n");
  EXPECT_EQ(admin("edit\n"), "usage:  book edit/create/off [filename]\n");
  EXPECT_EQ(admin("random many\n"), "usage:  book edit/create/off [filename]\n");
  // Still the value set earlier, so a word that is no number leaves the strategy alone.
  EXPECT_EQ(book::book_strategy, 9);
  EXPECT_EQ(admin("add\n"), "usage:  book edit/create/off [filename]\n");
}

TEST_F(Admin, OffClosesTheBookAndOnOpensBookBin) {
  write_book("book.bin", {});
  ASSERT_EQ(book::open_book("book.bin", &book::book_file), 1);
  EXPECT_EQ(admin("off\n"), "book file disabled.\n");
  EXPECT_EQ(book::book_file, nullptr);
  EXPECT_EQ(admin("on\n"), "book file enabled.\n");
  ASSERT_NE(book::book_file, nullptr);
  EXPECT_STREQ(book::book_name, "book.bin");
  // Kept to show that a second "on" leaves the same stream in place.
  FILE* open = book::book_file;
  EXPECT_EQ(admin("on\n"), "");
  EXPECT_EQ(book::book_file, open);
  admin("off\n");
  std::remove("book.bin");
  EXPECT_EQ(admin("on\n"), "");
  EXPECT_EQ(book::book_file, nullptr);
}

TEST_F(Admin, TheRestOfTheLineIsDropped) {
  std::string text = "random 2 and more words\nnext line\n";
  FILE* in = fmemopen(text.data(), text.size(), "r");
  testing_support::capture_stdout([&] { book::book_up(in); });
  char rest[32] = "";
  // The leftover words must be consumed by book_up, or they would be read here as the next
  // command.
  ASSERT_TRUE(std::fgets(rest, sizeof rest, in));
  std::fclose(in);
  EXPECT_STREQ(rest, "next line\n");
  EXPECT_EQ(book::book_strategy, 2);
}

// A file name longer than the builder's buffer is refused, never cut into another name.
TEST_F(Admin, OverLongFileNameIsRefused) {
  const std::string name(1500, 'g');
  const std::string out = admin("create " + name + "\n");
  EXPECT_NE(out.find("file name too long"), std::string::npos) << out;
  EXPECT_EQ(out.find("parsing pgn"), std::string::npos) << out;
}

}  // namespace
