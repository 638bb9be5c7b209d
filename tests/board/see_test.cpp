// Static exchange evaluation: exchange values, attacker collection and the untouched board.
#include <gtest/gtest.h>

#include <cstring>

#include "support/test_support.h"

using namespace board;
using testing_support::setup;

namespace {

int square_of(const char* text) { return (text[1] - '1') * 16 + (text[0] - 'a'); }

// The generated record of a move written as from and to squares, or a zero record.
move_entry generated(const char* text) {
  const uint32_t word = make_move_word(square_of(text), square_of(text + 2));
  const int end = gen_moves(turn, 0);
  move_entry found{};
  for (int i = 0; i < end; ++i)
    if (move_stack[i].move == word) found = move_stack[i];
  clear_moves(0, end);
  return found;
}

struct SeeCase {
  const char* fen;
  const char* move;
  int expected;
  const char* what;
};

const SeeCase see_cases[] = {
    {"4k3/8/8/3r4/4P3/8/8/4K3 w - -", "e4d5", 500, "pawn takes an undefended rook"},
    {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - -", "e4d5", 200, "pawn takes a knight defended by a pawn"},
    {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - -", "e3d5", -200, "knight takes a pawn defended by a pawn"},
    {"4k3/8/8/4p3/3R4/8/8/4K3 b - -", "e5d4", 500, "black pawn takes an undefended rook"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 100, "en passant takes the pawn"},
    // The rook behind is a direct attacker once the front rook has left d2.
    {"3rk3/8/3p4/8/8/8/3R4/3RK3 w - -", "d2d6", 100, "doubled rooks take a rook-defended pawn"},
    {"3rk3/8/3p4/8/8/8/3R4/4K3 w - -", "d2d6", -400, "single rook takes a rook-defended pawn"},
    // The bishop on c3 sees e5 through the pawn on d4 and joins after it.
    {"6k1/5n2/2n5/4n3/3P4/2B5/8/4R1K1 w - -", "e1e5", 100, "x-ray bishop behind the pawn"},
    {"6k1/5n2/2n5/4n3/3P4/8/8/4R1K1 w - -", "e1e5", 0, "same exchange without the bishop"},
    {"4r1k1/8/2b5/3p4/4N3/2N5/5N2/6K1 b - -", "e8e4", 100, "black x-ray bishop behind the pawn"},
    {"4k3/8/8/8/4p3/8/8/4K1N1 w - -", "g1f3", -300, "knight steps onto an attacked square"},
    {"4k3/8/8/8/4p3/8/8/4K1N1 w - -", "g1h3", 0, "knight steps onto a safe square"},
};

TEST(See, ExchangeValuesLeaveTheBoardAsItWas) {
  for (const SeeCase& c : see_cases) {
    setup(c.fen);
    const move_entry m = generated(c.move);
    ASSERT_NE(m.move, 0u) << c.what;
    uint32_t pieces[PIECE_SLOTS];
    uint32_t* squares[128];
    std::memcpy(pieces, piece_list, sizeof pieces);
    std::memcpy(squares, board::board, sizeof squares);
    const ply_state state = ply_states[ply];
    EXPECT_EQ(see(turn, m), c.expected) << c.what;
    EXPECT_EQ(std::memcmp(pieces, piece_list, sizeof pieces), 0) << c.what;
    EXPECT_EQ(std::memcmp(squares, board::board, sizeof squares), 0) << c.what;
    EXPECT_EQ(std::memcmp(&state, &ply_states[ply], sizeof state), 0) << c.what;
  }
}

TEST(See, QuietMoveWithSupportersNeverGains) {
  setup("4k3/8/8/8/4p3/8/6P1/4K1N1 w - -");
  const move_entry m = generated("g1f3");
  ASSERT_NE(m.move, 0u);
  EXPECT_LE(see(WHITE, m), 0);
}

TEST(See, XrayAttackersAreNotCountedAsDirect) {
  // Pd4 hits e5 directly and Bc3 only through it; the rook on e1 is blocked by the knight on e2.
  setup("6k1/8/8/4n3/3P4/2B5/4N3/4R1K1 w - -");
  clear_attackers();
  EXPECT_EQ(collect_attackers(WHITE, square_of("e5")), 1);
  setup("6k1/8/8/4n3/3P4/2B5/8/4R1K1 w - -");
  clear_attackers();
  EXPECT_EQ(collect_attackers(WHITE, square_of("e5")), 2);
}

}  // namespace
