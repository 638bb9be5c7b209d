// Reading moves in algebraic form and writing them in coordinate form.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

using namespace board;
using testing_support::setup;

namespace {

// The coordinate text of the single legal move `san` describes, "" when it reads none,
// and "?" when it is ambiguous (the reader then says so).
std::string read(const std::string& san) {
  move_entry m{};
  // The parser's own message and the move go to the same captured output. The = in front marks a
  // move that was read, and substr(1) takes it off again.
  std::string out = testing_support::capture_stdout([&] {
    if (parse_san_move(san.c_str(), m)) {
      char buf[8];
      std::printf("=%s", move_text(m, buf));
    }
  });
  if (out == "Ambiguous move\n") return "?";
  return out.empty() ? "" : out.substr(1);
}

// A capture sign is accepted on a quiet move (Nxf3), and so is a needless rank (N1f3), but
// capitals for files and a trailing ! are not.
TEST(Notation, ReadsTheFormsOfTheStartPosition) {
  setup(START_EPD);
  const std::pair<const char*, const char*> cases[] = {
      {"e4", "e2e4"},   {"e2e4", "e2e4"}, {"Nf3", "g1f3"}, {"Ng1f3", "g1f3"}, {"Nf3+", "g1f3"}, {"N1f3", "g1f3"},
      {"Ne4", ""},      {"e5", ""},       {"E2E4", ""},    {"Nf3!", ""},      {"Nxf3", "g1f3"}, {"", ""},
  };
  for (const auto& [san, want] : cases) EXPECT_EQ(read(san), want) << san;
}

TEST(Notation, Promotions) {
  setup("k7/4P3/8/8/8/8/8/4K3 w - -");
  // Without a piece letter all four promotions fit, so the move is ambiguous. The letter must be a
  // capital: e7e8q, the very form move_text writes, is not read back.
  EXPECT_EQ(read("e8"), "?");
  EXPECT_EQ(read("e8Q"), "e7e8q");
  EXPECT_EQ(read("e8=Q"), "e7e8q");
  EXPECT_EQ(read("e7e8Q"), "e7e8q");
  EXPECT_EQ(read("e8=N+"), "e7e8n");
  EXPECT_EQ(read("e7e8q"), "");
}

// Case alone separates the b-pawn from the bishop.
TEST(Notation, CapturesAndAmbiguity) {
  setup("4k3/8/8/8/8/2n5/1P6/1B2K3 w - -");
  EXPECT_EQ(read("bxc3"), "b2c3");
  EXPECT_EQ(read("Bxc3"), "");  // the bishop on b1 cannot reach c3
  setup("4k3/8/8/8/8/5N2/8/1N2K3 w - -");
  EXPECT_EQ(read("Nd2"), "?");
  EXPECT_EQ(read("Nbd2"), "b1d2");
  EXPECT_EQ(read("Nfd2"), "f3d2");
  setup("4k3/8/8/8/4p3/3P4/4P3/4K3 w - -");
  // A bare target square also finds a pawn capture: e2 is blocked by the pawn on e4, so only d3
  // can reach it. With a second pawn on f3 the file is needed.
  EXPECT_EQ(read("e4"), "d3e4");
  setup("4k3/8/8/8/4p3/3P1P2/4P3/4K3 w - -");
  EXPECT_EQ(read("e4"), "?");
  EXPECT_EQ(read("de4"), "d3e4");
  EXPECT_EQ(read("dxe4"), "d3e4");
}

TEST(Notation, CastlingSpellings) {
  setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  for (const char* s : {"O-O", "0-0", "o-o", "OO"}) EXPECT_EQ(read(s), "e1g1") << s;
  for (const char* s : {"O-O-O", "0-0-0", "o-o-o"}) EXPECT_EQ(read(s), "e1c1") << s;
  setup("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
  EXPECT_EQ(read("O-O"), "e8g8");
  // The rook on f2 attacks f1, which the king has to cross, so the generated castling move is not
  // legal and nothing is read.
  setup("r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq -");
  EXPECT_EQ(read("O-O"), "");  // the king stands in check
}

TEST(Notation, PrintMove) {
  move_entry m{};
  // A zero record prints nothing and returns 0.
  EXPECT_EQ(testing_support::capture_stdout([&] { EXPECT_EQ(print_move(stdout, m), 0); }), "");
  m.move = make_move_word(0x64, 0x74);
  m.kind = KIND_PROMOTION;
  m.promotion = KNIGHT;
  // The text is padded to six characters, so e7e8n gets one blank and e2e4 two; the table move
  // mark follows the padding.
  EXPECT_EQ(testing_support::capture_stdout([&] { print_move(stdout, m); }), "e7e8n ");
  m = move_entry{};
  m.move = make_move_word(0x14, 0x34);
  EXPECT_EQ(testing_support::capture_stdout([&] { print_move(stdout, m); }), "e2e4  ");
  m.kind = TT_MOVE_MARK;
  EXPECT_EQ(testing_support::capture_stdout([&] { print_move(stdout, m); }), "e2e4  <HT>");
}

}  // namespace
