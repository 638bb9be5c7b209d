// The clock, the time-control record and the time policy: the budget each search gets and the
// deadline at which it stops.
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "frame/frame.h"
#include "search/search.h"

namespace search {

TimeSettings time_settings;  // time control of the game and budget of the running search

namespace {

// The largest budget: a deadline span that fits 32 bits with room to spare.
constexpr int64_t MAX_BUDGET = INT32_MAX / 2;

constexpr int32_t DEFAULT_MOVE_TIME = 100;  // 10 s a move, in 1/10 s, unless --time or "st" gave another
constexpr int32_t DEFAULT_BASE_TIME = 300;  // 5 minutes, in s
constexpr int32_t DEFAULT_CLOCK = 30000;    // 5 minutes, in 1/100 s
// Of each second of increment (in s) a search spends 0.8 s: 80 hundredths.
constexpr int64_t INCREMENT_SHARE = 80;
// A fixed time per move is met with this much to spare (1/100 s), plus 1/FIXED_MARGIN_SHARE of
// it: the move has to reach the front end, whose clock runs while it reads the reply.
constexpr int32_t FIXED_MARGIN = 5;
constexpr int32_t FIXED_MARGIN_SHARE = 50;

constexpr int64_t MS_PER_CS = 10;

int64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// When the clock of the running search started and when it must stop, for the log (ms, to
// the hundredth of a second of the clock readings).
int64_t clock_started_ms = 0;
int64_t deadline_ms = 0;

int32_t held(int64_t b) { return int32_t(b < 0 ? 0 : b > MAX_BUDGET ? MAX_BUDGET : b); }

// The hard limit of a fixed time per move, in 1/100 s.
int32_t fixed_limit() {
  const int64_t limit = int64_t(time_settings.move_time) * 10;  // tenths to hundredths
  return held(limit - FIXED_MARGIN - limit / FIXED_MARGIN_SHARE);
}

// The budget, worked out in 64 bits from whatever the clock commands stored.
int32_t budget() {
  const TimeSettings& t = time_settings;
  if (t.clock_mode == 0) return fixed_limit();
  return held(t.own_clock / moves_left_in_control() + int64_t(t.increment) * INCREMENT_SHARE);
}

// The longest a search may run under a time control: half the clock, nothing when it is low.
int32_t clock_cap() {
  const int32_t clock = time_settings.own_clock;
  return clock <= LOW_CLOCK ? 0 : clock / 2;
}

// How long from the start of its clock the search may run with `allocated`.
int32_t deadline_span(int64_t allocated) {
  const int32_t span = held(allocated);
  if (time_settings.clock_mode == 0) return span < fixed_limit() ? span : fixed_limit();
  const int32_t cap = clock_cap();
  return span < cap ? span : cap;
}

void set_deadline(uint32_t clock_start, int32_t span) {
  time_settings.deadline = int32_t(clock_start + uint32_t(span));
  clock_started_ms = int64_t(clock_start) * MS_PER_CS;
  deadline_ms = clock_started_ms + int64_t(span) * MS_PER_CS;
}

}  // namespace

uint32_t clock_cs() { return uint32_t(now_ms() / MS_PER_CS); }

double elapsed_seconds(uint32_t now, uint32_t then) {
  const uint32_t diff = now > then ? now - then : then - now;
  return diff / 100.0;
}

void time_defaults() {
  TimeSettings& t = time_settings;
  if (t.move_time == 0) t.move_time = DEFAULT_MOVE_TIME;
  t.base_time = DEFAULT_BASE_TIME;
  t.poll_evals = 0;
  t.poll_nodes = 0;
  t.start_time = 0;
  t.deadline = 0;
  t.allocated = 0;
  t.increment = 0;
  t.moves_per_control = 0;
  t.moves_to_go = 0;
  t.moves_made = 0;
  t.clock_mode = 0;
  t.own_clock = DEFAULT_CLOCK;
  t.opp_clock = DEFAULT_CLOCK;
}

int moves_left_in_control() {
  const TimeSettings& t = time_settings;
  if (t.moves_to_go > 0) return t.moves_to_go;
  if (t.moves_per_control <= 0) return SUDDEN_DEATH_MOVES;
  const int made = t.moves_made > 0 ? t.moves_made : 0;
  return t.moves_per_control - made % t.moves_per_control;
}

void set_time_budget() {
  time_settings.allocated = budget();
  set_deadline(uint32_t(time_settings.start_time), deadline_span(time_settings.allocated));
}

int time_up() { return clock_cs() >= uint32_t(time_settings.deadline) ? 1 : 0; }

void ponder_hit_budget() {
  TimeSettings& t = time_settings;
  const uint32_t now = clock_cs();
  t.allocated = budget();
  // Under UCI the clock given with "go ponder" is the engine's from the ponderhit on: the time
  // pondered was the opponent's.
  if (!frame::flag(frame::FLAG_UCI)) {
    std::printf("allocated were %ld 1/100 s\n", long(t.allocated));
    t.allocated += t.start_time - int32_t(now);
    std::printf("due to ponder this is %ld 1/100 s\n", long(t.allocated));
  }
  set_deadline(now, deadline_span(t.allocated));
}

void log_move_time(const char* move_text) {
  const int64_t now = now_ms();
  frame::log_printf("time: %s sent %lld ms after its clock started, deadline %lld ms (%+lld ms).\n", move_text,
                    static_cast<long long>(now - clock_started_ms),
                    static_cast<long long>(deadline_ms - clock_started_ms), static_cast<long long>(now - deadline_ms));
}

}  // namespace search
