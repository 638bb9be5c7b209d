// Iterative deepening of the Modern search: aspiration windows around the last score, the best
// line of each completed iteration, and the time manager's decision between iterations (stop
// early when the best move has been stable, search on when it changes or the score drops).
#include <cstring>
#include <ctime>

#include "modern/searchnode.h"

namespace modern {

namespace {

constexpr int ASPIRATION_DEPTH = 4;   // from this iteration on the window is narrow
constexpr int ASPIRATION_DELTA = 15;  // its half width at first; it widens by half each failure
// The soft limit is scaled by how settled the root is: from STABLE_PERCENT of it, after
// STABLE_ITERATIONS with the same best move, up by CHANGE_PERCENT for each change of the best
// move in the last iteration and by DROP_PERCENT when the score fell by DROP_SCORE or more.
constexpr int STABLE_ITERATIONS = 4;
constexpr int STABLE_PERCENT = 60;
constexpr int CHANGE_PERCENT = 40;
constexpr int DROP_SCORE = 25;
constexpr int DROP_PERCENT = 50;
constexpr int MOST_PERCENT = 250;
// A new iteration is not begun past this share of the soft limit: it would not finish.
constexpr int START_PERCENT = 60;

inline int max_of(int a, int b) { return a > b ? a : b; }
inline int min_of(int a, int b) { return a < b ? a : b; }

// A score that says the side to move mates, or is mated, within `depth` plies.
bool mate_within(int score, int depth) {
  const int plies = score > MATE_BOUND ? MATE_SCORE - score : score < -MATE_BOUND ? MATE_SCORE + score : -1;
  return plies >= 0 && plies <= depth;
}

// The root's line of the search just run becomes the result.
void adopt_root_line(Search& s, int score) {
  const PlyFrame& root = s.frames[0];
  s.root_pv_length = root.pv_length;
  for (int i = 0; i < root.pv_length; ++i) s.root_pv[i] = root.pv[i];
  s.root_pv[root.pv_length] = move_entry{};
  s.best = root.pv[0];
  s.ponder = root.pv_length > 1 ? root.pv[1] : move_entry{};
  s.best_score = score;
}

// The root's moves: how many are legal, and one of them (the table's, else the first) as the
// result until a search finds one.
void seed_root(Search& s) {
  Probe probe;
  table_probe(*s.table, board::ply_states[0].hash_key, 0, probe);
  move_entry pick{};
  s.root_legal_moves = board::count_legal_moves(probe.hit ? probe.move.move : 0, &pick);
  s.best = pick;
  s.ponder = move_entry{};
  s.root_pv[0] = pick;
  s.root_pv[1] = move_entry{};
  s.root_pv_length = pick.move ? 1 : 0;
}

}  // namespace

int64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool past_hard_limit(const Limits& limits) { return now_ms() - limits.start_ms >= limits.hard_ms; }

int iterate(Search& s, const Limits& limits) {
  s.limits = limits;
  std::memset(&s.counters, 0, sizeof s.counters);
  s.counters.next_poll = 0;
  s.stopped = false;
  s.settled = false;
  s.depths_completed = 0;
  s.best_score = 0;
  s.null_min_ply = 0;
  s.null_side = 0;
  std::memset(s.ordering.killers, 0, sizeof s.ordering.killers);
  s.frames[0].plies_from_null = NO_NULL;
  s.frames[0].current = move_entry{};
  s.frames[0].static_eval = NO_EVAL;
  for (PlyFrame& f : s.frames) f.excluded = move_entry{};
  table_new_search(*s.table);
  seed_root(s);
  seed_root_choice(s);
  if (s.root_legal_moves == 0) {
    s.best_score = board::in_check() ? -MATE_SCORE : DRAW_SCORE;
    return s.best_score;
  }

  const int max_depth = min_of(limits.max_depth, MAX_PLY - 1);
  int score = 0;
  int stable = 0;
  for (int d = 1; d <= max_depth; ++d) {
    if (s.hooks.next_depth && !s.hooks.next_depth(d)) break;
    s.root_depth = d;
    const move_entry previous = s.best;
    int delta = ASPIRATION_DELTA;
    int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
    if (d >= ASPIRATION_DEPTH && !is_mate(score)) {
      alpha = max_of(score - delta, -INFINITE_SCORE);
      beta = min_of(score + delta, INFINITE_SCORE);
    }
    int v = 0;
    int changes = 0;
    if (s.root.lines > 1) v = search_lines(s, d, changes);
    else for (;;) {
      v = search_node(s, alpha, beta, d, false);
      // A stopped iteration still counts the move its root found better than those before it.
      if (s.frames[0].pv_length > 0 && !board::same_move(s.frames[0].pv[0], s.best)) ++changes;
      if (s.frames[0].pv_length > 0) adopt_root_line(s, s.stopped ? s.best_score : v);
      if (s.stopped) break;
      if (v <= alpha) {
        if (s.hooks.report) s.hooks.report(s, d, REPORT_FAIL_LOW, v);
        beta = (alpha + beta) / 2;
        alpha = max_of(v - delta, -INFINITE_SCORE);
      } else if (v >= beta) {
        if (s.hooks.report) s.hooks.report(s, d, REPORT_FAIL_HIGH, v);
        beta = min_of(v + delta, INFINITE_SCORE);
      } else {
        break;
      }
      delta += delta / 2;
    }
    if (s.stopped) break;
    const int last = score;
    score = v;
    s.best_score = v;
    ++s.depths_completed;
    report_iteration(s, d, v);
    // Reductions may hide a shorter mate: the depth must be twice the mate's length to settle it.
    s.settled = s.root_legal_moves == 1 || mate_within(v, d / 2);
    if (limits.settle && limits.timed && s.settled) break;

    if (limits.timed) {
      stable = board::same_move(previous, s.best) ? stable + 1 : 0;
      int percent = stable >= STABLE_ITERATIONS ? STABLE_PERCENT : 100;
      percent += CHANGE_PERCENT * changes;
      if (d > 1 && last - v >= DROP_SCORE) percent += DROP_PERCENT;
      percent = min_of(percent, MOST_PERCENT);
      const int64_t elapsed = now_ms() - s.limits.start_ms;
      const int64_t soft = s.limits.soft_ms * percent / 100;
      if (elapsed >= soft * START_PERCENT / 100) break;
    }
  }
  if (s.stopped && s.hooks.report) s.hooks.report(s, s.root_depth, REPORT_FINAL, s.best_score);
  return s.best_score;
}

}  // namespace modern
