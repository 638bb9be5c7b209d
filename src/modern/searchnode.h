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
// A quiet move caused a cut-off at `ply`: killers, counter move and history learn it.
void record_cutoff(Search& s, int ply, const move_entry& best, int depth, const move_entry* quiets, int quiet_count);
bool is_quiet(const move_entry& m);
// By the ordering score a move was given: a killer or the counter move; a losing capture.
bool is_killer_or_counter(const move_entry& m);
bool is_bad_capture(const move_entry& m);
// The history of a quiet move of the side to move.
int quiet_history(const Search& s, const move_entry& m);

// The static evaluation of the position for the side to move.
int static_evaluation(Search& s);

// Asks the hooks and the clock whether to go on; sets s.stopped when not.
void poll(Search& s);

}  // namespace modern
