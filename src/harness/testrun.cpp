// EPD test suites: reading the test file, the solve run with its judging and statistics,
// and the exchange, generation, make, full-tree and evaluation test modes.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "modern/evaluate.h"
#include "frame/frame.h"
#include "harness/harness.h"
#include "search/search.h"

namespace harness {

uint32_t total_plies = 0;     // iterations completed over the run, as iterate reports them
uint32_t total_knodes = 0;    // nodes searched over the run, in thousands
uint64_t total_nodes = 0;     // nodes searched over the run: a signature of the search
uint32_t total_positions = 0; // positions or counted items of the last suite run
uint32_t unusable_lines = 0;  // lines of the last suite run that held no position the engine can use

namespace {

constexpr int MAX_POSITIONS = 3000;
constexpr int LINE_MAX = 510;
constexpr int MIN_LINE = 10;
constexpr int MOVEGEN_ROUNDS = 200000;
constexpr int MAKE_ROUNDS = 50000;

// What a solve run keeps per position and per depth; allocated zeroed for one run.
struct SuiteRecord {
  uint8_t failed[MAX_POSITIONS];
  int solve_times[MAX_POSITIONS];  // seconds until the answer stood, -1 for a wrong one
  int ply_avg_nodes[search::STATS_DEPTHS];  // mean evaluation count at the end of each depth
  int ply_counts[search::STATS_DEPTHS];
};

uint64_t full_tree_leaves = 0;  // leaves of the running full-tree count

double rate(double amount, double seconds) { return seconds > 0 ? amount / seconds : 0.0; }

// Reads one line of at most LINE_MAX characters without its line end; the rest of a longer
// line is dropped, so that its tail is never taken for a position of its own.
bool read_line(FILE* file, char* line, long line_number) {
  if (!std::fgets(line, LINE_MAX + 1, file)) return false;
  size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') {
    line[--length] = '\0';
  } else if (!std::feof(file)) {
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {}
    frame::log_printf("init: line %ld is longer than %d characters, the rest is ignored.\n", line_number, LINE_MAX);
  }
  if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
  return true;
}

// Drops the decorations a move word of an EPD operand may carry but the move reader does not need.
void strip_decorations(const char* word, char* out, size_t size) {
  size_t n = 0;
  for (const char* c = word; *c && n + 1 < size; ++c)
    if (!std::strchr("x+#=", *c)) out[n++] = *c;
  out[n] = '\0';
}

// True when one of the operand's move words reads as the engine's move.
bool operand_names(const char* operand, const board::move_entry& engine_move) {
  char words[sizeof board::epd_bm];
  std::snprintf(words, sizeof words, "%s", operand);
  char* save = nullptr;
  for (char* word = strtok_r(words, " ", &save); word; word = strtok_r(nullptr, " ", &save)) {
    char bare[sizeof words];
    strip_decorations(word, bare, sizeof bare);
    board::move_entry read{};
    if (!board::parse_san_move(bare, read)) {
      frame::err_printf("Could not parse solution:\n%s\n%s\n", operand, word);
      continue;
    }
    if (read.move == engine_move.move && read.captured == engine_move.captured &&
        read.promotion == engine_move.promotion)
      return true;
  }
  return false;
}

bool is_none(const char* operand) { return std::strncmp(operand, "none", 4) == 0; }

bool judge(const board::move_entry& engine_move) {
  if (!is_none(board::epd_bm)) return operand_names(board::epd_bm, engine_move);
  if (is_none(board::epd_am)) return false;
  return !operand_names(board::epd_am, engine_move);
}

// The figures of one solved position: the per-depth means and the time the answer stood.
void record_position(SuiteRecord& r, long n, bool correct, const search::DepthStats& depth_stats,
                     uint32_t engine_move) {
  int last = 0;
  for (int i = search::STATS_DEPTHS - 1; i >= 0; --i) {
    if (depth_stats.move[i]) {
      last = i;
      break;
    }
  }
  for (int i = last; i >= 0; --i) {
    const int evals = depth_stats.evals[i];
    if (evals == 0) std::printf("strange, ply completed w/o nodes\n");
    const int c = ++r.ply_counts[i];
    r.ply_avg_nodes[i] = int((int64_t(r.ply_avg_nodes[i]) * (c - 1) + evals) / c);
  }
  if (!correct) {
    r.failed[n] = 1;
    r.solve_times[n] = -1;
  } else if (uint32_t(depth_stats.move[last]) != engine_move) {
    r.solve_times[n] = search::time_settings.allocated / 100;
  } else {
    int k = last;
    while (k > 0 && uint32_t(depth_stats.move[k - 1]) == engine_move) --k;
    r.solve_times[n] = depth_stats.seconds[k];
  }
}

// A line that is no position the engine can play is reported (number and reason) and passed
// over; a solve run counts it as not solved. False for such a line.
bool usable_position(const char* line, long line_number) {
  char why[96];
  if (board::check_position_text(line, why, sizeof why)) return true;
  ++unusable_lines;
  frame::err_printf("init: line %ld is not a position (%s): skipped.", line_number, why);
  return false;
}

// A position that could not be set up: not solved.
void record_unusable(SuiteRecord& r, long n) {
  std::printf("Wrong (%ld)\n", n + 1);
  if (n >= MAX_POSITIONS) return;
  r.failed[n] = 1;
  r.solve_times[n] = -1;
}

// Search one position and score the answer; returns whether it was correct.
bool solve_position(SuiteRecord& r, long n, int depth) {
  if (n >= MAX_POSITIONS) frame::log_printf("WARNING: Maximum test suite size (%d) exceeded.\n", MAX_POSITIONS);
  search::DepthStats depth_stats{};
  search::Limits limits = search::limits;
  limits.started_ms = search::clock_ms();
  if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
  std::printf("pos: %s \tSolution: %s Avoid: %s\n", board::epd_id, board::epd_bm, board::epd_am);
  limits.depth = depth;
  search::run_search(limits, frame::STATE_THINKING, &depth_stats);
  total_plies += uint32_t(depth_stats.depths);
  frame::set_search_state(frame::STATE_IDLE);
  search::print_search_stats(
      search::elapsed_seconds(search::clock_cs(), uint32_t(search::time_settings.start_time)));
  const search::SearchStats& s = search::search_stats;
  total_knodes += uint32_t((int64_t(s.search_nodes) + s.quies_nodes) / 1000);
  total_nodes += uint64_t(s.search_nodes) + uint64_t(s.quies_nodes);

  const board::move_entry engine_move = search::pv[0][0];
  const bool correct = judge(engine_move);
  std::printf(correct ? "Correct (%ld)\n" : "Wrong (%ld)\n", n + 1);
  if (n < MAX_POSITIONS) record_position(r, n, correct, depth_stats, engine_move.move);
  return correct;
}

long movegen_test() {
  const uint32_t start = search::clock_cs();
  int moves = 0;
  for (int i = 0; i < MOVEGEN_ROUNDS; ++i) moves = board::gen_moves(board::turn, 0);
  const double s = search::elapsed_seconds(search::clock_cs(), start);
  board::clear_moves(0, moves);
  const unsigned long total = (unsigned long)moves * MOVEGEN_ROUNDS;
  std::printf("%lu gen_moves (%lu moves) in %10.3fs \n[%.2f Million moves/s]\n", (unsigned long)MOVEGEN_ROUNDS,
              total, s, rate(MOVEGEN_ROUNDS, s) * moves / 1000000);
  return long(total);
}

long make_test() {
  const uint32_t start = search::clock_cs();
  int moves = 0;
  for (int i = 0; i < MAKE_ROUNDS; ++i) {
    moves = board::gen_moves(board::turn, 0);
    for (int j = 0; j < moves; ++j) {
      board::make_move(board::move_stack[j], 0);
      board::Undo_move(board::move_stack[j], 0);
    }
  }
  const double s = search::elapsed_seconds(search::clock_cs(), start);
  board::clear_moves(0, moves);
  const unsigned long total = (unsigned long)moves * MAKE_ROUNDS;
  std::printf("iterate: %lu: total %lu moves generated, done and undone\nin %10.3fs [%.1f million moves/s]\n",
              (unsigned long)MAKE_ROUNDS, total, s, rate(MAKE_ROUNDS, s) * moves / 1000000);
  return long(total);
}

long full_tree_test() {
  std::printf("fixed full tree search to depth %d\n", frame::settings.max_depth);
  full_tree_leaves = 0;
  full_tree_count(frame::settings.max_depth, 0);
  std::printf("%llu leaf nodes visited.\n", (unsigned long long)full_tree_leaves);
  return long(full_tree_leaves);
}

void eval_test() {
  if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
  if (frame::settings.style == frame::STYLE_MODERN) {
    std::printf("total score: %.2f\n\n", modern::print_eval_trace() / 100.0);
    return;
  }
  search::set_game_phase();
  eval::trace = true;
  const int score = eval::evaluate(-search::INFINITE_SCORE, search::INFINITE_SCORE);
  eval::trace = false;
  std::printf("total score: %.2f\n\n", score / 100.0);
}

void print_run_header() {
  // Whole seconds as ever; a time with tenths (--time 0.1) shows them.
  const int tenths = search::limits.move_time;
  if (tenths % 10 == 0)
    std::printf("Thinking time per move: %d seconds.\n", tenths / 10);
  else
    std::printf("Thinking time per move: %.1f seconds.\n", tenths / 10.0);
  if (frame::flag(frame::FLAG_TRANSREF)) {
    const int e = frame::settings.hash_exponent < 63 ? frame::settings.hash_exponent : 63;
    const unsigned long long entries = 1ULL << e;
    std::printf("Main hash table size: %llu MBytes (%llu entries).\n", ((entries / 1024) * 20) / 1024, entries);
  } else {
    std::printf("Main hash table OFF.\n");
  }
  std::printf("Null moves %s.\n", frame::flag(frame::FLAG_NULLMOVE) ? "ON" : "OFF");
}

void print_final_report(const SuiteRecord& r, long n, double t) {
  std::printf("%llu nodes searched in all.\n", (unsigned long long)total_nodes);
  if (t > 0.01 && total_positions != 0)
    std::printf("%luK total nodes, plies: %lu (avg: %.2f ), time: %.2fs, [ %.2f Knps]\n",
                (unsigned long)total_knodes, (unsigned long)total_plies, double(total_plies) / total_positions, t,
                total_knodes / t);
  const long recorded = n < MAX_POSITIONS ? n : MAX_POSITIONS;
  std::printf("Failure list:\n");
  int listed = 0;
  for (long p = 0; p < recorded; ++p)
    if (r.failed[p]) std::printf("%d%c", int(p + 1), ++listed % 8 == 0 ? '\n' : '\t');

  std::printf("\n\n       ");
  for (int i = 0; i < 10; ++i) std::printf("%*d", 4, i);
  std::printf("\n       ----------------------------------------");
  for (long p = 0; p < recorded; ++p) {
    if (p % 10 == 0) std::printf("\n%*d | ", 4, int(p / 10));
    if (r.solve_times[p] == -1)
      std::printf("%*c", 4, '-');
    else
      std::printf("%*d", 4, r.solve_times[p]);
  }
  std::printf("\n");
  for (int i = 0; i < search::STATS_DEPTHS && (r.ply_counts[i] || r.ply_avg_nodes[i]); ++i)
    std::printf("ply %2d: avg. nodes:%8d (%4d)\n", i + 1, r.ply_avg_nodes[i], r.ply_counts[i]);
}

}  // namespace

