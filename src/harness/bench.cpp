// The speed benchmark over six Bratko-Kopec positions, run from the command line or the
// "bench" command; it leaves the game, its position and its clocks as it found them.
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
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
constexpr int BENCH_DEPTH = 40;

// Everything of the game's position that setting up a benchmark position overwrites.
struct PositionSnapshot {
  uint32_t piece_list[board::PIECE_SLOTS];
  int section_ends[4];
  uint32_t* squares[128];
  board::ply_state ply_states[board::MAX_PLY_STATES];
  int ply, turn, computer_color;
  board::Key rep_white[board::REP_LIST_SIZE], rep_black[board::REP_LIST_SIZE];
  int rep_white_top, rep_black_top;
  int game_phase, lazy_margin;
  search::SearchStats stats;
};

PositionSnapshot saved_position;  // the game's position while the benchmark runs

void save_position(PositionSnapshot& p) {
  std::memcpy(p.piece_list, board::piece_list, sizeof p.piece_list);
  p.section_ends[0] = board::white_pieces_end;
  p.section_ends[1] = board::white_pawns_end;
  p.section_ends[2] = board::black_pieces_end;
  p.section_ends[3] = board::black_pawns_end;
  std::memcpy(p.squares, board::board, sizeof p.squares);
  std::memcpy(p.ply_states, board::ply_states, sizeof p.ply_states);
  p.ply = board::ply;
  p.turn = board::turn;
  p.computer_color = board::computer_color;
  std::memcpy(p.rep_white, board::rep_list_white, sizeof p.rep_white);
  std::memcpy(p.rep_black, board::rep_list_black, sizeof p.rep_black);
  p.rep_white_top = board::rep_white_top;
  p.rep_black_top = board::rep_black_top;
  p.game_phase = eval::game_phase;
  p.lazy_margin = eval::lazy_margin;
  p.stats = search::search_stats;
}

void restore_position(const PositionSnapshot& p) {
  std::memcpy(board::piece_list, p.piece_list, sizeof p.piece_list);
  board::white_pieces_end = p.section_ends[0];
  board::white_pawns_end = p.section_ends[1];
  board::black_pieces_end = p.section_ends[2];
  board::black_pawns_end = p.section_ends[3];
  std::memcpy(board::board, p.squares, sizeof p.squares);
  std::memcpy(board::ply_states, p.ply_states, sizeof p.ply_states);
  board::ply = p.ply;
  board::turn = p.turn;
  board::computer_color = p.computer_color;
  std::memcpy(board::rep_list_white, p.rep_white, sizeof p.rep_white);
  std::memcpy(board::rep_list_black, p.rep_black, sizeof p.rep_black);
  board::rep_white_top = p.rep_white_top;
  board::rep_black_top = p.rep_black_top;
  eval::game_phase = p.game_phase;
  eval::lazy_margin = p.lazy_margin;
  search::search_stats = p.stats;
  std::memset(board::move_stack, 0, sizeof board::move_stack);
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
  save_position(saved_position);
  const GameSnapshot game = save_game();
  const search::TimeSettings saved_time = search::time_settings;

  search::time_settings.move_time = BENCH_MOVE_TIME;
  clear_test_totals();
  unsigned seconds = 0;
  for (const char* position : bench_positions) {
    char line[128];
    std::snprintf(line, sizeof line, "%s", position);
    board::SetUpBoard(line);
    search::time_settings.start_time = int32_t(search::clock_cs());
    int depth_stats[120] = {};
    search::iterate(BENCH_DEPTH, shell::STATE_THINKING, depth_stats);
    shell::search_state = shell::STATE_IDLE;
    seconds += unsigned(search::elapsed_seconds(search::clock_cs(), uint32_t(search::time_settings.start_time)));
    total_knodes +=
        uint32_t((int64_t(search::search_stats.search_nodes) + search::search_stats.quies_nodes) / 1000);
  }
  // A run stopped at once by input takes no whole second: the rate is then taken over one.
  std::printf("nodes: %luK time: %u s [%luK nps]\n", (unsigned long)total_knodes, seconds,
              (unsigned long)(total_knodes / (seconds ? seconds : 1)));

  search::time_settings = saved_time;
  restore_game(game);
  restore_position(saved_position);
}

}  // namespace harness
