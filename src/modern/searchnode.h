// Inside the Modern search: what its files share and nothing outside uses.
#pragma once

#include "modern/modern.h"

namespace modern {

// The full-width node (ply: board::ply) and the quiescence search.
int search_node(Search& s, int alpha, int beta, int depth, bool cut_node);
int quiescence(Search& s, int alpha, int beta);

// Generates the moves of the side to move into `out` (captures and promotions only, or all) and
// scores them for ordering; returns their number.
int generate_scored(Search& s, int ply, move_entry* out, const move_entry& table_move, bool captures_only);
// Brings the best-scored move of [i, end) to i.
void pick_best(move_entry* moves, int i, int end);
// Sorts [first, end) by score, best first (once a node has gone past its first few moves).
void sort_moves(move_entry* moves, int first, int end);
// The move to try at index i of a node's list: the first few are picked one at a time (most
// nodes cut off early), then the rest is sorted once.
constexpr int PICKED_MOVES = 3;
inline void next_move(move_entry* moves, int i, int end) {
  if (i < PICKED_MOVES)
    pick_best(moves, i, end);
  else if (i == PICKED_MOVES)
    sort_moves(moves, i, end);
}
// A quiet move caused a cut-off at `ply`: killers, counter move and history learn it.
void record_cutoff(Search& s, int ply, const move_entry& best, int depth, const move_entry* quiets, int quiet_count);
inline bool is_quiet(const move_entry& m) { return (m.captured | m.promotion) == 0; }
// Ordering scores: the table move, winning captures and queen promotions, killers and the counter
// move (first killer +2, second +1, counter +0), quiet moves by history, losing captures.
constexpr int32_t TABLE_MOVE_SCORE = 30000000;
constexpr int32_t GOOD_CAPTURE_SCORE = 20000000;
constexpr int32_t KILLER_SCORE = 10000000;
constexpr int32_t BAD_CAPTURE_SCORE = -20000000;
// By the ordering score a move was given: a killer or the counter move; a losing capture.
inline bool is_killer_or_counter(const move_entry& m) { return m.score >= KILLER_SCORE && m.score < GOOD_CAPTURE_SCORE; }
inline bool is_bad_capture(const move_entry& m) { return m.score < BAD_CAPTURE_SCORE / 2; }
// The continuation-history rows of the two moves before a node, found once for all its moves.
struct HistoryRows {
  const int16_t* one;  // after the last move; nullptr after a null move or at the root
  const int16_t* two;  // after the move before it
};
HistoryRows history_rows(const Search& s, int ply);
// The history of a quiet move of the side to move, with its continuation histories.
int quiet_history(const Search& s, const HistoryRows& rows, const move_entry& m);
// Starts fetching the bucket of a position about to be searched.
void table_prefetch(const Table& t, Key key);

// The static evaluation of the position for the side to move.
int static_evaluation(Search& s);

// Whether the root searches `m` now: the front end's list and the lines already found.
bool root_move_allowed(const Search& s, const move_entry& m);
inline bool root_searches(const Search& s, const move_entry& m) {
  return (s.root.allowed | s.root.skipped) == 0 || root_move_allowed(s, m);
}
// The root's seed (iterate's first move and the count of its moves) within the front end's list.
void seed_root_choice(Search& s);
// One iteration of a multi-line search: a search per line, each without the first moves of the
// lines before; the lines best first in s.root.line and the best adopted. Its score; stopped, the
// last iteration's result stands.
int search_lines(Search& s, int depth, int& changes);
// The thinking lines of a completed iteration: each line of a multi-line search, or the one.
void report_iteration(Search& s, int depth, int score);

// Asks the hooks and the clock whether to go on; sets s.stopped when not.
void poll(Search& s);

// plies_from_null of a line without a null move.
constexpr int NO_NULL = 1 << 20;

// The move `m` is made from ply p: the line goes one ply down.
inline bool enter(Search& s, move_entry& m, int p, const board::KingSafety& safety) {
  const int type = board::code_at(board::move_from(m.move)) & board::CODE_TYPE;
  if (!board::make_move(m, p, safety)) {
    board::Undo_move(m, p);
    return false;
  }
  table_prefetch(*s.table, board::ply_states[p + 1].hash_key);
  s.frames[p].current = m;
  s.frames[p].moved_type = type;
  s.frames[p + 1].plies_from_null = s.frames[p].plies_from_null + 1;
  ++board::ply;
  board::turn = board::other_colour(board::turn);
  return true;
}

// The move `m` is taken back: the line goes one ply up.
inline void leave(move_entry& m) {
  --board::ply;
  board::turn = board::other_colour(board::turn);
  board::Undo_move(m, board::ply);
}

// The line from ply p is `m` followed by the child's line.
inline void update_pv(Search& s, int p, const move_entry& m) {
  PlyFrame& f = s.frames[p];
  const PlyFrame& child = s.frames[p + 1];
  f.pv[0] = m;
  for (int i = 0; i < child.pv_length; ++i) f.pv[i + 1] = child.pv[i];
  f.pv_length = child.pv_length + 1;
}

// A node is entered: the hooks are asked when due, the selective depth follows the line.
inline void count_node(Search& s) {
  if (s.counters.nodes + s.counters.qnodes >= s.counters.next_poll) poll(s);
  if (board::ply > s.counters.seldepth) s.counters.seldepth = board::ply;
}

// Whether a table result settles the node's bounds.
inline bool table_cuts(const Probe& probe, int alpha, int beta) {
  return probe.bound == BOUND_EXACT || (probe.bound == BOUND_LOWER && probe.score >= beta) ||
         (probe.bound == BOUND_UPPER && probe.score <= alpha);
}

}  // namespace modern
