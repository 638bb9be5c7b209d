// Time budgets: fixed time per move, time controls with and without a move count, the cap
// that keeps one search inside half the clock, and the ponder-hit recomputation.
#include <gtest/gtest.h>

#include <cstdint>

#include "search/search.h"
#include "support/test_support.h"

using namespace search;

namespace {

int deadline_span() { return int(uint32_t(time_settings.deadline) - clock_cs()); }

TEST(TimeControl, DefaultsAndFixedTimePerMove) {
  time_defaults();
  EXPECT_EQ(time_settings.own_clock, 30000);
  EXPECT_EQ(time_settings.base_time, 300);
  set_time_budget();
  EXPECT_EQ(time_settings.allocated, 1000);
  EXPECT_NEAR(deadline_span(), 2000, 2);
  time_settings.move_time = 25;  // --time 2.5
  set_time_budget();
  EXPECT_EQ(time_settings.allocated, 250);
  EXPECT_NEAR(deadline_span(), 500, 2);
  time_settings.move_time = 100;
}

TEST(TimeControl, BudgetUnderATimeControl) {
  struct Case {
    int moves, own_clock, increment, allocated, span;
  } cases[] = {
      {0, 12000, 12, 1335, 2670},  // level 0 2 12
      {40, 6000, 0, 150, 300},     // level 40 5 0, then time 6000
      {40, 30000, 0, 750, 1500},
      {0, 1000, 12, 991, 500},     // the increment budget is capped at half the clock
      {0, 4, 0, 0, 0},             // nothing left: stop at the first check
  };
  for (const Case& c : cases) {
    time_defaults();
    time_settings.clock_mode = 1;
    time_settings.moves_per_control = c.moves;
    time_settings.own_clock = c.own_clock;
    time_settings.increment = c.increment;
    set_time_budget();
    EXPECT_EQ(time_settings.allocated, c.allocated) << c.own_clock;
    EXPECT_NEAR(deadline_span(), c.span, 2) << c.own_clock;
  }
  time_defaults();
}

TEST(TimeControl, ClocksOutOfAllReasonGiveABoundedBudget) {
  // What "time", "level" and --time may store: the budget neither overflows nor goes negative.
  constexpr int32_t most = INT32_MAX / 2;
  struct Case {
    int mode, moves, own_clock, increment, move_time, allocated;
  } cases[] = {
      {1, 0, 30000, INT32_MAX, 100, most},
      {1, 1, INT32_MAX, 0, 100, most},
      {1, 1, INT32_MAX, INT32_MAX, 100, most},
      {1, 40, -500, 0, 100, 0},
      {1, 0, INT32_MIN, 0, 100, 0},
      {0, 0, 30000, 0, INT32_MAX, most},
  };
  for (const Case& c : cases) {
    time_defaults();
    time_settings.clock_mode = c.mode;
    time_settings.moves_per_control = c.moves;
    time_settings.own_clock = c.own_clock;
    time_settings.increment = c.increment;
    time_settings.move_time = c.move_time;
    set_time_budget();
    EXPECT_EQ(time_settings.allocated, c.allocated) << c.own_clock << " " << c.increment;
    const int span = deadline_span();
    EXPECT_GE(span, -2) << c.own_clock;
    EXPECT_LE(int64_t(span), int64_t(2) * most + 2) << c.own_clock;
  }
  time_settings.move_time = 100;
  time_defaults();
}

TEST(TimeControl, PonderHitChargesThePonderTime) {
  time_defaults();
  time_settings.start_time = int32_t(clock_cs()) - 900;  // pondered for 9 s
  const std::string out = testing_support::capture_stdout([] { ponder_hit_budget(); });
  EXPECT_EQ(out, "allocated were 1000 1/100 s\ndue to ponder this is 100 1/100 s\n");
  EXPECT_NEAR(deadline_span(), 200, 2);
  EXPECT_EQ(time_settings.poll_evals, 250000);
}

TEST(TimeControl, TimeUpMovesThePollOn) {
  time_defaults();
  set_time_budget();
  time_settings.poll_evals = 250000;
  EXPECT_EQ(time_up(), 0);
  EXPECT_EQ(time_up(), 0);
  EXPECT_EQ(time_settings.poll_evals, 750000);
  time_settings.deadline = int32_t(clock_cs());
  EXPECT_EQ(time_up(), 1);
}

}  // namespace
