// Iterative deepening with aspiration windows, the root set-up of a search, and the
// choice of the result that stands when a search is stopped.
#include <cstdint>
#include <cstdio>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"

namespace search {

bool iterate_completed = false;  // the last iterate ended on its own, not stopped
int iterate_reason = 0;     // after a completed iterate: MATE_SCORE mating, -MATE_SCORE mated, else 0
int user_nulloption = -1;   // the user's null-move setting, fixed at the first search
IterationHook iteration_hook = nullptr;
int depths_completed = 0;     // depths the running search has completed
bool root_move_found = false; // the root has put a move of this search in the pv
bool search_settled = false;  // the last completed depth settled the engine's move

namespace {

// Piece material (pawns aside) of a side that makes the game a middlegame whatever the other has.
constexpr int MIDDLEGAME_MATERIAL = 1400;
// Below this much piece material on both sides zugzwang is likely: no null moves.
constexpr int NULL_MOVE_MATERIAL = 1000;

enum class Research { NONE, LOW, HIGH };


// Counts the legal moves of the root and puts one in pv row 0, so that the row holds a move of
// this position from the start: the table's move for the root when it is legal (a table hit at
// the root returns without setting the row), else the first legal move; under a restriction,
// of the moves it lets through.
int seed_root_move() {
  using namespace board;
  uint32_t tt_move = 0, bound = EMPTY;
  int score = 0, depth = 0;
  if (tt_probe(ply_states[0].hash_key, &tt_move, &score, &depth, &bound) != 1) tt_move = 0;
  move_entry seed;
  const int legal = root_selection.filtering ? count_searchable_root_moves(tt_move, &seed)
                                             : count_legal_moves(tt_move, &seed);
  if (seed.move) {
    pv[0][0] = seed;
    pv[0][1] = move_entry{};
  }
  return legal;
}

// A score that says the side to move mates, or is mated, within `depth` plies.
bool mate_within(int score, int depth) {
  const int plies = score > MATE_THRESHOLD ? MATE_SCORE - score : score < -MATE_THRESHOLD ? MATE_SCORE + score : -1;
  return plies >= 0 && plies <= depth;
}

int finish(int result) {
  iterate_completed = true;
  iterate_reason = result > MATE_FOUND ? MATE_SCORE : result < -MATE_FOUND ? -MATE_SCORE : 0;
  frame::log_printf("iterate: reached max search depth, reason == %d.\n", iterate_reason);
  return result;
}

}  // namespace

double search_seconds() { return elapsed_seconds(clock_cs(), uint32_t(time_settings.start_time)); }

bool record_depth(DepthStats& stats, int d) {
  if (d - 1 < 0 || d - 1 >= STATS_DEPTHS) return false;
  stats.depths = d;
  stats.move[d - 1] = int(pv[0][0].move);
  stats.seconds[d - 1] = int(search_seconds() + 0.5);
  const int64_t evals = eval::eval_stats.eval_count;
  stats.evals[d - 1] = int(evals < INT32_MAX ? evals : INT32_MAX);
  return true;
}

void set_game_phase() {
  using frame::FLAG_NULLMOVE;
  if (user_nulloption == -1) {
    user_nulloption = int(frame::settings.flags & FLAG_NULLMOVE);
    frame::log_printf("phase: init user_nulloption == %d.\n", user_nulloption);
  }
  const board::ply_state& root = board::ply_states[0];
  const int w = eval::material_value(root.material[0]);
  const int b = eval::material_value(root.material[1]);
  if (user_nulloption) frame::set_flag(FLAG_NULLMOVE);
  if (w >= MIDDLEGAME_MATERIAL || b >= MIDDLEGAME_MATERIAL) {
    eval::game_phase = eval::PHASE_MIDDLEGAME;
    return;
  }
  const bool pawns = (root.material[0] >> 16) || (root.material[1] >> 16);
  eval::game_phase = pawns ? eval::PHASE_PAWN_ENDING : eval::PHASE_PAWNLESS_ENDING;
  if (w < NULL_MOVE_MATERIAL && b < NULL_MOVE_MATERIAL) frame::clear_flag(FLAG_NULLMOVE);
}

int iterate(int max_depth, int mode, DepthStats* depth_stats) {
  iterate_completed = false;
  depths_completed = 0;
  root_move_found = false;
  search_settled = false;
  frame::set_search_state(mode);
  frame::clear_stop();
  time_settings.poll_evals = eval::eval_stats.eval_count + POLL_EVALS;
  time_settings.poll_nodes = search_stats.search_nodes + POLL_NODES;
  set_time_budget();
  set_game_phase();
  prepare_root_selection();
  if (max_depth <= 0) return finish(0);
  // In play the engine's own search (a ponder search may become one) can end before its depth,
  // with a move of the position in the pv from the start; test runs and analysis search on.
  const bool may_settle = frame::settings.test_mode == frame::TEST_NONE &&
                          (mode == frame::STATE_THINKING || mode == frame::STATE_PONDERING);
  const int root_moves = may_settle ? seed_root_move() : 0;
  if (root_moves > 0) root_move_found = true;

  int prev = 0;
  int v = 0;
  Research research = Research::NONE;
  move_entry saved{};
  int d = 1;
  for (; d <= max_depth; ++d) {
    if (iteration_hook && !iteration_hook(d)) break;
    if (frame::flag(frame::FLAG_KILLERS) && !frame::flag(frame::FLAG_TRANSREF) && pv[0][0].move) killers_from_pv();
    const int alpha = prev - ASPIRATION;
    const int beta = prev + ASPIRATION;
    research = Research::NONE;
    // Several lines: each depth is searched once per line, and search_lines shows them.
    const bool lines = root_selection.searching_lines > 1;
    v = lines ? search_lines(d, prev) : search(alpha, beta, d, 0);
    if (frame::stop_search) break;
    if (!lines && v <= alpha) {
      print_thinking(stdout, d, LINE_FAIL_LOW, v, search_seconds());
      saved = pv[0][0];
      research = Research::LOW;
      v = search(-INFINITE_SCORE, alpha, d, 0);
    } else if (!lines && v >= beta) {
      print_thinking(stdout, d, LINE_FAIL_HIGH, v, search_seconds());
      research = Research::HIGH;
      v = search(beta, INFINITE_SCORE, d, 0);
    }
    if (frame::stop_search) break;
    if (!lines) print_thinking(stdout, d, LINE_ITERATION, v, search_seconds());
    prev = v;
    ++depths_completed;
    if (depth_stats && !record_depth(*depth_stats, d)) frame::fatal_printf("ply: %d", d - 1);
    if (limits.mate && v > MATE_THRESHOLD && mate_moves(v) <= limits.mate) {
      frame::log_printf("iterate: mate in %d found at depth %d.\n", mate_moves(v), d);
      return finish(prev);
    }
    search_settled = may_settle && (root_moves == 1 || mate_within(v, d));
    if (search_settled && frame::search_state == frame::STATE_THINKING) {
      frame::log_printf("iterate: the move is settled at depth %d (%s).\n", d,
                        root_moves == 1 ? "only one legal move" : "mate within the depth");
      return finish(prev);
    }
  }
  if (!frame::stop_search) return finish(prev);

  // Stopped: the last completed iteration stands, unless a fail-high re-search did better.
  int result = prev;
  if (research == Research::LOW) {
    if (frame::flag(frame::FLAG_UCI))
      frame::log_printf("using saved move instead\n");  // UCI front ends read only the protocol's lines
    else
      std::printf("using saved move instead\n");
    pv[0][0] = saved;
    pv[0][1] = move_entry{};
  } else if (research == Research::HIGH && v > prev) {
    result = v;
  }
  if (frame::saved_command) frame::log_printf("Found saved command at end of iterate: (%d)\n", frame::saved_command);
  print_thinking(stdout, d, LINE_FINAL, result, search_seconds());
  return result;
}

}  // namespace search
