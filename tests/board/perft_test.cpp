// Perft: counts of legal move sequences on the well-known positions.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

struct PerftCase {
  // Becomes part of the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* fen;
  int depth;
  uint64_t nodes;
};

// The mirrored position swaps the colours of position4 and must give the same 422333, which
// catches a rule that works for one side only.
const PerftCase cases[] = {
    {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"position4_mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"position6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
    {"castling", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", 2, 66},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PerftCase;
// otherwise a failure prints the raw bytes.
void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.name << " depth " << c.depth; }

class Perft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(Perft, CountsEveryLegalSequence) {
  const PerftCase& c = GetParam();
  testing_support::setup(c.fen);
  // The shallower runs use the same set-up, so each must leave the position intact for the next
  // and for the final count.
  for (int d = 1; d < c.depth; ++d) ASSERT_GT(testing_support::perft(d), 0u);
  EXPECT_EQ(testing_support::perft(c.depth), c.nodes);
  EXPECT_EQ(board::ply, 0);
  for (int i = 0; i < board::MOVE_STACK_SIZE; ++i) ASSERT_EQ(board::move_stack[i].move, 0u) << i;
}

INSTANTIATE_TEST_SUITE_P(KnownPositions, Perft, ::testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
