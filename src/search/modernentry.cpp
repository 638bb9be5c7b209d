// The way into the Modern search from iterate: the clock and limits translated into its own,
// the front end's input polled through the shell's hook, and its results put where the shell
// and the thinking lines read them. The two searches share the main table's memory.
#include <cstring>

#include "eval/eval.h"
#include "frame/frame.h"
#include "modern/modern.h"
#include "search/search.h"

namespace search {

namespace {

static_assert(modern::MATE_SCORE == MATE_SCORE, "both searches count mates alike");
static_assert(modern::REPORT_NEW_BEST == LINE_NEW_BEST && modern::REPORT_ITERATION == LINE_ITERATION &&
                  modern::REPORT_FAIL_HIGH == LINE_FAIL_HIGH && modern::REPORT_FAIL_LOW == LINE_FAIL_LOW &&
                  modern::REPORT_FINAL == LINE_FINAL,
              "the reports are the thinking-line kinds");

// Memory within the table's size plus 16 MB: Modern's own state is the plus.
static_assert(sizeof(modern::Search) < (size_t(16) << 20), "Modern's state fits the room beside the table");

// Under a time control the soft limit is SOFT_PERCENT of the budget (Modern stops early when its
// move is stable, so it may aim higher) and the hard limit HARD_FACTOR budgets, never more than
// 1/CLOCK_SHARE of the clock left (nor past a deadline the budget policy set lower).
constexpr int64_t SOFT_PERCENT = 150;
constexpr int64_t HARD_FACTOR = 5;
constexpr int64_t CLOCK_SHARE = 4;
constexpr int64_t NO_LIMIT_MS = int64_t(1) << 50;  // beyond any search

modern::Search the_search;      // the one Modern search thread's state
modern::Table the_table;        // its view of the main table's memory
void* lent_room = nullptr;      // the memory the view was made of
size_t lent_bytes = 0;

DepthStats* depth_record = nullptr;  // the test run's record of the running search, or nullptr


// The Modern table takes the main table's memory; a new or resized table is a new view.
void lend_table() {
  void* room = frame::flag(frame::FLAG_TRANSREF) ? static_cast<void*>(ttable) : nullptr;
  const size_t bytes = room ? (size_t(sizemask) + 1) * sizeof(tt_entry) : 0;
  if (room == lent_room && bytes == lent_bytes) return;
  modern::table_attach(the_table, room, bytes);
  lent_room = room;
  lent_bytes = bytes;
}

// The clock's budget as soft and hard limits from `start_ms`.
void timed_limits(modern::Limits& l, int64_t start_ms) {
  const TimeSettings& t = time_settings;
  const Limits& clock = limits;
  l.timed = true;
  l.start_ms = start_ms;
  // The deadline the budget policy set: the whole of a fixed time per move.
  const int64_t deadline = int64_t(uint32_t(t.deadline)) * MS_PER_CS - start_ms;
  // A fixed time per move is the time to think: no soft stop before it.
  if (clock.clock_mode == 0) {
    l.hard_ms = deadline > 0 ? deadline : 0;
    l.soft_ms = NO_LIMIT_MS;
    return;
  }
  const int64_t budget = int64_t(t.allocated) * MS_PER_CS;
  int64_t hard = budget * HARD_FACTOR;
  const int64_t clock_part = int64_t(clock.own_clock) * MS_PER_CS / CLOCK_SHARE;
  if (hard > clock_part) hard = clock_part;
  // The policy's deadline fell short of the budget: it is the clock's own cap.
  if (deadline < budget && hard > deadline) hard = deadline;
  if (hard < 0) hard = 0;
  l.hard_ms = hard;
  const int64_t soft = budget * SOFT_PERCENT / 100;
  l.soft_ms = soft < hard ? soft : hard;
}

// The counters the shell reads while the search runs (the analysis status line).
void publish_counts(const modern::Search& s) {
  search_stats.search_nodes = s.counters.nodes;
  search_stats.quies_nodes = s.counters.qnodes;
  search_stats.moves_looked_at = unsigned(s.counters.nodes + s.counters.qnodes);
  eval::eval_stats.eval_count = s.counters.evals;
  depths_completed = s.depths_completed;
}

// `line` of `length` moves into pv row 0, with Modern's counters.
void publish_line(const modern::Search& s, const move_entry* line, int length) {
  const int most = length < PV_ROWS - 1 ? length : PV_ROWS - 1;
  for (int i = 0; i < most; ++i) pv[0][i] = line[i];
  pv[0][most] = move_entry{};
  if (s.best.move) root_move_found = true;
  publish_counts(s);
  style_report.seldepth = s.counters.seldepth;
  style_report.hashfull = modern::table_fullness(the_table);
}

// The result as it stands: the line of the last completed depth (or of the move settled on).
void publish(const modern::Search& s) { publish_line(s, s.root_pv, s.root_pv_length); }

bool poll(modern::Limits& modern_limits) {
  publish_counts(the_search);
  const int before = frame::search_state;
  input_hook();
  // The opponent played the expected move: the search goes on under the engine's clock.
  if (before == frame::STATE_PONDERING && frame::search_state == frame::STATE_THINKING) {
    ponder_hit_budget();
    timed_limits(modern_limits, modern::now_ms());
  }
  return frame::stop_search;
}

void report(const modern::Search& s, int depth, int kind, int score) {
  // The searches behind one line of several show nothing until the iteration's lines are found.
  if (s.root.quiet) return;
  // A new best move shows the root's line now being searched, not the last depth's.
  if (kind == LINE_NEW_BEST)
    publish_line(s, s.frames[0].pv, s.frames[0].pv_length);
  else
    publish(s);
  if (kind == LINE_ITERATION && depth_record && s.root.shown_line <= 1) record_depth(*depth_record, depth);  // a depth past the record's room goes unrecorded
  root_selection.shown_line = s.root.shown_line;
  print_thinking(stdout, depth, kind, score, search_seconds());
  root_selection.shown_line = 0;
}

// The analysis status reads the root's move from the move stack: Modern keeps its moves in its
// own records, so the move goes into the stack's last entry, which no list reaches.
constexpr int ROOT_MOVE_INDEX = board::MOVE_STACK_SIZE - 1;
void root_move(int depth, const move_entry& move, int number) {
  board::move_stack[ROOT_MOVE_INDEX] = move;
  root_move_begins(depth, move, number, ROOT_MOVE_INDEX);
}


bool next_depth(int depth) { return !iteration_hook || iteration_hook(depth); }

// The search that plays was `before`: when another plays now, the memory held the other's entries.
void changed_search(int before) {
  if (playing_style() == before) return;
  if (ttable) std::memset(static_cast<void*>(ttable), 0, (size_t(sizemask) + 1) * sizeof(tt_entry));
  lent_room = nullptr;
  lent_bytes = 0;
  modern::clear_ordering(the_search);
}

// The root's moves and lines as the front end set them: the moves the restriction lets through
// (none listed when it does not apply), and the lines asked for, or those a `weakened` search
// chooses among.
void choose_root(modern::RootChoice& r, bool weakened) {
  prepare_root_selection();
  r.lines = root_selection.searching_lines;
  if (weakened && r.lines < strength_lines(strength.elo)) r.lines = strength_lines(strength.elo);
  r.allowed = 0;
  if (!root_selection.filtering) return;
  using namespace board;
  const int end = gen_moves(turn, 0);
  for (int i = 0; i < end; ++i) {
    move_entry& m = move_stack[i];
    if (!root_move_searched(m)) continue;
    if (make_move(m, ply) && r.allowed < modern::MAX_MOVES) {
      r.allowed_moves[r.allowed] = move_entry{};
      r.allowed_moves[r.allowed].move = m.move;
      r.allowed_moves[r.allowed].promotion = m.promotion;
      ++r.allowed;
    }
    Undo_move(m, ply);
  }
  clear_moves(0, end);
}

// A limited strength plays one of the lines of its last iteration, by chance a lesser one.
void play_at_strength(modern::Search& s) {
  const modern::RootChoice& r = s.root;
  if (r.found < 2) return;
  int scores[modern::MAX_LINES];
  for (int k = 0; k < r.found; ++k) scores[k] = r.line[k].score;
  const modern::RootLine& line = r.line[strength_pick(scores, r.found, strength.elo)];
  const int most = line.length < PV_ROWS - 1 ? line.length : PV_ROWS - 1;
  for (int i = 0; i < most; ++i) pv[0][i] = line.pv[i];
  pv[0][most] = move_entry{};
}

}  // namespace

Strength strength = {false, DEFAULT_ELO};

int playing_style() { return strength.limited ? frame::STYLE_MODERN : frame::settings.style; }

void set_style(int style) {
  const int before = playing_style();
  frame::settings.style = style;
  changed_search(before);
}

void set_strength(bool limited, int elo) {
  const int before = playing_style();
  strength.limited = limited;
  strength.elo = elo < MIN_ELO ? MIN_ELO : elo > MAX_ELO ? MAX_ELO : elo;
  changed_search(before);
}

int run_modern(int max_depth, int mode, DepthStats* depth_stats) {
  iterate_completed = false;
  iterate_reason = 0;
  depths_completed = 0;
  root_move_found = false;
  search_settled = false;
  frame::set_search_state(mode);
  frame::clear_stop();
  set_time_budget();
  if (max_depth <= 0) {
    iterate_completed = true;
    return 0;
  }
  lend_table();
  modern::Search& s = the_search;
  s.table = &the_table;
  s.hooks = {poll, report, root_move, next_depth};
  depth_record = depth_stats;

  // A limited strength spends its level's nodes, fewer when asked for fewer. Analysis keeps
  // its full strength: it is asked for the truth of the position.
  const bool weakened = strength.limited && mode != frame::STATE_ANALYSING;
  choose_root(s.root, weakened);
  modern::Limits own{};
  own.max_depth = max_depth;
  own.nodes = limits.nodes;
  const int64_t budget = weakened ? strength_nodes(strength.elo) : 0;
  if (budget && (own.nodes == 0 || own.nodes > budget)) own.nodes = budget;
  own.settle = frame::settings.test_mode == frame::TEST_NONE &&
               (mode == frame::STATE_THINKING || mode == frame::STATE_PONDERING);
  own.start_ms = modern::now_ms();
  own.soft_ms = own.hard_ms = NO_LIMIT_MS;
  if (mode == frame::STATE_THINKING) timed_limits(own, int64_t(uint32_t(time_settings.start_time)) * MS_PER_CS);

  const int score = modern::iterate(s, own);
  publish(s);
  if (weakened) play_at_strength(s);
  depth_record = nullptr;
  search_settled = own.settle && s.settled;
  if (!s.stopped) {
    iterate_completed = true;
    iterate_reason = score > MATE_FOUND ? MATE_SCORE : score < -MATE_FOUND ? -MATE_SCORE : 0;
  }
  style_report = {0, -1};
  return score;
}

}  // namespace search
