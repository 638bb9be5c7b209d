// The fixed sizes of the position: a full piece section, board fields too long for the
// set-up's buffer, and position texts that would place pieces off the 128-square board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "search/search.h"
#include "support/test_support.h"

using namespace board;

namespace {

// Each round promotes one pawn and lets Black pass, so the white section grows by one queen at a
// time; the promotions are then undone in reverse to show that it shrinks back.
TEST(Bounds, EightPromotionsFillThePieceSectionToItsLastSlot) {
  // Sixteen white men, eight of them pawns about to promote; Black passes meanwhile.
  testing_support::setup("8/PPPPPPPP/8/4k3/8/8/8/RNBQKBNR w - -");
  // Only the eight men of the first rank count here, not the pawns.
  ASSERT_EQ(white_pieces_end, 8);
  std::vector<move_entry> made;
  for (int file = 0; file < 8; ++file) {
    move_entry promotion{};
    const int end = gen_moves(WHITE, 0);
    // Squares carry the rank in the high hex digit and the file in the low one: for file 3 the
    // move sought is 0x63 to 0x73, d7 to d8.
    for (int i = 0; i < end; ++i)
      if (move_stack[i].move == make_move_word(0x60 + file, 0x70 + file) && move_stack[i].promotion == QUEEN)
        promotion = move_stack[i];
    clear_moves(0, end);
    ASSERT_EQ(promotion.kind, KIND_PROMOTION) << file;
    ASSERT_EQ(make_move(promotion, ply), 1) << file;
    made.push_back(promotion);
    // make_move leaves ply and turn to the caller, so both are advanced by hand after the
    // promotion and again after the null move.
    ++ply;
    turn = board::other_colour(turn);
    search::make_null_move(ply);
    ++ply;
    turn = board::other_colour(turn);
  }
  EXPECT_EQ(white_pieces_end, SECTION_LIMIT[0]);
  char why[128] = "";
  EXPECT_TRUE(position_consistent(why, sizeof why)) << why;
  EXPECT_EQ(ply_states[ply].material[0] >> 16, 0u) << "no pawn material left";
  for (auto m = made.rbegin(); m != made.rend(); ++m) {
    // One step back covers the null move and the promotion before it, so Undo_move gets the ply
    // its move was made at.
    ply -= 2;
    Undo_move(*m, ply);
  }
  EXPECT_EQ(white_pieces_end, 8);
  EXPECT_TRUE(position_consistent(why, sizeof why)) << why;
}

// The lengths sit on both sides of the limit: 128 characters are "too long", while 127 pass that
// test and fail on the shape of the board. The last two cases overfill the castling and en passant
// fields behind a valid board.
TEST(Bounds, BoardFieldsBeyondTheBufferOrTheBoardAreRefused) {
  struct Case {
    std::string text;
    const char* reason;
  } cases[] = {
      {std::string(1000, '8') + " w - -", "too long"},
      {std::string(128, 'p') + " w - -", "too long"},
      {std::string(127, '1') + " w - -", "8 ranks of 8"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/PPPPPPPP/PPPPPPPP w - -", "8 ranks of 8"},
      {"rnbqkbnrrnbqkbnr/8/8/8/8/8/8/4K3 w - -", "8 ranks of 8"},
      {"k7/8/8/8/8/8/8/K7 w KQkq " + std::string(40, '-'), "too long"},
      {"k7/8/8/8/8/8/8/K7 w - " + std::string(40, 'e'), "too long"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so a reason left by the case before cannot satisfy the search below.
    char why[128] = "";
    EXPECT_EQ(check_position_text(c.text.c_str(), why, sizeof why), 0) << c.text;
    EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.text << ": " << why;
  }
}

}  // namespace
