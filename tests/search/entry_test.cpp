// The search entry: what a search is asked for lasts that search, the game's clock stays, and
// the counters and the clock start afresh.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "search/search.h"
#include "support/test_support.h"

using namespace search;

namespace {

TEST(SearchEntry, LimitsOfOneSearchLastThatSearch) {
  const unsigned flags = frame::settings.flags;
  frame::settings.flags &= ~frame::FLAG_POST;
  testing_support::setup(board::START_EPD);
  time_defaults();
  limits.set_opp_clock_cs(12345);
  // Stale counters from an earlier search must not count against this one's node limit.
  search_stats.search_nodes = int64_t(1) << 40;

  Limits asked = limits;
  asked.depth = 30;
  asked.nodes = 2000;
  asked.set_movetime_ms(20000);
  run_search(asked, frame::STATE_THINKING, nullptr);
  frame::set_search_state(frame::STATE_IDLE);
  frame::settings.flags = flags;

  EXPECT_GE(depths_completed, 1) << "a node limit lets the first depth complete";
  EXPECT_LT(depths_completed, 30) << "the node limit stopped the search";
  EXPECT_LT(thinking_nodes(), int64_t(1) << 30) << "the counters started afresh";
  EXPECT_EQ(limits.nodes, 0);
  EXPECT_EQ(limits.move_time_ms, 0);
  EXPECT_EQ(limits.depth, 0);
  EXPECT_EQ(limits.started_ms, 0);
  EXPECT_EQ(limits.opp_clock, 12345) << "the game's clock stays";
  time_defaults();
}

}  // namespace
