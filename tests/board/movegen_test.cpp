// Move generation: the fixed order of the generators, pawns, en passant, castling.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace board;
using testing_support::setup;

namespace {

std::string text_of(const move_entry& m) {
  // The longest coordinate text is a promotion such as a7a8q, five characters and the terminator.
  char buf[8];
  return move_text(m, buf);
}

// The list is built at index 0 and the generator returns the index past its last record, so end is
// also the count. The texts are copied out before clear_moves wipes the records.
std::vector<std::string> generated(int side, bool captures_only = false) {
  const int end = captures_only ? gen_captures(side, 0) : gen_moves(side, 0);
  std::vector<std::string> moves;
  for (int i = 0; i < end; ++i) moves.push_back(text_of(move_stack[i]));
  clear_moves(0, end);
  return moves;
}

// The whole list is compared in order, so a change of order alone fails. Pieces come before pawns,
// and each pawn's single step comes before its double step.
TEST(MoveGen, StartPositionOrder) {
  setup(START_EPD);
  const std::vector<std::string> expected = {"b1c3", "b1a3", "g1h3", "g1f3", "a2a3", "a2a4", "b2b3", "b2b4",
                                             "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4",
                                             "g2g3", "g2g4", "h2h3", "h2h4"};
  EXPECT_EQ(generated(WHITE), expected);
  const int end = gen_moves(WHITE, 0);
  // Index 5 is a2a4 and index 4 is a2a3, after the four knight moves at 0 to 3.
  EXPECT_EQ(move_stack[5].kind, KIND_DOUBLE_STEP);
  EXPECT_EQ(move_stack[4].kind, KIND_NORMAL);
  clear_moves(0, end);
  // A record left behind by clear_moves anywhere on the stack would show here.
  for (int i = 0; i < MOVE_STACK_SIZE; ++i) ASSERT_EQ(move_stack[i].move, 0u);
}

// A knight on e4 stops only the double step; on e3 it stops both, since e2e4 has to pass over that
// square.
TEST(MoveGen, BlockedPawns) {
  setup("4k3/8/8/8/4n3/8/4P3/K7 w - -");
  std::vector<std::string> moves = generated(WHITE);
  EXPECT_NE(std::find(moves.begin(), moves.end(), "e2e3"), moves.end());
  EXPECT_EQ(std::find(moves.begin(), moves.end(), "e2e4"), moves.end());
  setup("4k3/8/8/8/8/4n3/4P3/K7 w - -");
  moves = generated(WHITE);
  EXPECT_EQ(std::find(moves.begin(), moves.end(), "e2e3"), moves.end());
  EXPECT_EQ(std::find(moves.begin(), moves.end(), "e2e4"), moves.end());
}

TEST(MoveGen, PromotionOrder) {
  setup("r6k/1P6/8/8/8/8/8/K7 w - -");
  int end = gen_moves(WHITE, 0);
  std::vector<std::string> pawn;
  // Only moves from b7 (0x61) are kept, which leaves out those of the king on a1.
  for (int i = 0; i < end; ++i)
    if (move_from(move_stack[i].move) == 0x61) {
      pawn.push_back(text_of(move_stack[i]));
      EXPECT_EQ(move_stack[i].kind, KIND_PROMOTION);
    }
  clear_moves(0, end);
  // All four pieces for one target square come before the next target: the push, then the capture
  // towards the a-file, then the one towards the c-file, with the queen first each time.
  EXPECT_EQ(pawn, (std::vector<std::string>{"b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7a8q", "b7a8r", "b7a8b", "b7a8n"}));

  setup("r1n4k/1P6/8/8/8/8/8/K7 w - -");
  end = gen_moves(WHITE, 0);
  pawn.clear();
  // The captured type is appended as a digit: 0 for the push to b8, 3 for the rook on a8, 5 for
  // the knight on c8.
  for (int i = 0; i < end; ++i)
    if (move_from(move_stack[i].move) == 0x61) pawn.push_back(text_of(move_stack[i]) + char('0' + move_stack[i].captured));
  clear_moves(0, end);
  EXPECT_EQ(pawn, (std::vector<std::string>{"b7b8q0", "b7b8r0", "b7b8b0", "b7b8n0", "b7a8q3", "b7a8r3", "b7a8b3",
                                            "b7a8n3", "b7c8q5", "b7c8r5", "b7c8b5", "b7c8n5"}));

  // The capture generator gives the quiet promotions too.
  setup("7k/P7/8/8/8/8/8/K7 w - -");
  std::vector<std::string> captures = generated(WHITE, true);
  EXPECT_EQ(captures, (std::vector<std::string>{"a7a8q", "a7a8r", "a7a8b", "a7a8n"}));
}

TEST(MoveGen, EnPassant) {
  setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  // The field names e3, but no black pawn stands on d4 or f4, so nothing may land there. substr(2)
  // drops the from square.
  for (const std::string& m : generated(BLACK)) EXPECT_NE(m.substr(2), "e3");
  setup("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  const int end = gen_moves(BLACK, 0);
  // This refers to the stack itself, so it must be read before clear_moves. En passant comes last
  // in the list, and its captured type is PAWN although e3 is empty.
  const move_entry& last = move_stack[end - 1];
  EXPECT_EQ(text_of(last), "d4e3");
  EXPECT_EQ(last.kind, KIND_EP);
  EXPECT_EQ(last.captured, PAWN);
  clear_moves(0, end);
}

TEST(MoveGen, CastlingIsGeneratedEvenThroughAttack) {
  setup("4k3/8/8/8/8/8/8/R3K2R w KQ -");
  std::vector<std::string> moves = generated(WHITE);
  EXPECT_NE(std::find(moves.begin(), moves.end(), "e1g1"), moves.end());
  EXPECT_NE(std::find(moves.begin(), moves.end(), "e1c1"), moves.end());
  // The rook on e8 checks the king, yet castling is generated; refusing it is left to make_move.
  setup("4r1k1/8/8/8/8/8/8/R3K2R w KQ -");
  moves = generated(WHITE);
  EXPECT_NE(std::find(moves.begin(), moves.end(), "e1g1"), moves.end());
}

// The first argument is the attacking side. A pawn counts for its diagonals only: from d2 it
// attacks e1 but not d1 straight ahead.
TEST(MoveGen, AttackTest) {
  setup("4k3/8/8/8/1b6/8/8/4K3 w - -");
  EXPECT_EQ(square_attacked(BLACK, 0x04), 1);  // bishop b4 sees e1
  EXPECT_EQ(square_attacked(BLACK, 0x05), 0);
  EXPECT_EQ(square_attacked(WHITE, 0x13), 1);  // king e1 guards d2
  setup("4k3/8/8/8/8/8/3p4/4K3 w - -");
  EXPECT_EQ(square_attacked(BLACK, 0x04), 1);  // pawn d2 attacks e1
  EXPECT_EQ(square_attacked(BLACK, 0x03), 0);
}

}  // namespace
