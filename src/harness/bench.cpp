// The speed benchmark over six Bratko-Kopec positions, run from the command line or the
// "bench" command; it leaves the game, its position and its clocks as it found them.
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "harness/harness.h"
#include "search/search.h"
#include "shell/shell.h"

namespace harness {

// The benchmark positions, in the order they are searched.
const char* const bench_positions[6] = {
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - bm d5; id bk.02;",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - bm e6; id BK.04",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - bm f5; id BK.03",
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - bm Bf5; id BK.12",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - bm Bxe4; id bk.22;",
    "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - bm f6; id BK.23",
};

namespace {

constexpr int BENCH_MOVE_TIME = 300;  // 1/10 s: a 30 s budget, so each search runs to its 60 s deadline
// The deepest iteration the depth statistics can hold; the deadline ends each search long before.
constexpr int BENCH_DEPTH = search::STATS_DEPTHS;

// The game's position while the benchmark runs, with the evaluation's and the search's state
// and the game's clock.
struct SavedState {
  board::PositionSnapshot position;
  int game_phase, lazy_margin;
  search::SearchStats stats;
  eval::EvalStats eval_stats;
  search::TimeSettings time;
};

SavedState saved_state;  // the game's state while the benchmark runs

void save_state(SavedState& s) {
  board::save_position(s.position);
  s.game_phase = eval::game_phase;
  s.lazy_margin = eval::lazy_margin;
  s.stats = search::search_stats;
  s.eval_stats = eval::eval_stats;
  s.time = search::time_settings;
}

void restore_state(const SavedState& s) {
  board::restore_position(s.position);
  eval::game_phase = s.game_phase;
  eval::lazy_margin = s.lazy_margin;
  search::search_stats = s.stats;
  eval::eval_stats = s.eval_stats;
  search::time_settings = s.time;
}

// The game record as it was: its header and the moves played so far.
struct GameSnapshot {
  shell::Game* game = nullptr;
  shell::Game header{};
  std::vector<shell::game_entry> entries;
};

GameSnapshot save_game() {
  GameSnapshot g;
  g.game = shell::the_game;
  if (!g.game) return g;
  g.header = *g.game;
  if (g.game->entries) g.entries.assign(g.game->entries, g.game->entries + g.game->count);
  return g;
}

void restore_game(const GameSnapshot& g) {
  // A record replaced meanwhile (a "new" carried out during the run) is the user's newer game.
  if (!g.game || shell::the_game != g.game || g.game->entries != g.header.entries) return;
  *g.game = g.header;
  if (!g.entries.empty()) std::memcpy(g.game->entries, g.entries.data(), g.entries.size() * sizeof g.entries[0]);
}

}  // namespace

void run_benchmark() {
  constexpr int positions = int(sizeof bench_positions / sizeof bench_positions[0]);
  // Each search runs to its deadline, twice the budget.
  std::printf("Morv2: Running speed benchmark. This will take about %d minutes.\n",
              positions * 2 * BENCH_MOVE_TIME / 10 / 60);
  save_state(saved_state);
  const GameSnapshot game = save_game();

  // The benchmark's own clock: a fixed time per move, whatever time control the game has.
  search::time_defaults();
  search::time_settings.move_time = BENCH_MOVE_TIME;
  clear_test_totals();
  unsigned seconds = 0;
  for (const char* position : bench_positions) {
    char line[128];
    std::snprintf(line, sizeof line, "%s", position);
    search::new_position(line);
    search::time_settings.start_time = int32_t(search::clock_cs());
    search::DepthStats depth_stats{};
    search::iterate(BENCH_DEPTH, frame::STATE_THINKING, &depth_stats);
    total_plies += uint32_t(depth_stats.depths);
    frame::search_state = frame::STATE_IDLE;
    seconds += unsigned(search::elapsed_seconds(search::clock_cs(), uint32_t(search::time_settings.start_time)));
    total_knodes +=
        uint32_t((int64_t(search::search_stats.search_nodes) + search::search_stats.quies_nodes) / 1000);
  }
  // A run stopped at once by input takes no whole second: the rate is then taken over one.
  std::printf("nodes: %luK time: %u s [%luK nps]\n", (unsigned long)total_knodes, seconds,
              (unsigned long)(total_knodes / (seconds ? seconds : 1)));

  restore_game(game);
  restore_state(saved_state);
}

}  // namespace harness
