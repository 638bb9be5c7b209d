// The speed benchmark over six Bratko-Kopec positions, run from the command line or the
// "bench" command; it leaves the position, the evaluation's and the search's state and the clock
// as it found them (the game record is the shell's to keep).
#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "harness/harness.h"
#include "search/search.h"

namespace harness {

bool bench_in_play = false;
bool bench_input_ended = false;

// The benchmark positions, in the order they are searched: the lines of bench/bench_positions.epd.
const char* const bench_positions[BENCH_POSITIONS] = {
#include "bench_positions.inc"
};

namespace {

constexpr int BENCH_MOVE_TIME = 300;  // 1/10 s: each search runs for its 30 s (less the safety margin)
// The deepest iteration the depth statistics can hold; the deadline ends each search long before.
constexpr int BENCH_DEPTH = search::STATS_DEPTHS;

// The game's position while the benchmark runs, with the evaluation's and the search's state
// and the game's clock.
struct SavedState {
  board::PositionSnapshot position;
  int game_phase, lazy_margin;
  search::SearchStats stats;
  eval::EvalStats eval_stats;
  search::Limits limits;
  search::TimeSettings time;
};

SavedState saved_state;  // the game's state while the benchmark runs

void save_state(SavedState& s) {
  board::save_position(s.position);
  s.game_phase = eval::game_phase;
  s.lazy_margin = eval::lazy_margin;
  s.stats = search::search_stats;
  s.eval_stats = eval::eval_stats;
  s.limits = search::limits;
  s.time = search::time_settings;
}

void restore_state(const SavedState& s) {
  board::restore_position(s.position);
  eval::game_phase = s.game_phase;
  eval::lazy_margin = s.lazy_margin;
  search::search_stats = s.stats;
  eval::eval_stats = s.eval_stats;
  search::limits = s.limits;
  search::time_settings = s.time;
}

}  // namespace

void run_benchmark() {
  // Each search runs to its fixed time per move.
  std::printf("Morv2: Running speed benchmark. This will take about %d minutes.\n",
              BENCH_POSITIONS * BENCH_MOVE_TIME / 10 / 60);
  save_state(saved_state);

  // The benchmark's own clock: a fixed time per move, whatever time control the game has.
  search::time_defaults();
  search::limits.set_move_time_tenths(BENCH_MOVE_TIME);
  clear_test_totals();
  unsigned seconds = 0;
  int searched = 0;
  bench_input_ended = false;
  for (const char* position : bench_positions) {
    // A command that waits for the search's end (quit, new, ...) ends the benchmark too: its
    // caller carries it out once the benchmark is over. So does the end of the input in play.
    if (frame::saved_command || bench_input_ended) {
      std::printf("Benchmark stopped after %d of %d positions.\n", searched, BENCH_POSITIONS);
      break;
    }
    char line[128];
    std::snprintf(line, sizeof line, "%s", position);
    search::new_position(line);
    search::DepthStats depth_stats{};
    search::Limits limits = search::limits;
    limits.depth = BENCH_DEPTH;
    search::run_search(limits, frame::STATE_THINKING, &depth_stats);
    total_plies += uint32_t(depth_stats.depths);
    frame::set_search_state(frame::STATE_IDLE);
    seconds += unsigned(search::elapsed_seconds(search::clock_cs(), uint32_t(search::time_settings.start_time)));
    total_knodes +=
        uint32_t((int64_t(search::search_stats.search_nodes) + search::search_stats.quies_nodes) / 1000);
    ++searched;
  }
  // A run stopped at once by input takes no whole second: the rate is then taken over one.
  std::printf("nodes: %luK time: %u s [%luK nps]\n", (unsigned long)total_knodes, seconds,
              (unsigned long)(total_knodes / (seconds ? seconds : 1)));

  restore_state(saved_state);
}

}  // namespace harness
