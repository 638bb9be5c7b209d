// The full-width search node: fail-hard alpha-beta with the transposition table, check
// extension, null move, repetition and fifty-move draws, mate and stalemate scores.
#include <cstdio>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"

namespace search {

int null_move_made = 0;                  // set before a null-move search; the next node clears it
AnalysisRootInfo analysis_root_info{};  // published at the root while analysing

InputHook input_hook = [] {};            // reads nothing until the shell installs its reader

namespace {

constexpr int NULL_REDUCTION = 2;
constexpr int SELECTED_MOVES = 6;

inline int clamp(int v, int alpha, int beta) { return v < alpha ? alpha : v > beta ? beta : v; }

// Step 3 of a node: clock and input, every POLL_EVALS evaluations or POLL_NODES nodes. The clock
// is not looked at before a depth is complete and the root has put a move of this search in the
// pv (a table hit at the root returns without one): a search always has a move to give.
void poll() {
  const bool has_move = depths_completed > 0 && root_move_found;
  time_settings.poll_evals = eval::eval_stats.eval_count + POLL_EVALS;
  time_settings.poll_nodes = search_stats.search_nodes + POLL_NODES;
  switch (frame::search_state) {
    case frame::STATE_THINKING:
      if (has_move && time_up()) frame::request_stop();
      if (!frame::stop_search) input_hook();
      break;
    case frame::STATE_PONDERING:
      input_hook();
      // The opponent played the expected move: the rest of this search is the engine's own.
      if (frame::search_state == frame::STATE_THINKING) {
        ponder_hit_budget();
        if (has_move && (time_up() || search_settled)) frame::request_stop();
      }
      break;
    case frame::STATE_ANALYSING:
      input_hook();
      break;
    default:
      frame::abort_printf("search: unknown state.\n");
  }
  // A node limit, like the clock, lets the first depth complete: there is always a move.
  if (limits.nodes && depths_completed > 0 && thinking_nodes() >= limits.nodes) frame::request_stop();
}

// Step 4: a repetition within the reversible plies, or the fifty-move rule.
bool is_draw() {
  using namespace board;
  const int c = ply_states[ply].plies_since_conversion;
  if (c > 99) return true;
  Key* list = turn == WHITE ? rep_list_white : rep_list_black;
  const int top = turn == WHITE ? rep_white_top : rep_black_top;
  const int at = top + (ply - 1) / 2;
  if (at >= REP_LIST_SIZE) return false;
  const Key key = ply_states[ply].hash_key;
  list[at] = key;
  // Positions 4, 6, 8, ... plies back with the same side to move, back to the last conversion.
  for (int back = 2; back <= c / 2 && at - back >= 0; ++back)
    if (list[at - back] == key) return true;
  return false;
}

}  // namespace

void make_null_move(int p) { board::pass_move(p); }

int search(int alpha, int beta, int depth, int stack_top) {
  using namespace board;
  const int alpha0 = alpha;
  // A root that skips moves has no score of its own to take from the table or give to it.
  const bool root_filtered = ply == 0 && root_selection.filtering;

  // Step 1. Stop test
  if (frame::stop_search) return 0;
  // Step 2. Node count
  ++search_stats.search_nodes;
  // Step 3. Poll
  if (eval::eval_stats.eval_count > time_settings.poll_evals || search_stats.search_nodes > time_settings.poll_nodes) {
    poll();
    if (frame::stop_search) return 0;
  }
  // The tables end here: the deepest nodes keep their static evaluation.
  if (ply >= MAX_SEARCH_PLY || stack_top + MAX_MOVES_PER_POSITION > MOVE_STACK_SIZE)
    return clamp(eval::evaluate(alpha, beta), alpha, beta);

  // Step 4. Repetition and fifty-move draws
  if (ply > 0 && is_draw()) {
    if (alpha < 0 && beta > 0) pv_clear(ply);
    return 0;
  }

  // Step 5. Table probe
  const Key key = ply_states[ply].hash_key;
  uint32_t tt_move = 0, tt_bound = EMPTY;
  int tt_score = 0, tt_depth = -1;
  if (tt_probe(key, &tt_move, &tt_score, &tt_depth, &tt_bound) == 1 && tt_depth >= depth && !root_filtered) {
    if (tt_bound == LOWER_BOUND && tt_score >= beta) return beta;
    if (tt_bound == UPPER_BOUND && tt_score <= alpha) return alpha;
    if (tt_bound == EXACT_VALUE) {
      if (tt_score >= beta) return beta;
      pv_set_tt_move(ply, tt_move);
      return tt_score;
    }
  }

  // Step 6. Check extension
  int child_depth = 0;
  if (depth != 0) child_depth = in_check() ? depth : depth - 1;

  // Step 7. Null move
  if (null_move_made) {
    null_move_made = 0;
  } else if (child_depth > 2 && child_depth < depth && frame::flag(frame::FLAG_NULLMOVE) && ply > 0) {
    null_move_made = 1;
    make_null_move(ply);
    ++ply;
    turn = board::other_colour(turn);
    const int v = -search(-beta, -alpha, child_depth - NULL_REDUCTION, stack_top);
    --ply;
    turn = board::other_colour(turn);
    if (v >= beta) return beta;
  }

  // Step 8. Move generation
  const int end = gen_moves(turn, stack_top);
  search_stats.moves_generated += unsigned(end - stack_top);

  // Step 9. Ordering
  int scored = order(stack_top, end, tt_move, tt_bound, child_depth);

  // Steps 10 and 11. Move loop
  const KingSafety& safety = king_safety();  // the check test of step 6 worked it out
  int legal = 0;
  int best = -1;
  for (int i = stack_top; i < end; ++i) {
    ++search_stats.moves_looked_at;
    move_entry& m = move_stack[i];
    // Once only zero-scored moves remain, selection would leave them where they are.
    if (i > stack_top && legal < SELECTED_MOVES && scored > 0) {
      select_move(i, end);
      if (m.score != 0) --scored;
    }
    if (root_filtered && !root_move_searched(m)) continue;
    if (!make_move(m, ply, safety)) {
      Undo_move(m, ply);
      continue;
    }
    ++legal;
    if (ply == 0) root_move_begins(depth, m, legal, i);
    ++ply;
    turn = board::other_colour(turn);
    const int v = child_depth != 0 ? -search(-beta, -alpha, child_depth, end) : -quiesce(-beta, -alpha, end);
    --ply;
    turn = board::other_colour(turn);
    Undo_move(m, ply);

    if (v <= alpha) continue;
    if (v >= beta) {
      if (ply == 0 && !frame::stop_search) {
        pv_clear_deeper();
        pv_update(0, m);
        root_move_found = true;
      }
      if (frame::flag(frame::FLAG_KILLERS) && child_depth != 0) killer_update(ply, m.move);
      if (frame::flag(frame::FLAG_TRANSREF) && !frame::stop_search && !root_filtered)
        tt_store(key, m.move, beta, depth, LOWER_BOUND);
      clear_moves(stack_top, end);
      return beta;
    }
    alpha = v;
    best = i;
    if (!frame::stop_search) {
      pv_update(ply, m);
      if (ply == 0) {
        root_move_found = true;
        print_thinking(stdout, depth, LINE_NEW_BEST, v,
                       elapsed_seconds(clock_cs(), uint32_t(time_settings.start_time)));
      }
    }
  }

  // Step 12. Table store
  if (legal > 0) {
    if (frame::flag(frame::FLAG_TRANSREF) && !frame::stop_search && !root_filtered) {
      if (alpha == alpha0)
        tt_store(key, 0, alpha0, depth, UPPER_BOUND);
      else
        tt_store(key, move_stack[best].move, alpha, depth, EXACT_VALUE);
    }
    clear_moves(stack_top, end);
    return alpha;
  }

  // Step 13. Mate or stalemate
  clear_moves(stack_top, end);
  pv_clear(ply);
  return in_check() ? ply - MATE_SCORE : 0;
}

}  // namespace search
