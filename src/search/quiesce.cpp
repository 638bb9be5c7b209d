// The quiescence search: stand pat, or captures and promotions that win material.
#include "eval/eval.h"
#include "search/search.h"

namespace search {

int quiesce(int alpha, int beta, int first) {
  using namespace board;
  ++search_stats.quies_nodes;

  // Stand pat.
  const int e = eval::evaluate(alpha, beta);
  int best, futility_base;
  if (e > alpha) {
    if (e >= beta) return beta;
    pv_clear(ply);
    best = e;
    futility_base = e;
  } else {
    best = alpha;
    futility_base = e + eval::lazy_margin < alpha ? e + eval::lazy_margin : e;
  }
  if (ply >= MAX_SEARCH_PLY || first + MAX_MOVES_PER_POSITION > MOVE_STACK_SIZE) return best;

  const int end = gen_captures(turn, first);
  for (int i = first; i < end; ++i) {
    move_entry& m = move_stack[i];
    // The exchange never gains more than the victim: skip what even that could not save.
    const int victim = see_values[m.captured];
    if (victim <= 0 || alpha >= futility_base + victim) continue;
    const int s = see(turn, m);
    if (s <= 0 || alpha >= futility_base + s) continue;
    if (!make_move(m, ply)) {
      Undo_move(m, ply);
      continue;
    }
    ++ply;
    turn = board::other_colour(turn);
    const int score = -quiesce(-beta, -best, end);
    --ply;
    turn = board::other_colour(turn);
    Undo_move(m, ply);
    if (score > best) {
      if (score >= beta) {
        clear_moves(first, end);
        return beta;
      }
      best = score;
      pv_update(ply, m);
    }
  }
  clear_moves(first, end);
  return best;
}

}  // namespace search
