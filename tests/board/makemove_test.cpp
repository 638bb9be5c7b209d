// Making and taking back moves: legality, castling rights, material, keys, exact restoration.
#include <gtest/gtest.h>

#include <cstring>

#include "support/test_support.h"

using namespace board;
using testing_support::setup;

namespace {

// The generated record from -> to (first promotion choice when several), or a zero record.
move_entry find_move(const char* text) {
  const int from = (text[1] - '1') * 16 + (text[0] - 'a');
  const int to = (text[3] - '1') * 16 + (text[2] - 'a');
  const int end = gen_moves(turn, 0);
  move_entry found{};
  for (int i = 0; i < end; ++i)
    if (move_stack[i].move == make_move_word(from, to)) {
      found = move_stack[i];
      break;
    }
  clear_moves(0, end);
  return found;
}

// Result of make_move; the move is always taken back and the position must be as before.
int try_move(const char* text, ply_state* after = nullptr) {
  move_entry m = find_move(text);
  EXPECT_NE(m.move, 0u) << text << " not generated";
  uint32_t pieces[PIECE_SLOTS];
  uint32_t* squares[128];
  std::memcpy(pieces, piece_list, sizeof pieces);
  std::memcpy(squares, board::board, sizeof squares);
  const int ends[4] = {white_pieces_end, white_pawns_end, black_pieces_end, black_pawns_end};
  const int ok = make_move(m, 0);
  if (after) *after = ply_states[1];
  Undo_move(m, 0);
  EXPECT_EQ(std::memcmp(pieces, piece_list, sizeof pieces), 0) << text;
  EXPECT_EQ(std::memcmp(squares, board::board, sizeof squares), 0) << text;
  const int now[4] = {white_pieces_end, white_pawns_end, black_pieces_end, black_pawns_end};
  EXPECT_EQ(std::memcmp(ends, now, sizeof ends), 0) << text;
  return ok;
}

TEST(MakeMove, DoubleStepSetsEnPassantAndKey) {
  setup(START_EPD);
  ply_state after;
  ASSERT_EQ(try_move("e2e4", &after), 1);
  EXPECT_EQ(after.ep_sq, 0x24);
  EXPECT_EQ(after.plies_since_conversion, 0);
  // The same position set up from scratch has the same key.
  setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(after.hash_key, ply_states[0].hash_key);
  EXPECT_EQ(after.pawn_key, ply_states[0].pawn_key);
}

TEST(MakeMove, IllegalMovesAreRefusedAndRestored) {
  setup("4k3/8/8/8/1b6/8/3N4/4K3 w - -");
  EXPECT_EQ(try_move("d2f3"), 0);  // pinned knight
  setup("4k3/8/8/8/8/8/3r4/4K3 w - -");
  EXPECT_EQ(try_move("e1e2"), 0);  // into the rook's file... and rank
  EXPECT_EQ(try_move("e1d2"), 1);  // takes the rook
}

TEST(MakeMove, CastlingThroughAttack) {
  setup("4k3/8/8/8/8/8/6b1/R3K2R w KQ -");  // bishop g2 sees f1
  EXPECT_EQ(try_move("e1g1"), 0);
  setup("4k3/8/8/8/8/8/2n5/R3K2R w KQ -");  // knight c2 attacks only b4, a3, a1, e1, e3, d4: e1
  EXPECT_EQ(try_move("e1c1"), 0);
  setup("4k3/8/8/8/8/2n5/8/R3K2R w KQ -");  // knight c3 attacks b1 and d1
  EXPECT_EQ(try_move("e1c1"), 0);
  setup("4k3/8/8/8/8/n7/8/R3K2R w KQ -");   // knight a3 attacks b1 only
  ply_state after;
  EXPECT_EQ(try_move("e1c1", &after), 1);
  EXPECT_EQ(after.castling, 0);
  EXPECT_EQ(after.king_sq[0], SQ_C1);
}

TEST(MakeMove, CastlingRightsAndFiftyMoveCounter) {
  setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  ply_state after;
  ASSERT_EQ(try_move("h1h8", &after), 1);  // rook takes rook: both king-side rights go
  EXPECT_EQ(after.castling, WHITE_OOO | BLACK_OOO);
  EXPECT_EQ(after.plies_since_conversion, 0);
  ASSERT_EQ(try_move("e1d1", &after), 1);
  EXPECT_EQ(after.castling, BLACK_OO | BLACK_OOO);
  EXPECT_EQ(after.plies_since_conversion, 0);
  setup("4k3/8/8/8/8/8/8/4K3 w - -");
  ASSERT_EQ(try_move("e1d1", &after), 1);
  EXPECT_EQ(after.plies_since_conversion, 1);
  // A promotion capturing on a8 clears Black's queen-side right.
  setup("r3k3/1P6/8/8/8/8/8/4K3 w q -");
  ASSERT_EQ(try_move("b7a8", &after), 1);
  EXPECT_EQ(after.castling, 0);
}

TEST(MakeMove, PromotionMaterialAndKeys) {
  setup("r3k3/1P6/8/8/8/8/8/4K3 w - -");
  const ply_state before = ply_states[0];
  move_entry m = find_move("b7a8");
  ASSERT_EQ(m.promotion, QUEEN);
  ASSERT_EQ(make_move(m, 0), 1);
  const ply_state after = ply_states[1];
  EXPECT_EQ(after.material[0], before.material[0] - MAT_PAWN + MAT_QUEEN);
  EXPECT_EQ(after.material[1], before.material[1] - MAT_ROOK);
  EXPECT_EQ(after.pawn_key, before.pawn_key ^ piece_key(WHITE, PAWN, 0x61));
  EXPECT_EQ(white_pieces_end, 2);
  Undo_move(m, 0);
  EXPECT_EQ(white_pieces_end, 1);
  EXPECT_EQ(piece_list[1], 0u);
  EXPECT_EQ(*board::board[0x61], make_entry(PAWN, 0x61));
}

TEST(MakeMove, EnPassantCapture) {
  setup("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  const ply_state before = ply_states[0];
  move_entry m = find_move("e5d6");
  ASSERT_EQ(m.kind, KIND_EP);
  uint32_t* victim = board::board[0x43];
  ASSERT_EQ(make_move(m, 0), 1);
  EXPECT_EQ(ply_states[1].material[1], before.material[1] - MAT_PAWN);
  EXPECT_EQ(board::board[0x43], nullptr);
  Undo_move(m, 0);
  EXPECT_EQ(board::board[0x43], victim);
  EXPECT_EQ(*victim, make_entry(PAWN, 0x43));
}

TEST(MakeMove, EveryStartMoveRestoresRecordZero) {
  setup(START_EPD);
  const ply_state root = ply_states[0];
  const int end = gen_moves(WHITE, 0);
  for (int i = 0; i < end; ++i) {
    EXPECT_EQ(make_move(move_stack[i], 0), 1);
    Undo_move(move_stack[i], 0);
  }
  clear_moves(0, end);
  EXPECT_EQ(std::memcmp(&root, &ply_states[0], sizeof root), 0);
}

TEST(MakeMoveDeathTest, TableMoveIsNeverMade) {
  setup(START_EPD);
  move_entry m{};
  m.move = make_move_word(0x14, 0x34);
  m.kind = TT_MOVE_MARK;
  EXPECT_EXIT(make_move(m, 0), ::testing::ExitedWithCode(2), "");
}

}  // namespace
