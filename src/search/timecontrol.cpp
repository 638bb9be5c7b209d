// The clock, the limits record with the setters the front ends write it through, and the time
// policy: the budget each search gets and the deadline at which it stops.
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "frame/frame.h"
#include "search/search.h"

namespace search {

Limits limits;               // the game's clock, and while a search runs its limits
TimeSettings time_settings;  // budget of the running search

namespace {

// The largest budget: a deadline span that fits 32 bits with room to spare.
constexpr int64_t MAX_BUDGET = INT32_MAX / 2;

constexpr int32_t DEFAULT_MOVE_TIME = 100;  // 10 s a move, in 1/10 s, unless --time or "st" gave another
constexpr int32_t DEFAULT_BASE_TIME = 300;  // 5 minutes, in s
constexpr int32_t DEFAULT_CLOCK = 30000;    // 5 minutes, in 1/100 s
// A search spends this share of the increment, in percent.
constexpr int64_t INCREMENT_PERCENT = 80;
// A fixed time per move is met with this much to spare (1/100 s), plus 1/FIXED_MARGIN_SHARE of
// it: the move has to reach the front end, whose clock runs while it reads the reply.
constexpr int32_t FIXED_MARGIN = 5;
constexpr int32_t FIXED_MARGIN_SHARE = 50;

constexpr int64_t CS_PER_TENTH = 10;
constexpr int64_t CS_PER_SECOND = 100;

// When the clock of the running search started and when it must stop, to the millisecond.
int64_t clock_started_ms = 0;
int64_t deadline_ms = 0;
int64_t start_clock_ms = -1;  // the millisecond of start_time when start_clock() set it

// What the clock loses each move beyond the engine's own thinking, 1/100 s: the front end's
// delays in passing the moves, which it charges to the engine (xboard draws the opponent's move
// first). Seen in the clock the front end reports before each move; it counts in the next
// budget. A rise is taken at once, a fall slowly.
int32_t move_lag = 0;
constexpr int32_t LAG_DECAY = 8;  // a move without lag takes an eighth off the estimate
// The engine's last move under a time control, for the next look at the clock.
int32_t last_clock = -1;       // own_clock when its clock started; -1: none
int32_t last_moves_made = -1;  // moves_made then
int32_t last_spent = 0;        // 1/100 s from the start of its clock to the move sent

int32_t held(int64_t b) { return int32_t(b < 0 ? 0 : b > MAX_BUDGET ? MAX_BUDGET : b); }

// The hard limit of a fixed time per move, in 1/100 s.
int32_t fixed_limit() {
  // A movetime comes with the front end's own margin taken off (UCI's Move Overhead).
  if (limits.move_time_ms > 0) {
    const int64_t limit = limits.move_time_ms / MS_PER_CS;
    return held(limit - limit / FIXED_MARGIN_SHARE);
  }
  const int64_t limit = int64_t(limits.move_time) * CS_PER_TENTH;
  return held(limit - FIXED_MARGIN - limit / FIXED_MARGIN_SHARE);
}

// The clock the front end reports now against the one at the engine's last move: what it lost
// beyond the time the engine spent is the lag. A new control (the clock grew) tells nothing.
void observe_clock() {
  const Limits& t = limits;
  if (t.clock_mode && last_clock >= 0 && t.moves_made == last_moves_made + 1) {
    const int64_t lost = int64_t(last_clock) - t.own_clock + t.increment;
    if (lost >= 0) {
      const int32_t seen = held(lost - last_spent);
      move_lag = seen > move_lag ? seen : move_lag - move_lag / LAG_DECAY;
    }
  }
  last_clock = t.clock_mode ? t.own_clock : -1;
  last_moves_made = t.moves_made;
}

// The budget, worked out in 64 bits from whatever the clock commands stored.
int32_t budget() {
  const Limits& t = limits;
  if (t.clock_mode == 0) return fixed_limit();
  return held(t.own_clock / moves_left_in_control() + int64_t(t.increment) * INCREMENT_PERCENT / 100 - move_lag);
}

// The longest a search may run under a time control: half the clock the lag leaves, nothing
// when that is low.
int32_t clock_cap() {
  const int64_t clock = int64_t(limits.own_clock) - move_lag;
  return clock <= LOW_CLOCK ? 0 : int32_t(clock / 2);
}

// How long from the start of its clock the search may run with `allocated`.
int32_t deadline_span(int64_t allocated) {
  const int32_t span = held(allocated);
  if (limits.clock_mode == 0) return span < fixed_limit() ? span : fixed_limit();
  const int32_t cap = clock_cap();
  return span < cap ? span : cap;
}

// The deadline `span` after the clock started at `clock_start_ms`; in 1/100 s rounded up, so
// that the millisecond is what stops the search.
void set_deadline(int64_t clock_start_ms, int32_t span) {
  clock_started_ms = clock_start_ms;
  deadline_ms = clock_started_ms + int64_t(span) * MS_PER_CS;
  time_settings.deadline = int32_t(uint32_t((deadline_ms + MS_PER_CS - 1) / MS_PER_CS));
}

// The millisecond start_time stands for: start_clock's when it set it, else its first.
int64_t start_ms() {
  const int64_t cs = int64_t(uint32_t(time_settings.start_time));
  return start_clock_ms / MS_PER_CS == cs ? start_clock_ms : cs * MS_PER_CS;
}

}  // namespace

void Limits::set_level(int moves, int base_seconds, int increment_seconds) {
  moves_per_control = moves;
  increment = increment_seconds > INT32_MAX / CS_PER_SECOND ? INT32_MAX : int32_t(increment_seconds * CS_PER_SECOND);
  clock_mode = 1;
  base_time = base_seconds;
  own_clock = int32_t(base_seconds * CS_PER_SECOND);
}

void Limits::set_own_clock_cs(int cs) { own_clock = cs; }

void Limits::set_opp_clock_cs(int cs) { opp_clock = cs; }

void Limits::set_clock_ms(int64_t own_ms, int64_t opp_ms, int64_t increment_ms, int to_go) {
  // The front end counts the moves to go; without them the clock is the rest of the game.
  clock_mode = 1;
  own_clock = int32_t(own_ms / MS_PER_CS);
  opp_clock = int32_t(opp_ms / MS_PER_CS);
  increment = int32_t(increment_ms / MS_PER_CS);
  moves_per_control = 0;
  moves_to_go = to_go;
}

void Limits::set_move_time_tenths(int tenths) {
  move_time = tenths;
  clock_mode = 0;
}

void Limits::set_movetime_ms(int ms) {
  // The engine's own time per move stays for the searches after this one.
  clock_mode = 0;
  move_time_ms = ms > 0 ? ms : 1;
}

void Limits::drop_time_control() { clock_mode = 0; }

int32_t Limits::clock_cs() const {
  if (clock_mode) return own_clock;
  return move_time_ms ? int32_t(move_time_ms / MS_PER_CS) : int32_t(move_time * CS_PER_TENTH);
}

int64_t clock_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint32_t clock_cs() { return uint32_t(clock_ms() / MS_PER_CS); }

double elapsed_seconds(uint32_t now, uint32_t then) {
  const uint32_t diff = now > then ? now - then : then - now;
  return diff / 100.0;
}

void time_defaults() {
  Limits& t = limits;
  if (t.move_time == 0) t.move_time = DEFAULT_MOVE_TIME;
  t.move_time_ms = 0;
  t.base_time = DEFAULT_BASE_TIME;
  time_settings = TimeSettings{};
  t.increment = 0;
  t.moves_per_control = 0;
  t.moves_to_go = 0;
  t.moves_made = 0;
  t.clock_mode = 0;
  t.own_clock = DEFAULT_CLOCK;
  t.opp_clock = DEFAULT_CLOCK;
  // A new game learns the lag afresh.
  move_lag = 0;
  last_clock = -1;
}

int moves_left_in_control() {
  const Limits& t = limits;
  if (t.moves_to_go > 0) return t.moves_to_go;
  if (t.moves_per_control <= 0) return SUDDEN_DEATH_MOVES;
  const int made = t.moves_made > 0 ? t.moves_made : 0;
  return t.moves_per_control - made % t.moves_per_control;
}

void set_time_budget() {
  // The engine's own move starts its clock; a ponder search's clock starts at the hit.
  if (frame::search_state == frame::STATE_THINKING) observe_clock();
  time_settings.allocated = budget();
  set_deadline(start_ms(), deadline_span(time_settings.allocated));
}

void start_clock(int64_t started_ms) {
  start_clock_ms = started_ms > 0 ? started_ms : clock_ms();
  time_settings.start_time = int32_t(uint32_t(start_clock_ms / MS_PER_CS));
}

int time_up() {
  // The millisecond deadline stops the search; the hundredth one is there for whoever set it alone.
  const int64_t now = clock_ms();
  return now >= deadline_ms || uint32_t(now / MS_PER_CS) >= uint32_t(time_settings.deadline) ? 1 : 0;
}

void ponder_hit_budget() {
  TimeSettings& t = time_settings;
  const int64_t now = clock_ms();
  observe_clock();
  t.allocated = budget();
  // Under UCI the clock given with "go ponder" is the engine's from the ponderhit on: the time
  // pondered was the opponent's.
  if (!frame::flag(frame::FLAG_UCI)) {
    std::printf("allocated were %ld 1/100 s\n", long(t.allocated));
    t.allocated -= held((now - start_ms()) / MS_PER_CS);
    std::printf("due to ponder this is %ld 1/100 s\n", long(t.allocated));
  }
  set_deadline(now, deadline_span(t.allocated));
}

void note_move_sent(const char* move_text) {
  const int64_t now = clock_ms();
  last_spent = held((now - clock_started_ms) / MS_PER_CS);
  frame::log_printf("time: %s sent %lld ms after its clock started, deadline %lld ms (%+lld ms), lag %d cs.\n",
                    move_text, static_cast<long long>(now - clock_started_ms),
                    static_cast<long long>(deadline_ms - clock_started_ms), static_cast<long long>(now - deadline_ms),
                    int(move_lag));
}

}  // namespace search
