// Iterative deepening: the aspiration window and its re-search, the game phase at the root.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "support/test_support.h"

using namespace search;

namespace {

TEST(Iterate, FailHighIsResearchedAndAnnounced) {
  const unsigned flags = frame::settings.flags;
  frame::settings.flags |= frame::FLAG_POST;
  testing_support::setup("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  time_settings.start_time = int32_t(clock_cs());
  int score = 0;
  const std::string out = testing_support::capture_stdout([&] { score = iterate(2, frame::STATE_THINKING, nullptr); });
  frame::search_state = frame::STATE_IDLE;
  frame::settings.flags = flags;
  EXPECT_EQ(score, MATE_SCORE - 1);
  // Depth 1 ends in the quiescence search and cannot see the mate; depth 2 fails high on it.
  EXPECT_NE(out.find(" 2+ "), std::string::npos) << out;
  EXPECT_NE(out.find(" 2&  MAT001"), std::string::npos) << out;
  EXPECT_NE(out.find(" 2.  MAT001"), std::string::npos) << out;
  EXPECT_TRUE(iterate_completed);
  EXPECT_EQ(iterate_reason, MATE_SCORE);
}

TEST(Iterate, DepthStatisticsStopWhereTheIterationSeamSaysNo) {
  const unsigned flags = frame::settings.flags;
  frame::settings.flags &= ~frame::FLAG_POST;
  testing_support::setup(board::START_EPD);
  time_settings.start_time = int32_t(clock_cs());
  iteration_hook = [](int depth) { return depth <= 2; };
  DepthStats stats{};
  iterate(5, frame::STATE_THINKING, &stats);
  iteration_hook = nullptr;
  frame::search_state = frame::STATE_IDLE;
  frame::settings.flags = flags;
  EXPECT_TRUE(iterate_completed) << "a search cut by the seam is complete";
  EXPECT_EQ(stats.depths, 2);
  EXPECT_NE(stats.move[0], 0);
  EXPECT_NE(stats.move[1], 0);
  EXPECT_EQ(stats.move[2], 0);
  EXPECT_GT(stats.evals[1], stats.evals[0]);
}

// A table hit at the root returns without a move: the pv still holds the last search's line.
// The single legal move must come from this search before it settles the engine's move.
TEST(Iterate, ASettledMoveIsOneOfThisSearch) {
  const unsigned flags = frame::settings.flags;
  frame::settings.flags &= ~frame::FLAG_POST;
  frame::settings.flags |= frame::FLAG_TRANSREF;
  testing_support::setup("6k1/8/8/8/8/8/6PP/3r2K1 w - - 0 1");  // in check: only Kf2
  clear_ttable();
  // A stale bound above the window at depth 1, and another position's line in the pv.
  tt_store(board::ply_states[0].hash_key, board::make_move_word(0x06, 0x15), 1000, 1, LOWER_BOUND);
  pv[0][0] = move_entry{};
  pv[0][0].move = board::make_move_word(0x00, 0x70);  // a1a8
  pv[0][1] = move_entry{};
  time_settings.start_time = int32_t(clock_cs());
  iterate(4, frame::STATE_THINKING, nullptr);
  frame::search_state = frame::STATE_IDLE;
  frame::settings.flags = flags;
  EXPECT_EQ(pv[0][0].move, board::make_move_word(0x06, 0x15)) << "g1f2, found by the search";
  EXPECT_TRUE(search_settled);
  EXPECT_TRUE(root_move_found);
}

TEST(Iterate, ZeroDepthSearchesNothing) {
  testing_support::setup(board::START_EPD);
  EXPECT_EQ(iterate(0, frame::STATE_THINKING, nullptr), 0);
  frame::search_state = frame::STATE_IDLE;
  EXPECT_TRUE(iterate_completed);
  EXPECT_EQ(iterate_reason, 0);
}

TEST(Iterate, GamePhaseAndNullMoveFromRootMaterial) {
  const unsigned flags = frame::settings.flags;
  struct Case {
    const char* fen;
    int phase;
    bool null_move;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/QR2K1n1 w - -", eval::PHASE_MIDDLEGAME, true},
      {"4k3/4p3/8/8/8/8/4P3/4K3 w - -", eval::PHASE_PAWN_ENDING, false},
      {"4kb2/8/8/8/8/8/8/2B1K3 w - -", eval::PHASE_PAWNLESS_ENDING, false},
  };
  for (const Case& c : cases) {
    testing_support::setup(c.fen);
    frame::settings.flags |= frame::FLAG_NULLMOVE;
    set_game_phase();
    EXPECT_EQ(eval::game_phase, c.phase) << c.fen;
    EXPECT_EQ(frame::flag(frame::FLAG_NULLMOVE), c.null_move) << c.fen;
  }
  frame::settings.flags = flags;
}

// A search of fixed depth is deterministic: the node count is a signature of the search.
TEST(Iterate, FixedDepthVisitsTheSameNodesEveryRun) {
  auto nodes = [] {
    testing_support::setup("r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - bm Bf5; id BK.12");
    limits.move_time = 10000;
    iterate(5, frame::STATE_THINKING, nullptr);
    frame::search_state = frame::STATE_IDLE;
    limits.move_time = 100;
    return search_stats.search_nodes + search_stats.quies_nodes;
  };
  const int first = nodes();
  EXPECT_GT(first, 1000);
  EXPECT_EQ(nodes(), first);
}

}  // namespace