void clear_test_totals() {
  total_plies = 0;
  total_knodes = 0;
  total_nodes = 0;
  total_positions = 0;
}

int run_tests() {
  if (frame::settings.test_mode == frame::TEST_BENCH) {
    run_benchmark();
    return 0;
  }
  if (frame::settings.test_file[0] == '\0')
    frame::fatal_printf("\nYou need to specify a test file or use \"bench\". Exiting.\n");
  const double t = run_test_suite();
  std::printf("Total test duration: %.2fs\n", t);
  if (unusable_lines == 0) return 0;
  std::printf("Unusable lines: %lu.\n", (unsigned long)unusable_lines);
  return EXIT_UNUSABLE_LINES;
}

double run_test_suite() {
  const frame::Settings& settings = frame::settings;
  if (settings.test_file[0] == '\0') return 0.0;
  auto* record = static_cast<SuiteRecord*>(std::calloc(1, sizeof(SuiteRecord)));
  if (!record) frame::fatal_printf_sys("calloc");
  const int mode = settings.test_mode;
  int depth = settings.max_depth;
  const bool solving = mode < frame::TEST_SEE || mode > frame::TEST_EVAL;
  if (solving && depth > search::STATS_DEPTHS) {
    frame::log_printf("run_test_suite: search depth %d lowered to %d, the depth statistics hold %d depths.\n",
                      depth, search::STATS_DEPTHS, search::STATS_DEPTHS);
    depth = search::STATS_DEPTHS;
  }
  // The budget of the first position is not set up yet; the header reports the one it will get.
  search::time_defaults();
  print_run_header();

  const uint32_t start = search::clock_cs();
  FILE* file = std::fopen(settings.test_file, "r");
  if (!file) frame::fatal_printf_sys("fopen %s failed", settings.test_file);
  // A directory opens, but reading it fails at once: an error, not a suite without positions.
  struct stat st;
  if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    frame::fatal_printf_sys("fopen %s failed", settings.test_file);
  }
  clear_test_totals();
  unusable_lines = 0;
  long n = 0;
  int correct = 0;
  char line[LINE_MAX + 1];
  for (long line_number = 1; read_line(file, line, line_number); ++line_number) {
    const int length = int(std::strlen(line));
    if (length < MIN_LINE) {
      frame::log_printf_nl("init:validate_epd_buf:skipped buffer with length %d.", length);
      continue;
    }
    if (line[0] == '#') continue;
    if (!usable_position(line, line_number)) {
      if (solving) record_unusable(*record, n++);
      continue;
    }
    search::new_position(line);
    switch (mode) {
      case frame::TEST_SEE: n += see_test(); break;
      case frame::TEST_MOVEGEN: n += movegen_test(); break;
      case frame::TEST_SEARCH: n += full_tree_test(); break;
      case frame::TEST_MAKE: n += make_test(); break;
      case frame::TEST_EVAL: eval_test(); break;
      default:
        if (solve_position(*record, n, depth)) ++correct;
        ++n;
        break;
    }
  }
  if (std::ferror(file)) {
    frame::err_printf_sys("init: reading %s failed", settings.test_file);
    ++unusable_lines;
  }
  std::fclose(file);
  total_positions = uint32_t(n);
  if (mode == frame::TEST_MOVEGEN || mode == frame::TEST_SEARCH || mode == frame::TEST_MAKE)
    std::printf("total positions: %lu\n", (unsigned long)n);
  else if (mode == frame::TEST_SEE)
    std::printf("%lu total moves were non-losing captures\n", (unsigned long)n);
  else if (solving)
    std::printf("\nTotal stats:Correct %d of %ld \n", correct, n);
  const double t = search::elapsed_seconds(search::clock_cs(), start);
  if (solving) print_final_report(*record, n, t);
  std::free(record);
  return t;
}

