// The key table, incremental keys against keys from scratch, and exact take-backs.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "support/test_support.h"

using namespace board;

namespace {

// The literal words pin the table bit for bit, so a change to how it is filled, even one that
// leaves the keys distinct, fails here. The en passant key borrows a piece entry: 0x24 + 8 = 0x2c,
// which is off the board in 0x88 numbering, so no man standing on a square can use the same entry.
TEST(HashKeys, TableIsBitIdentical) {
  init_hash_keys();
  EXPECT_EQ(key_word0(hash_keys[0][0][0]), 0x039b11bfu);
  EXPECT_EQ(key_word1(hash_keys[0][0][0]), 0x4890d6a4u);
  EXPECT_EQ(key_word0(hash_keys[0][0][1]), 0x37539b8au);
  EXPECT_EQ(key_word1(hash_keys[0][0][1]), 0xa7e3a104u);
  EXPECT_EQ(key_word0(side_key()), 0xd721044cu);
  EXPECT_EQ(key_word1(side_key()), 0xd1fc122du);
  EXPECT_EQ(key_word0(hash_keys[1][5][127]), 0xaf15b5b4u);
  EXPECT_EQ(key_word1(hash_keys[1][5][127]), 0x7c4fd1b0u);
  EXPECT_EQ(ep_key(0x24), hash_keys[0][0][0x2c]);
}

struct Snapshot {
  uint32_t pieces[PIECE_SLOTS];
  // These are pointers into the piece list, so comparing them checks that each square points at
  // its old slot again, not merely at an equal man.
  uint32_t* squares[128];
  int ends[4];
  ply_state root;
  explicit Snapshot() {
    std::memcpy(pieces, piece_list, sizeof pieces);
    std::memcpy(squares, board::board, sizeof squares);
    ends[0] = white_pieces_end, ends[1] = white_pawns_end, ends[2] = black_pieces_end, ends[3] = black_pawns_end;
    root = ply_states[0];
    // make_move may write the two undo fields of the record it moves from.
    root.captured_slot = root.promoted_slot = nullptr;
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(pieces, o.pieces, sizeof pieces) == 0 && std::memcmp(squares, o.squares, sizeof squares) == 0 &&
           std::memcmp(ends, o.ends, sizeof ends) == 0 && std::memcmp(&root, &o.root, sizeof root) == 0;
  }
};

// Random games from positions rich in castling, promotion and en passant: after every move the
// incremental keys equal the keys from scratch, and taking every move back restores everything.
TEST(IncrementalKeys, MatchFromScratchAlongRandomGames) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  // With a fixed seed mt19937 gives the same numbers on every run, so a failing game can be played
  // again.
  std::mt19937 rng(12345);
  for (const char* fen : starts) {
    for (int game = 0; game < 40; ++game) {
      testing_support::setup(fen);
      const Snapshot before;
      // One start more than there are moves, because the ply at depth 59 still writes
      // list_start[60].
      int list_start[61] = {0}, chosen[60];
      int depth = 0;
      for (; depth < 60; ++depth) {
        // Each ply's list sits right above its parent's.
        const int start = list_start[depth];
        if (start + MAX_MOVES_PER_POSITION > MOVE_STACK_SIZE) break;
        const int end = gen_moves(turn, start);
        int legal[MAX_MOVES_PER_POSITION], n = 0;
        for (int i = start; i < end; ++i) {
          // A refused move is still on the board when make_move returns 0, so Undo_move runs in
          // both cases.
          if (make_move(move_stack[i], ply)) legal[n++] = i;
          Undo_move(move_stack[i], ply);
        }
        // Mate or stalemate ends the game, and rng() % 0 is never reached. This list is cleared
        // here because the loop below clears lists only for plies where a move was chosen.
        if (n == 0) {
          clear_moves(start, end);
          break;
        }
        chosen[depth] = legal[rng() % n];
        list_start[depth + 1] = end;
        ASSERT_EQ(make_move(move_stack[chosen[depth]], ply), 1);
        // make_move fills the record after ply but leaves ply and turn to the caller; the
        // take-back loop steps both back before Undo_move.
        ++ply;
        turn = board::other_colour(turn);
        ASSERT_EQ(ply_states[ply].hash_key, compute_hash_key()) << fen << " depth " << depth;
        ASSERT_EQ(ply_states[ply].pawn_key, compute_pawn_key()) << fen << " depth " << depth;
        char why[128];
        ASSERT_TRUE(position_consistent(why, sizeof why)) << why;
      }
      // However the game ended, depth is the number of moves made: after a break at 3 this undoes
      // chosen[2], chosen[1] and chosen[0].
      while (depth-- > 0) {
        --ply;
        turn = board::other_colour(turn);
        Undo_move(move_stack[chosen[depth]], ply);
        clear_moves(list_start[depth], list_start[depth + 1]);
      }
      EXPECT_TRUE(before == Snapshot()) << fen;
    }
  }
}

}  // namespace
