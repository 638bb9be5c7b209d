// The root moves of the Modern search: the front end's list of the only moves to play, and a
// multi-line search that gives each iteration once per line, each time without the first moves
// of the lines found before it.
#include "modern/searchnode.h"

namespace modern {

namespace {

constexpr int LINE_WINDOW_DEPTH = 4;  // from this iteration on a line is searched in a window around its last score
constexpr int LINE_WINDOW = 25;       // the window's half width at first; it doubles each failure

inline int max_of(int a, int b) { return a > b ? a : b; }
inline int min_of(int a, int b) { return a < b ? a : b; }

bool in_list(const move_entry* list, int count, const move_entry& m) {
  for (int i = 0; i < count; ++i)
    if (board::same_move(list[i], m)) return true;
  return false;
}

// The root moves the search may play: the list's, or every legal one.
int searchable(const Search& s) { return s.root.allowed > 0 ? s.root.allowed : s.root_legal_moves; }

// One line: the root searched in a window around the line's last score until it lands inside.
int search_line(Search& s, int depth, int last, bool windowed) {
  int delta = LINE_WINDOW;
  int alpha = windowed ? max_of(last - delta, -INFINITE_SCORE) : -INFINITE_SCORE;
  int beta = windowed ? min_of(last + delta, INFINITE_SCORE) : INFINITE_SCORE;
  for (;;) {
    const int v = search_node(s, alpha, beta, depth, false);
    if (s.stopped) return v;
    if (v <= alpha && alpha > -INFINITE_SCORE) {
      alpha = max_of(v - delta, -INFINITE_SCORE);
    } else if (v >= beta && beta < INFINITE_SCORE) {
      beta = min_of(v + delta, INFINITE_SCORE);
    } else {
      return v;
    }
    delta *= 2;
  }
}

void copy_line(RootLine& to, const PlyFrame& root, int score) {
  to.score = score;
  to.length = root.pv_length;
  for (int i = 0; i < root.pv_length; ++i) to.pv[i] = root.pv[i];
  to.pv[root.pv_length] = move_entry{};
}

// The line becomes the search's result, as the ordinary search adopts its root's line.
void adopt(Search& s, const RootLine& line) {
  s.root_pv_length = line.length;
  for (int i = 0; i <= line.length; ++i) s.root_pv[i] = line.pv[i];
  s.best = line.pv[0];
  s.ponder = line.length > 1 ? line.pv[1] : move_entry{};
  s.best_score = line.score;
}

}  // namespace

bool root_move_allowed(const Search& s, const move_entry& m) {
  const RootChoice& r = s.root;
  if (in_list(r.skipped_moves, r.skipped, m)) return false;
  return r.allowed == 0 || in_list(r.allowed_moves, r.allowed, m);
}

void seed_root_choice(Search& s) {
  RootChoice& r = s.root;
  r.found = r.skipped = r.shown_line = 0;
  r.quiet = false;
  if (r.allowed == 0 || s.root_legal_moves == 0) return;
  // The list holds legal moves only: the first stands in until a search finds a better one,
  // unless the table's pick is among them.
  if (!in_list(r.allowed_moves, r.allowed, s.best)) {
    s.best = r.allowed_moves[0];
    s.root_pv[0] = s.best;
    s.root_pv[1] = move_entry{};
    s.root_pv_length = 1;
  }
  s.root_legal_moves = r.allowed;
}

int search_lines(Search& s, int depth, int& changes) {
  RootChoice& r = s.root;
  const int count = min_of(min_of(r.lines, MAX_LINES), searchable(s));
  int found = 0;
  r.quiet = true;
  for (int k = 0; k < count; ++k) {
    r.skipped = k;
    const bool windowed = depth >= LINE_WINDOW_DEPTH && k < r.found && !is_mate(r.line[k].score);
    const int v = search_line(s, depth, k < r.found ? r.line[k].score : 0, windowed);
    if (s.stopped || s.frames[0].pv_length == 0) break;
    copy_line(r.pending[found], s.frames[0], v);
    r.skipped_moves[found] = s.frames[0].pv[0];
    ++found;
  }
  r.skipped = 0;
  r.quiet = false;
  if (s.stopped || found == 0) {
    // The last completed iteration's lines stand, and its best line with them.
    if (r.found > 0) adopt(s, r.line[0]);
    return s.best_score;
  }
  // Best first: a later line can come out better than one before it.
  for (int i = 1; i < found; ++i)
    for (int j = i; j > 0 && r.pending[j].score > r.pending[j - 1].score; --j) {
      const RootLine t = r.pending[j];
      r.pending[j] = r.pending[j - 1];
      r.pending[j - 1] = t;
    }
  for (int i = 0; i < found; ++i) r.line[i] = r.pending[i];
  r.found = found;
  if (!board::same_move(r.line[0].pv[0], s.best)) ++changes;
  adopt(s, r.line[0]);
  return r.line[0].score;
}

void report_iteration(Search& s, int depth, int score) {
  if (!s.hooks.report) return;
  RootChoice& r = s.root;
  if (r.lines <= 1 || r.found == 0) {
    s.hooks.report(s, depth, REPORT_ITERATION, score);
    return;
  }
  for (int k = 0; k < r.found; ++k) {
    adopt(s, r.line[k]);
    r.shown_line = k + 1;
    s.hooks.report(s, depth, REPORT_ITERATION, r.line[k].score);
  }
  r.shown_line = 0;
  adopt(s, r.line[0]);
}

}  // namespace modern
