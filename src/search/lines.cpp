// A multi-line search: each depth searched once per line, each time without the root moves of
// the lines found before it, and the lines shown best first.
#include <utility>

#include "frame/frame.h"
#include "search/search.h"

namespace search {

namespace {

struct Line {
  int score;                    // from the side to move
  move_entry moves[PV_ROWS];    // pv row 0 as the line's search left it, ended by a zero record
};

Line lines[MAX_LINES];   // the lines of the depth being searched, best first once it is done
Line last_best;          // pv row 0 and score of the last completed depth, which stand when stopped

double elapsed() { return elapsed_seconds(clock_cs(), uint32_t(time_settings.start_time)); }

void copy_row(move_entry* to, const move_entry* from) {
  int i = 0;
  for (; i < PV_ROWS - 1 && from[i].move; ++i) to[i] = from[i];
  to[i] = move_entry{};
}

// The first line: the window around the last depth's score, searched again when it fails.
int search_first(int depth, int prev) {
  const int alpha = prev - ASPIRATION;
  const int beta = prev + ASPIRATION;
  const int v = search(alpha, beta, depth, 0);
  if (frame::stop_search) return v;
  if (v <= alpha) return search(-INFINITE_SCORE, alpha, depth, 0);
  if (v >= beta) return search(beta, INFINITE_SCORE, depth, 0);
  return v;
}

// Puts pv row 0 back as the last completed depth left it.
void keep_last_depth() {
  copy_row(pv[0], last_best.moves);
}

}  // namespace

int search_lines(int depth, int prev) {
  RootSelection& r = root_selection;
  copy_row(last_best.moves, pv[0]);
  last_best.score = prev;
  const int count = r.searching_lines < r.searchable ? r.searching_lines : r.searchable;
  const bool restricted = r.filtering;
  r.chosen = 0;
  r.quiet = true;
  int found = 0;
  for (int k = 0; k < count; ++k) {
    // From the second line on the root leaves out the moves of the lines before.
    r.filtering = restricted || k > 0;
    const int v = k == 0 ? search_first(depth, prev) : search(-INFINITE_SCORE, INFINITE_SCORE, depth, 0);
    if (frame::stop_search) break;
    if (!pv[0][0].move) break;
    lines[k].score = v;
    copy_row(lines[k].moves, pv[0]);
    r.chosen_moves[k] = pv[0][0];
    r.chosen = ++found;
  }
  r.quiet = false;
  r.filtering = restricted;
  r.chosen = 0;
  if (frame::stop_search || found == 0) {
    keep_last_depth();
    return prev;
  }
  // Best first: a later line can come out better than one before it when the search is unstable.
  for (int i = 1; i < found; ++i)
    for (int j = i; j > 0 && lines[j].score > lines[j - 1].score; --j) std::swap(lines[j], lines[j - 1]);
  const double seconds = elapsed();
  for (int k = 0; k < found; ++k) {
    copy_row(pv[0], lines[k].moves);
    r.shown_line = k + 1;
    print_thinking(stdout, depth, LINE_ITERATION, lines[k].score, seconds);
  }
  r.shown_line = 0;
  copy_row(pv[0], lines[0].moves);
  return lines[0].score;
}

}  // namespace search
