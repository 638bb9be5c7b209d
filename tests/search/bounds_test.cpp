// The limits of the search tables: lines deeper than the ply-indexed tables, a move stack
// with no room left, and counters that pass 2^31 in a long analysis.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "support/test_support.h"

using namespace search;
using namespace board;

namespace {

class Bounds : public SearchFixture {
};

TEST_F(Bounds, BareKingsSearchedPastTheDeepestPly) {
  // Lines of bare kings run to the fifty-move limit: from depth 69 on they meet the last ply,
  // and without it they would run past the killer and line tables three plies later.
  prepare("4k3/8/8/8/8/8/8/4K3 w - -");
  int score = 0;
  for (int depth = 1; depth <= MAX_SEARCH_PLY + 6; ++depth) score = search::search(score - 40, score + 40, depth, 0);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(ply, 0);
  EXPECT_EQ(turn, WHITE);
  EXPECT_EQ(ply_states[0].hash_key, compute_hash_key());
}

TEST_F(Bounds, NodesAtTheLastPlyAnswerTheirStaticEvaluation) {
  prepare("r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3");
  const int expected = eval::evaluate(-INFINITE_SCORE, INFINITE_SCORE);
  // The root position stands in for a node MAX_SEARCH_PLY plies down a line.
  ply_states[MAX_SEARCH_PLY] = ply_states[0];
  ply = MAX_SEARCH_PLY;
  std::memset(&pv[MAX_SEARCH_PLY + 1], 0x5a, sizeof pv[0]);
  EXPECT_EQ(search::search(-INFINITE_SCORE, INFINITE_SCORE, 5, 0), expected);
  EXPECT_EQ(search_stats.moves_generated, 0u);
  const int captures_left = quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0);
  EXPECT_EQ(captures_left, expected) << "the capture exd4 is not searched at the last ply";
  EXPECT_EQ(search_stats.quies_nodes, 1);
  for (const move_entry& m : pv[MAX_SEARCH_PLY + 1]) EXPECT_EQ(m.move, 0x5a5a5a5au);
  std::memset(&pv[MAX_SEARCH_PLY + 1], 0, sizeof pv[0]);
  // Within a window the answer is held to it, as a fail-hard node's is.
  EXPECT_EQ(search::search(expected + 10, expected + 20, 5, 0), expected + 10);
}

TEST_F(Bounds, AMoveStackWithoutRoomEndsTheLine) {
  prepare("r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3");
  const int expected = eval::evaluate(-INFINITE_SCORE, INFINITE_SCORE);
  const int first = MOVE_STACK_SIZE - MAX_MOVES_PER_POSITION + 1;
  EXPECT_EQ(search::search(-INFINITE_SCORE, INFINITE_SCORE, 3, first), expected);
  EXPECT_EQ(quiesce(-INFINITE_SCORE, INFINITE_SCORE, first), expected);
  for (int i = first; i < MOVE_STACK_SIZE; ++i) ASSERT_EQ(move_stack[i].move, 0u) << i;
  // One record more room and the node searches.
  EXPECT_NE(search::search(-INFINITE_SCORE, INFINITE_SCORE, 1, first - 1), 0);
  EXPECT_GT(search_stats.moves_generated, 0u);
}

TEST_F(Bounds, ASearchPastTwoToTheThirtyFirstEvaluationsStillPolls) {
  prepare("4k3/8/8/8/8/8/8/R3K3 w - -");
  // Some ten minutes of analysis: the counters have left 32 bits behind.
  eval::eval_stats.eval_count = (int64_t(1) << 32) + 5;
  search_stats.search_nodes = int64_t(1) << 32;
  time_settings.poll_evals = int64_t(1) << 32;
  time_settings.deadline = int32_t(clock_cs());
  search::search(-INFINITE_SCORE, INFINITE_SCORE, 4, 0);
  EXPECT_EQ(frame::stop_search, 1) << "the clock was looked at and the search stopped";
  EXPECT_EQ(search_stats.search_nodes, (int64_t(1) << 32) + 1);
}

}  // namespace
