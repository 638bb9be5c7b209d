// The Modern full-width node: principal variation search, fail-soft, with table cut-offs, null
// move, singular extension, reductions and pruning, check extension, mate distance pruning and
// draws by repetition and the fifty-move rule.
#include <cmath>

#include "modern/searchnode.h"

namespace modern {

namespace {

using board::ply;
using board::turn;

constexpr int POLL_INTERVAL = 1024;   // nodes between two looks at the hooks and the clock
constexpr int FIFTY_MOVE_PLIES = 100;

constexpr int RAZOR_DEPTH = 3;
constexpr int RAZOR_MARGIN = 300;            // per ply of depth
constexpr int REVERSE_FUTILITY_DEPTH = 8;
constexpr int REVERSE_FUTILITY_MARGIN = 80;  // per ply of depth
constexpr int NULL_MIN_DEPTH = 3;
constexpr int NULL_BASE_REDUCTION = 3;
constexpr int NULL_DEPTH_DIVISOR = 3;        // a ply more reduction per this much depth
constexpr int NULL_MARGIN_DIVISOR = 200;     // and per this much eval above beta, up to NULL_MARGIN_PLIES
constexpr int NULL_MARGIN_PLIES = 3;
constexpr int NULL_VERIFY_DEPTH = 12;        // from here a null-move cut-off is verified
constexpr int REDUCE_WITHOUT_TABLE_MOVE = 4; // a node with no table move from this depth is searched a ply less
constexpr int LMP_DEPTH = 8;
constexpr int FUTILITY_DEPTH = 8;
constexpr int FUTILITY_BASE = 90;
constexpr int FUTILITY_STEP = 100;           // per ply of reduced depth
constexpr int SEE_QUIET_MARGIN = 25;         // times the reduced depth squared
constexpr int SEE_CAPTURE_MARGIN = 100;      // times the depth
constexpr int LMR_MIN_DEPTH = 3;
constexpr int LMR_HISTORY_DIVISOR = 12000;   // a ply less reduction per this much history (three tables)
constexpr int SINGULAR_DEPTH = 8;            // from here the table move may be singular
constexpr int SINGULAR_TABLE_DEPTH = 3;      // its entry at most this much shallower than the node
constexpr int SINGULAR_MARGIN = 2;           // the others must fall this much per ply below its score

// Late move reductions by depth and move number: 0.75 + ln(depth) ln(number) / 2.25.
struct ReductionTable {
  int8_t r[64][64];
  ReductionTable() {
    for (int d = 0; d < 64; ++d)
      for (int n = 0; n < 64; ++n)
        r[d][n] = int8_t(d && n ? 0.75 + std::log(double(d)) * std::log(double(n)) / 2.25 : 0);
  }
};
const ReductionTable reductions;

inline int reduction(int depth, int number) { return reductions.r[depth < 63 ? depth : 63][number < 63 ? number : 63]; }

// Quiet moves searched before late move pruning cuts the rest off, by depth and improvement.
inline int lmp_count(int depth, bool improving) { return improving ? 3 + depth * depth : (3 + depth * depth) / 2; }

inline int max_of(int a, int b) { return a > b ? a : b; }
inline int min_of(int a, int b) { return a < b ? a : b; }

// Whether the side has a piece other than pawns and the king (a null move is sound then).
bool has_pieces(int side) {
  using namespace board;
  const SquareSet pieces = piece_sets.type[QUEEN] | piece_sets.type[ROOK] | piece_sets.type[BISHOP] |
                           piece_sets.type[KNIGHT];
  return (pieces & piece_sets.colour[colour_index(side)]) != 0;
}

// Whether a quiet move may give check: the man attacks the enemy king from its new square, or its
// leaving opens a line of its side's men onto the king (castling is taken to check).
bool may_give_check(const move_entry& m) {
  using namespace board;
  if (m.kind == KIND_CASTLE) return true;
  const int from = move_from(m.move), to = move_to(m.move);
  const int king = ply_states[ply].king_sq[colour_index(other_colour(turn))];
  const int k = square64(king), t = square64(to);
  const SquareSet at = square_bit(to);
  const SquareSet occupied = (piece_sets.colour[0] | piece_sets.colour[1]) & ~square_bit(from);
  const bool open_line = !(attack_sets.between[k][t] & occupied);
  switch (code_at(from) & CODE_TYPE) {
    case KNIGHT: if (attack_sets.knight[k] & at) return true; break;
    case PAWN: if (attack_sets.pawn_from[colour_index(turn)][k] & at) return true; break;
    case BISHOP: if ((attack_sets.diag[k] & at) && open_line) return true; break;
    case ROOK: if ((attack_sets.ortho[k] & at) && open_line) return true; break;
    case QUEEN: if (((attack_sets.diag[k] | attack_sets.ortho[k]) & at) && open_line) return true; break;
    default: break;
  }
  // The enemy king stands unattacked before the move: an attack with the man lifted is a discovery.
  return attacked_without(turn, king, square_bit(from));
}

// The key of a game position before the root with the side to move of ply p, `back` plies back.
bool game_key(int p, int back, board::Key& key) {
  using namespace board;
  const int k = p - back;  // negative: before the root
  // The list of the side to move holds its positions of the game, the newest last: the root for
  // the root's side, the position before the root's last move for the other.
  const Key* list = turn == WHITE ? rep_list_white : rep_list_black;
  const int top = turn == WHITE ? rep_white_top : rep_black_top;
  const int behind = (p % 2 == 0) ? -k / 2 : (-k - 1) / 2;
  const int index = top - 1 - behind;
  if (index < 0) return false;
  key = list[index];
  return true;
}

// A repetition of a position since the last conversion, or the fifty-move rule.
bool is_draw(const Search& s, int p) {
  using namespace board;
  const int reversible = ply_states[p].plies_since_conversion;
  if (reversible >= FIFTY_MOVE_PLIES) return true;
  const int reach = min_of(reversible, s.frames[p].plies_from_null);
  const Key key = ply_states[p].hash_key;
  // The same side to move, four plies back at the least.
  for (int back = 4; back <= reach; back += 2) {
    Key old;
    if (back <= p)
      old = ply_states[p - back].hash_key;
    else if (!game_key(p, back, old))
      break;
    if (old == key) return true;
  }
  return false;
}

void null_enter(Search& s, int p) {
  using namespace board;
  pass_move(p);
  s.frames[p].current = move_entry{};
  s.frames[p + 1].plies_from_null = 0;
  ++ply;
  turn = other_colour(turn);
}

void null_leave() {
  --ply;
  turn = board::other_colour(turn);
}

}  // namespace

void poll(Search& s) {
  s.counters.next_poll = s.counters.nodes + s.counters.qnodes + POLL_INTERVAL;
  if (s.hooks.poll && s.hooks.poll(s.limits)) s.stopped = true;
  // The clock and the node limit let the first depth complete: there is always a move.
  if (s.depths_completed == 0) return;
  if (s.limits.timed && (past_hard_limit(s.limits) || (s.limits.settle && s.settled))) s.stopped = true;
  if (s.limits.nodes && s.counters.nodes + s.counters.qnodes >= s.limits.nodes) s.stopped = true;
}

int search_node(Search& s, int alpha, int beta, int depth, bool cut_node) {
  using namespace board;
  if (depth <= 0) return quiescence(s, alpha, beta);
  const int p = ply;
  PlyFrame& f = s.frames[p];
  f.pv_length = 0;
  const bool root = p == 0;
  const bool pv_node = beta - alpha > 1;
  ++s.counters.nodes;
  count_node(s);
  if (s.stopped) return 0;

  const bool checked = in_check();
  if (!root) {
    if (is_draw(s, p)) return DRAW_SCORE;
    if (p >= MAX_PLY) return checked ? DRAW_SCORE : static_evaluation(s);
    // No line from here beats a mate already found nearer the root.
    alpha = max_of(alpha, p - MATE_SCORE);
    beta = min_of(beta, MATE_SCORE - p - 1);
    if (alpha >= beta) return alpha;
  }

  const Key key = ply_states[p].hash_key;
  // A search without one move (the singular test) is not this position's result: no table cut-off or store.
  const bool excluding = f.excluded.move != 0;
  Probe probe;
  table_probe(*s.table, key, p, probe);
  if (probe.hit && !pv_node && !excluding && probe.depth >= depth && table_cuts(probe, alpha, beta))
    return probe.score;
  const move_entry table_move = probe.hit ? probe.move : move_entry{};

  // The static evaluation, and the table's score where its bound says it is the better guess.
  int eval = NO_EVAL;
  if (!checked) {
    eval = probe.hit && probe.eval != NO_EVAL ? probe.eval : static_evaluation(s);
    f.static_eval = eval;
    if (probe.hit && !is_mate(probe.score) && (probe.bound & (probe.score > eval ? BOUND_LOWER : BOUND_UPPER)))
      eval = probe.score;
  } else {
    f.static_eval = NO_EVAL;
  }
  // Better than two plies ago: the side's position grows, so prune less.
  const bool improving = !checked && (p < 2 || f.static_eval > s.frames[p - 2].static_eval);

  if (!pv_node && !checked && !excluding) {
    // Razoring: far below alpha near the leaves, only captures can help.
    if (depth <= RAZOR_DEPTH && eval + RAZOR_MARGIN * depth < alpha) {
      const int v = quiescence(s, alpha, alpha + 1);
      if (v <= alpha) return v;
    }
    // Reverse futility: far above beta, a quiet move of the opponent will not bring it back.
    if (depth <= REVERSE_FUTILITY_DEPTH && eval - REVERSE_FUTILITY_MARGIN * (depth - improving) >= beta &&
        eval < MATE_BOUND)
      return eval;
    // Null move: even passing keeps the side above beta. Not in pawn endings (zugzwang), not twice
    // in a row, not for the side whose null move is being verified.
    if (depth >= NULL_MIN_DEPTH && eval >= beta && f.static_eval >= beta && p > 0 &&
        s.frames[p - 1].current.move != 0 && has_pieces(turn) && beta > -MATE_BOUND &&
        (p >= s.null_min_ply || turn != s.null_side)) {
      const int r = NULL_BASE_REDUCTION + depth / NULL_DEPTH_DIVISOR +
                    min_of((eval - beta) / NULL_MARGIN_DIVISOR, NULL_MARGIN_PLIES);
      null_enter(s, p);
      int v = -search_node(s, -beta, -beta + 1, depth - r, !cut_node);
      null_leave();
      if (s.stopped) return 0;
      if (v >= beta) {
        if (v > MATE_BOUND) v = beta;  // a mate after passing proves nothing
        if (depth < NULL_VERIFY_DEPTH) return v;
        // Deep: the same search without this side's null moves, against zugzwang.
        s.null_min_ply = p + 3 * (depth - r) / 4;
        s.null_side = turn;
        const int verified = search_node(s, beta - 1, beta, depth - r, false);
        s.null_min_ply = 0;
        if (s.stopped) return 0;
        if (verified >= beta) return v;
      }
    }
  }

  // Without a table move the node is likely new: search it a ply less to find one cheaply.
  if (!table_move.move && depth >= REDUCE_WITHOUT_TABLE_MOVE && (pv_node || cut_node)) --depth;

  // Singular extension: when every other move falls well below the table move's score, the table
  // move is forced and searched a ply deeper; when even the others reach beta, the node cuts off.
  int singular_extension = 0;
  if (!root && !excluding && depth >= SINGULAR_DEPTH && table_move.move && (probe.bound & BOUND_LOWER) &&
      probe.depth >= depth - SINGULAR_TABLE_DEPTH && !is_mate(probe.score) && p < 2 * s.root_depth) {
    const int singular_beta = probe.score - SINGULAR_MARGIN * depth;
    f.excluded = table_move;
    const int v = search_node(s, singular_beta - 1, singular_beta, (depth - 1) / 2, cut_node);
    f.excluded = move_entry{};
    if (s.stopped) return 0;
    if (v < singular_beta)
      singular_extension = 1;
    else if (singular_beta >= beta)
      return singular_beta;
  }

  move_entry* moves = f.moves;
  const int count = generate_scored(s, p, moves, table_move, false);
  const KingSafety& safety = king_safety();
  const HistoryRows rows = history_rows(s, p);
  int legal = 0, quiet_count = 0;
  int best = -INFINITE_SCORE;
  move_entry best_move{};
  for (int i = 0; i < count; ++i) {
    next_move(moves, i, count);
    move_entry& m = moves[i];
    if (excluding && same_move(m, f.excluded)) continue;
    if (root && !root_searches(s, m)) continue;
    const bool quiet = is_quiet(m);
    const int history = quiet ? quiet_history(s, rows, m) : 0;
    const int lmr_depth = max_of(0, depth - 1 - reduction(depth, legal + 1));
    const bool may_prune = !root && best > -MATE_BOUND;
    // Moves that lose material by exchange, at shallow depth, are not searched unless they check.
    bool loses_material = false;
    if (may_prune && lmr_depth <= FUTILITY_DEPTH && (quiet || is_bad_capture(m))) {
      const int margin = quiet ? -SEE_QUIET_MARGIN * lmr_depth * lmr_depth : -SEE_CAPTURE_MARGIN * depth;
      // A quiet move to a square the opponent does not attack loses nothing: no exchange to count.
      const int to = move_to(m.move);
      const bool contested = !quiet || attacked_without(other_colour(turn), to, square_bit(move_from(m.move)));
      loses_material = contested && see(turn, m) < margin;
    }
    // Late move pruning: late quiet moves at shallow depth are not searched.
    const bool late = quiet && depth <= LMP_DEPTH && legal >= lmp_count(depth, improving);
    // Futility: a quiet move will not lift a position this far below alpha.
    const bool futile = quiet && !checked && lmr_depth <= FUTILITY_DEPTH &&
                        f.static_eval + FUTILITY_BASE + FUTILITY_STEP * lmr_depth <= alpha;
    const bool prunable = may_prune && (loses_material || late || futile);
    // Checks are never pruned: a quiet move that cannot check goes without being made.
    if (prunable && quiet && !may_give_check(m)) continue;
    if (!enter(s, m, p, safety)) continue;
    const bool gives_check = in_check();
    if (prunable && !gives_check) {
      leave(m);
      continue;
    }
    ++legal;
    if (root && s.hooks.root_move) s.hooks.root_move(s.root_depth, m, legal);
    // A check is searched a ply deeper, within twice the iteration's depth.
    const bool singular = singular_extension && same_move(m, table_move);
    const int extension = singular || (gives_check && p < 2 * s.root_depth) ? 1 : 0;
    const int new_depth = depth - 1 + extension;
    int v = -INFINITE_SCORE;
    if (depth >= LMR_MIN_DEPTH && legal > 1 + (pv_node ? 1 : 0) && (quiet || is_bad_capture(m))) {
      int r = reduction(depth, legal);
      r += (cut_node ? 1 : 0) + (improving ? 0 : 1);
      r -= (pv_node ? 1 : 0) + (gives_check ? 1 : 0) + (is_killer_or_counter(m) ? 1 : 0);
      if (quiet) r -= history / LMR_HISTORY_DIVISOR;
      const int reduced = max_of(1, min_of(new_depth, new_depth - r));
      v = -search_node(s, -alpha - 1, -alpha, reduced, true);
      if (v > alpha && reduced < new_depth) v = -search_node(s, -alpha - 1, -alpha, new_depth, !cut_node);
    } else if (!pv_node || legal > 1) {
      v = -search_node(s, -alpha - 1, -alpha, new_depth, !cut_node);
    }
    if (pv_node && (legal == 1 || (v > alpha && (root || v < beta)))) v = -search_node(s, -beta, -alpha, new_depth, false);
    leave(m);
    if (s.stopped) return 0;

    if (v > best) {
      best = v;
      if (v > alpha) {
        best_move = m;
        if (pv_node) update_pv(s, p, m);
        if (root && legal > 1 && s.hooks.report) s.hooks.report(s, s.root_depth, REPORT_NEW_BEST, v);
        if (v >= beta) break;
        alpha = v;
      }
    }
    if (quiet && quiet_count < int(sizeof f.quiets_tried / sizeof f.quiets_tried[0])) f.quiets_tried[quiet_count++] = m;
  }

  // Nothing is pruned before a move has been searched: no move searched is no legal move, unless
  // the one left out was the only one.
  if (legal == 0) return excluding ? alpha : checked ? p - MATE_SCORE : DRAW_SCORE;
  if (best >= beta) record_cutoff(s, p, best_move, depth, f.quiets_tried, quiet_count);
  if (excluding) return best;
  const uint8_t bound = best >= beta ? BOUND_LOWER : pv_node && best_move.move ? BOUND_EXACT : BOUND_UPPER;
  table_store(*s.table, key, p, &best_move, best, f.static_eval, depth, bound);
  return best;
}

int static_evaluation(Search& s) {
  ++s.counters.evals;
  return evaluate(s.eval_cache);
}

}  // namespace modern