void full_tree_count(int depth, int first) {
  using namespace board;
  if (depth <= 0) {
    ++full_tree_leaves;
    return;
  }
  // Depth-first: the first line goes down to the full depth at once, so a depth that cannot fit
  // the move stack or the per-ply states is refused before anything is overwritten.
  if (first + MAX_MOVES_PER_POSITION > MOVE_STACK_SIZE || ply + 2 > MAX_PLY_STATES)
    frame::fatal_printf("full_tree_count: depth too large, ply %d does not fit the move stack", ply);
  const int end = gen_moves(turn, first);
  const KingSafety& safety = king_safety();
  for (int i = first; i < end; ++i) {
    if (make_move(move_stack[i], ply, safety)) {
      if (depth == 1) {
        ++full_tree_leaves;  // a leaf: nothing to look at below it
      } else {
        ++ply;
        turn = board::other_colour(turn);
        full_tree_count(depth - 1, end);
        --ply;
        turn = board::other_colour(turn);
      }
    }
    Undo_move(move_stack[i], ply);
  }
  clear_moves(first, end);
}

int see_test() {
  if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
  const int end = board::gen_captures(board::turn, 0);
  int non_losing = 0;
  for (int i = 0; i < end; ++i) {
    const board::move_entry& m = board::move_stack[i];
    if (!board::is_tactical(m)) continue;
    board::print_move(stdout, m);
    const int value = board::see(board::turn, m);
    std::printf(" see score: %d\n", value);
    if (value >= 0) ++non_losing;
  }
  std::printf("Total %d moves generated\n", end);
  board::clear_moves(0, end);
  return non_losing;
}

}  // namespace harness
