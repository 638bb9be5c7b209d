// Time budgets: the hard fixed time per move, time controls by the moves still to go, the cap
// that keeps one search inside half the clock, a low clock, and the ponder-hit recomputation.
#include <gtest/gtest.h>

#include <cstdint>

#include "frame/frame.h"
#include "search/search.h"
#include "support/test_support.h"

using namespace search;

namespace {

// The deadline's distance from the start of the search's clock.
int deadline_span() { return int(uint32_t(time_settings.deadline) - uint32_t(time_settings.start_time)); }

// A budget worked out as a search starting now would get it.
void budget_now() {
  time_settings.start_time = int32_t(clock_cs());
  set_time_budget();
}

TEST(TimeControl, AFixedTimePerMoveIsAHardLimit) {
  // move_time in tenths: the limit less 5 cs and a fiftieth.
  struct Case {
    int move_time, allocated;
  } cases[] = {
      {100, 975},  // the default 10 s
      {25, 240},   // --time 2.5
      {10, 93},    // st 1
      {1, 5},      // --time 0.1
  };
  for (const Case& c : cases) {
    time_defaults();
    limits.move_time = c.move_time;
    budget_now();
    EXPECT_EQ(time_settings.allocated, c.allocated) << c.move_time;
    EXPECT_EQ(deadline_span(), c.allocated) << "the search stops at the limit, not at twice it";
  }
  // A UCI movetime in ms (Move Overhead already off) stands in for the tenths, less a fiftieth,
  // down to nothing left but one depth.
  for (const Case& c : {Case{3000, 294}, Case{250, 25}, Case{40, 4}, Case{9, 0}}) {
    time_defaults();
    limits.move_time_ms = c.move_time;
    budget_now();
    EXPECT_EQ(time_settings.allocated, c.allocated) << c.move_time << " ms";
    EXPECT_EQ(deadline_span(), c.allocated) << c.move_time << " ms";
  }
  time_defaults();
  EXPECT_EQ(limits.move_time_ms, 0) << "a new game forgets it";
  limits.move_time = 100;
  time_defaults();
  EXPECT_EQ(limits.own_clock, 30000);
  EXPECT_EQ(limits.base_time, 300);
}

TEST(TimeControl, BudgetUnderATimeControl) {
  struct Case {
    int moves, made, to_go, own_clock, increment, allocated, span;
  } cases[] = {
      {40, 0, 0, 6000, 0, 150, 150},       // level 40 5 0, then time 6000: 40 moves to go
      {40, 30, 0, 6000, 0, 600, 600},      // ten moves to go in the control
      {40, 39, 0, 6000, 0, 6000, 3000},    // the last move of the control: half the clock
      {40, 45, 0, 7000, 0, 200, 200},      // 35 to go in the second control
      {40, 0, 10, 6000, 0, 600, 600},      // the front end says ten to go
      {0, 0, 0, 12000, 1200, 1335, 1335},  // level 0 2 12: a 32nd of the clock and 0.8 s of the increment
      {0, 0, 0, 1000, 1200, 991, 500},     // never more than half the clock
      {0, 0, 0, 100, 0, 3, 3},             // a one-second game
      {0, 0, 0, 5, 0, 0, 0},               // nothing left: move at once
      {0, 0, 0, 6, 200, 160, 3},           // an increment does not lift the cap
  };
  for (const Case& c : cases) {
    time_defaults();
    limits.clock_mode = 1;
    limits.moves_per_control = c.moves;
    limits.moves_made = c.made;
    limits.moves_to_go = c.to_go;
    limits.own_clock = c.own_clock;
    limits.increment = c.increment;
    budget_now();
    EXPECT_EQ(time_settings.allocated, c.allocated) << c.own_clock << " " << c.made;
    EXPECT_EQ(deadline_span(), c.span) << c.own_clock << " " << c.made;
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
    limits.clock_mode = c.mode;
    limits.moves_per_control = c.moves;
    limits.own_clock = c.own_clock;
    limits.increment = c.increment;
    limits.move_time = c.move_time;
    budget_now();
    EXPECT_EQ(time_settings.allocated, c.allocated) << c.own_clock << " " << c.increment;
    const int span = deadline_span();
    EXPECT_GE(span, -2) << c.own_clock;
    EXPECT_LE(int64_t(span), int64_t(2) * most + 2) << c.own_clock;
  }
  limits.move_time = 100;
  time_defaults();
}

TEST(TimeControl, TheClocksLagCountsInTheBudget) {
  // Each move the front end reports a clock; what it lost beyond the engine's own time is lag.
  time_defaults();
  limits.clock_mode = 1;
  frame::search_state = frame::STATE_THINKING;
  struct Step {
    int moves_made, own_clock, allocated;
  } steps[] = {
      {0, 10000, 312},  // a whole game in one control: a 32nd
      {1, 9900, 209},   // 100 cs lost while the engine spent next to nothing: 100 less
      {2, 9900, 221},   // nothing lost this time: the estimate falls by an eighth, to 88
      {3, 9700, 103},   // 200 lost: the estimate rises at once
      {9, 8000, 50},    // a move out of turn (force mode, a take-back) tells nothing: 250 - 200
      {10, 8000, 75},   // nothing lost: 200 falls to 175
  };
  for (const Step& st : steps) {
    limits.own_clock = st.own_clock;
    limits.moves_made = st.moves_made;
    budget_now();
    EXPECT_EQ(time_settings.allocated, st.allocated) << st.own_clock;
    note_move_sent("e2e4");  // at once
  }
  frame::search_state = frame::STATE_IDLE;
  time_defaults();
}

TEST(TimeControl, PonderHitChargesThePonderTime) {
  time_defaults();
  time_settings.start_time = int32_t(clock_cs()) - 900;  // pondered for 9 s
  const std::string out = testing_support::capture_stdout([] { ponder_hit_budget(); });
  EXPECT_EQ(out, "allocated were 975 1/100 s\ndue to ponder this is 75 1/100 s\n");
  EXPECT_NEAR(int(uint32_t(time_settings.deadline) - clock_cs()), 75, 1) << "counted from the hit";
  // Pondered longer than the budget: the deadline is now.
  time_settings.start_time = int32_t(clock_cs()) - 2000;
  testing_support::capture_stdout([] { ponder_hit_budget(); });
  EXPECT_NEAR(int(uint32_t(time_settings.deadline) - clock_cs()), 0, 1);
}

TEST(TimeControl, TimeUpAtTheDeadline) {
  time_defaults();
  budget_now();
  EXPECT_EQ(time_up(), 0);
  time_settings.deadline = int32_t(clock_cs());
  EXPECT_EQ(time_up(), 1);
}

}  // namespace
