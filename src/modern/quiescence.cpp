// The Modern quiescence search: stand pat, winning captures and queen promotions, and every
// evasion when in check, with the table's results and delta pruning.
#include "modern/searchnode.h"

namespace modern {

namespace {

constexpr int DELTA_MARGIN = 200;  // a capture must bring the side within this of alpha

}  // namespace

int quiescence(Search& s, int alpha, int beta) {
  using namespace board;
  const int p = ply;
  PlyFrame& f = s.frames[p];
  f.pv_length = 0;
  ++s.counters.qnodes;
  count_node(s);
  if (s.stopped) return 0;
  const bool checked = in_check();
  if (p >= MAX_PLY) return checked ? DRAW_SCORE : static_evaluation(s);

  const bool pv_node = beta - alpha > 1;
  const Key key = ply_states[p].hash_key;
  Probe probe;
  table_probe(*s.table, key, p, probe);
  if (probe.hit && !pv_node && table_cuts(probe, alpha, beta)) return probe.score;

  int best, eval;
  if (checked) {
    best = p - MATE_SCORE;
    eval = NO_EVAL;
  } else {
    eval = probe.hit && probe.eval != NO_EVAL ? probe.eval : static_evaluation(s);
    best = eval;
    // Stand pat: the side to move need not capture.
    if (best >= beta) {
      if (!probe.hit) table_store(*s.table, key, p, nullptr, best, eval, 0, BOUND_LOWER);
      return best;
    }
    if (best > alpha) alpha = best;
  }
  f.static_eval = eval;

  move_entry* moves = f.moves;
  const move_entry table_move = probe.hit ? probe.move : move_entry{};
  const int count = generate_scored(s, p, moves, table_move, !checked);
  const KingSafety& safety = king_safety();
  move_entry best_move{};
  for (int i = 0; i < count; ++i) {
    next_move(moves, i, count);
    move_entry& m = moves[i];
    if (!checked) {
      // Losing captures and minor promotions wait for the full-width search; so does a capture
      // that leaves the side too far below alpha even with the victim won.
      if (is_bad_capture(m) || (m.promotion && m.promotion != QUEEN)) continue;
      if (!m.promotion && eval + see_values[m.captured] + DELTA_MARGIN <= alpha) continue;
    }
    if (!enter(s, m, p, safety)) continue;
    const int v = -quiescence(s, -beta, -alpha);
    leave(m);
    if (s.stopped) return 0;
    if (v > best) {
      best = v;
      if (v > alpha) {
        best_move = m;
        if (pv_node) update_pv(s, p, m);
        if (v >= beta) break;
        alpha = v;
      }
    }
  }
  const uint8_t bound = best >= beta ? BOUND_LOWER : pv_node && best_move.move ? BOUND_EXACT : BOUND_UPPER;
  table_store(*s.table, key, p, &best_move, best, eval, 0, bound);
  return best;
}

}  // namespace modern
