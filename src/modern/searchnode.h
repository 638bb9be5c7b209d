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
// The history of a quiet move of the side to move at `ply`, with its continuation histories.
int quiet_history(const Search& s, int ply, const move_entry& m);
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

}  // namespace modern
