// The clock, the time-control record and the budget each search gets.
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "search/search.h"

namespace search {

TimeSettings time_settings;  // time control of the game and budget of the running search

namespace {

// A search under a time control never runs past half the engine's clock, nor stops before this.
constexpr int32_t MIN_SPAN = 5;

// The largest budget: twice it, the deadline span, still fits 32 bits.
constexpr int64_t MAX_BUDGET = INT32_MAX / 2;

constexpr int32_t DEFAULT_MOVE_TIME = 100;  // 10 s a move, in 1/10 s, unless --time gave another
constexpr int32_t DEFAULT_BASE_TIME = 300;  // 5 minutes, in s
constexpr int32_t DEFAULT_CLOCK = 30000;    // 5 minutes, in 1/100 s
// Of each second of increment (in s) a search spends 0.8 s: 80 hundredths.
constexpr int64_t INCREMENT_SHARE = 80;
// Without a move count a search gets 1/32 of the clock.
constexpr int CLOCK_SHARE_SHIFT = 5;

// Worked out in 64 bits from whatever the clock commands stored, then held to 0..MAX_BUDGET.
int32_t budget() {
  const TimeSettings& t = time_settings;
  int64_t b;
  if (t.clock_mode == 0)
    b = int64_t(t.move_time) * 10;  // tenths to hundredths
  else if (t.moves_per_control > 0)
    b = t.own_clock / t.moves_per_control + int64_t(t.increment) * INCREMENT_SHARE;
  else
    b = (t.own_clock >> CLOCK_SHARE_SHIFT) + int64_t(t.increment) * INCREMENT_SHARE;
  return int32_t(b < 0 ? 0 : b > MAX_BUDGET ? MAX_BUDGET : b);
}

// Twice the budget, capped under a time control so one move cannot spend the whole clock.
int32_t deadline_span(int32_t allocated) {
  int32_t span = 2 * (allocated < 0 ? 0 : allocated > MAX_BUDGET ? int32_t(MAX_BUDGET) : allocated);
  if (time_settings.clock_mode) {
    int32_t cap = time_settings.own_clock / 2;
    if (cap < MIN_SPAN) cap = MIN_SPAN;
    if (span > cap) span = cap;
  }
  return span;
}

}  // namespace

uint32_t clock_cs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 100 + uint64_t(ts.tv_nsec) / 10000000);
}

double elapsed_seconds(uint32_t now, uint32_t then) {
  const uint32_t diff = now > then ? now - then : then - now;
  return diff / 100.0;
}

void time_defaults() {
  TimeSettings& t = time_settings;
  if (t.move_time == 0) t.move_time = DEFAULT_MOVE_TIME;
  t.base_time = DEFAULT_BASE_TIME;
  t.poll_evals = 0;
  t.start_time = 0;
  t.deadline = 0;
  t.allocated = 0;
  t.increment = 0;
  t.moves_per_control = 0;
  t.clock_mode = 0;
  t.own_clock = DEFAULT_CLOCK;
  t.opp_clock = DEFAULT_CLOCK;
}

void set_time_budget() {
  time_settings.allocated = budget();
  time_settings.deadline = int32_t(clock_cs() + uint32_t(deadline_span(time_settings.allocated)));
}

int time_up() {
  if (clock_cs() >= uint32_t(time_settings.deadline)) return 1;
  time_settings.poll_evals += POLL_INTERVAL;
  return 0;
}

void ponder_hit_budget() {
  TimeSettings& t = time_settings;
  t.poll_evals = POLL_INTERVAL;
  t.allocated = budget();
  std::printf("allocated were %ld 1/100 s\n", long(t.allocated));
  t.allocated += t.start_time - int32_t(clock_cs());
  std::printf("due to ponder this is %ld 1/100 s\n", long(t.allocated));
  t.deadline = int32_t(clock_cs() + uint32_t(deadline_span(t.allocated)));
}

}  // namespace search
