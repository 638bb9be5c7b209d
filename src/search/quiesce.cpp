// The quiescence search: stand pat, or captures and promotions that win material.
#include "eval/eval.h"
#include "search/search.h"

namespace search {

namespace {

// The exchange value of the most valuable man the side could lose to a capture (the king
// never stands to be taken in the positions the quiescence search reaches), 0 for none.
int best_victim(int side) {
  using namespace board;
  const uint32_t signature = ply_states[ply].material[colour_index(side)];
  if (signature & 0xf000) return see_values[QUEEN];
  if (signature & 0x0f00) return see_values[ROOK];
  if (signature & 0x00ff) return see_values[BISHOP] > see_values[KNIGHT] ? see_values[BISHOP] : see_values[KNIGHT];
  if (signature >> 16) return see_values[PAWN];
  return 0;
}

}  // namespace

int quiesce(int alpha, int beta, int stack_top) {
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
  if (ply >= MAX_SEARCH_PLY || stack_top + MAX_MOVES_PER_POSITION > MOVE_STACK_SIZE) return best;
  // Not even the best victim passes the victim test below: no capture needs generating.
  if (alpha >= futility_base + best_victim(other_colour(turn))) return best;

  const int end = gen_captures(turn, stack_top);
  for (int i = stack_top; i < end; ++i) {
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
        clear_moves(stack_top, end);
        return beta;
      }
      best = score;
      pv_update(ply, m);
    }
  }
  clear_moves(stack_top, end);
  return best;
}

}  // namespace search
