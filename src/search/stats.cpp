// The per-search statistics block, the thinking lines and the statistics report.
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"

namespace search {

SearchStats search_stats;
StyleReport style_report = {0, -1};

namespace {

constexpr char MARKERS[] = "&.+-i";
constexpr int MOVES_PER_LINE = 8;
// UCI: the table entries sampled for hashfull (per mille), and how seldom currmove is sent.
constexpr uint32_t HASHFULL_SAMPLE = 1000;
constexpr uint32_t CURRMOVE_AFTER_CS = 100;     // not in the first second of a search
constexpr uint32_t CURRMOVE_INTERVAL_CS = 25;   // at most four a second
constexpr size_t UCI_LINE = 1024;

double ratio(double part, double whole) { return whole != 0 ? part / whole : 0.0; }

uint32_t last_currmove_cs = 0;  // when the last currmove line went out

}  // namespace

void clear_search_stats() {
  std::memset(&search_stats, 0, sizeof search_stats);
  eval::clear_eval_stats();
}

int mate_moves(int score) {
  if (score > MATE_THRESHOLD) return (MATE_SCORE + 1 - score) / 2;
  if (score < -MATE_THRESHOLD) return -((MATE_SCORE + score) / 2);
  return 0;
}

int64_t thinking_nodes() { return search_stats.search_nodes + search_stats.quies_nodes; }


int legal_pv(move_entry* line, int most) {
  using namespace board;
  // The moves are generated above the root's list, the only one in use when this is called.
  constexpr int base = MAX_MOVES_PER_POSITION;
  const int root_ply = ply;
  int n = 0;
  while (n < most && n < PV_ROWS && pv[0][n].move && ply + 1 < MAX_PLY_STATES) {
    const move_entry& want = pv[0][n];
    const int end = gen_moves(turn, base);
    bool found = false;
    for (int i = base; i < end && !found; ++i) {
      move_entry& m = move_stack[i];
      // A table move carries no promotion piece: the first one generated, as the search takes it.
      if (m.move != want.move || (want.kind != TT_MOVE_MARK && m.promotion != want.promotion)) continue;
      if (make_move(m, ply)) {
        line[n] = m;
        found = true;
      }
      Undo_move(m, ply);
    }
    clear_moves(base, end);
    if (!found) break;
    make_move(line[n], ply);
    ++ply;
    turn = other_colour(turn);
    ++n;
  }
  while (ply > root_ply) {
    --ply;
    turn = other_colour(turn);
    Undo_move(line[ply - root_ply], ply);
  }
  return n;
}

void print_pv_coordinates(FILE* stream) {
  move_entry moves[PV_ROWS];
  const int count = legal_pv(moves, PV_ROWS);
  char text[8];
  for (int i = 0; i < count; ++i) std::fprintf(stream, "%s%s", i ? " " : "", board::move_text(moves[i], text));
}

void root_move_begins(int depth, const move_entry& move, int number, int stack_index) {
  if (frame::search_state == frame::STATE_ANALYSING) {
    analysis_root_info = AnalysisRootInfo{number, stack_index, depth};
  }
  if (!frame::flag(frame::FLAG_UCI)) return;
  const uint32_t now = clock_cs();
  if (now - uint32_t(time_settings.start_time) < CURRMOVE_AFTER_CS || now - last_currmove_cs < CURRMOVE_INTERVAL_CS)
    return;
  last_currmove_cs = now;
  char text[8];
  std::printf("info depth %d currmove %s currmovenumber %d\n", depth, board::move_text(move, text), number);
  std::fflush(stdout);
}

namespace {

// Per mille of the sampled transposition-table entries that hold a position.
int hashfull() {
  if (!ttable) return 0;
  const uint32_t n = sizemask + 1 < HASHFULL_SAMPLE ? sizemask + 1 : HASHFULL_SAMPLE;
  uint32_t used = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (ttable[i].depth_bound & 0xffff0000u) ++used;
  return int(used * 1000 / n);
}

// The UCI form: "info depth D [seldepth S] [multipv K] score cp S|mate M [lowerbound|upperbound] nodes N
// nps X time T [hashfull H] pv ...", the score from the side to move, mates in moves (negative: mated), the
// pv as far as its moves are legal, promotions with their letter.
void uci_line(FILE* stream, int depth, int kind, int score, double seconds) {
  char line[UCI_LINE];
  const long long nodes = static_cast<long long>(thinking_nodes());
  const long long ms = static_cast<long long>(seconds * 1000 + 0.5);
  int n = std::snprintf(line, sizeof line, "info depth %d", depth);
  if (style_report.seldepth > 0) n += std::snprintf(line + n, sizeof line - size_t(n), " seldepth %d", style_report.seldepth);
  if (root_selection.shown_line > 0)
    n += std::snprintf(line + n, sizeof line - size_t(n), " multipv %d", root_selection.shown_line);
  if (score > MATE_THRESHOLD || score < -MATE_THRESHOLD)
    n += std::snprintf(line + n, sizeof line - size_t(n), " score mate %d", mate_moves(score));
  else
    n += std::snprintf(line + n, sizeof line - size_t(n), " score cp %d", score);
  if (kind == LINE_FAIL_HIGH) n += std::snprintf(line + n, sizeof line - size_t(n), " lowerbound");
  if (kind == LINE_FAIL_LOW) n += std::snprintf(line + n, sizeof line - size_t(n), " upperbound");
  n += std::snprintf(line + n, sizeof line - size_t(n), " nodes %lld nps %lld time %lld", nodes,
                     ms > 0 ? nodes * 1000 / ms : 0, ms);
  if (kind == LINE_ITERATION || kind == LINE_FINAL)
    n += std::snprintf(line + n, sizeof line - size_t(n), " hashfull %d",
                       style_report.hashfull >= 0 ? style_report.hashfull : hashfull());
  move_entry moves[PV_ROWS];
  const int count = legal_pv(moves, PV_ROWS);
  if (count) n += std::snprintf(line + n, sizeof line - size_t(n), " pv");
  char text[8];
  for (int i = 0; i < count && size_t(n) + 8 < sizeof line; ++i)
    n += std::snprintf(line + n, sizeof line - size_t(n), " %s", board::move_text(moves[i], text));
  std::fprintf(stream, "%s\n", line);
  std::fflush(stream);
}

// The console's line: depth and marker, the score in pawns or as moves to mate, seconds, the
// evaluation count, and the moves in columns, eight to a row.
void console_line(FILE* stream, int depth, char marker, int score, double seconds) {
  const long long evals = eval::eval_stats.eval_count;
  if (score > MATE_THRESHOLD) {
    std::fprintf(stream, "%2d%c %cMAT%03d  %-7.2f %-9lld ", depth, marker, ' ', mate_moves(score), seconds, evals);
  } else if (score < -MATE_THRESHOLD) {
    std::fprintf(stream, "%2d%c %cMAT%03d  %-7.2f %-9lld ", depth, marker, '-', -mate_moves(score), seconds, evals);
  } else {
    std::fprintf(stream, "%2d%c %7.2f  %-7.2f %-9lld ", depth, marker, score / 100.0, seconds, evals);
  }
  for (int i = 0; i < PV_ROWS && pv[0][i].move; ++i) {
    board::print_move(stream, pv[0][i]);
    if ((i + 1) % MOVES_PER_LINE == 0) std::fputs("\n                               ", stream);
  }
  std::fputs("\n", stream);
}

// The XBoard protocol's line, "depth score time nodes pv": the score in centipawns with mates as
// XBOARD_MATE + moves (negative when mated), the time in centiseconds, the pv on the same line.
// While pondering the pv starts with the opponent's move it assumes: the front end reads the line
// from the position it shows, where that move is still to be played.
void xboard_line(FILE* stream, int depth, int score, double seconds) {
  const int moves = mate_moves(score);
  const int shown = score > MATE_THRESHOLD ? XBOARD_MATE + moves : score < -MATE_THRESHOLD ? -XBOARD_MATE + moves : score;
  std::fprintf(stream, "%d %d %lld %lld ", depth, shown, static_cast<long long>(seconds * 100 + 0.5),
               static_cast<long long>(thinking_nodes()));
  if (frame::search_state == frame::STATE_PONDERING && limits.ponder_move.move) {
    char text[8];
    std::fprintf(stream, "%s ", board::move_text(limits.ponder_move, text));
  }
  print_pv_coordinates(stream);
  std::fputs("\n", stream);
  std::fflush(stream);
}

}  // namespace

void print_thinking(FILE* stream, int depth, int kind, int score, double seconds) {
  if (!frame::flag(frame::FLAG_POST) || root_selection.quiet) return;
  if (frame::flag(frame::FLAG_UCI)) {
    uci_line(stream, depth, kind, score, seconds);
    return;
  }
  if (frame::flag(frame::FLAG_XBOARD)) {
    xboard_line(stream, depth, score, seconds);
    return;
  }
  console_line(stream, depth, kind >= 0 && kind <= LINE_FINAL ? MARKERS[kind] : '?', score, seconds);
}

void print_search_stats(double seconds) {
  const SearchStats& s = search_stats;
  const eval::EvalStats& e = eval::eval_stats;
  const double nodes = double(s.search_nodes) + double(s.quies_nodes);
  const float full_share = e.eval_count ? float(e.full_eval_count) / float(e.eval_count) : 1.0f;
  std::printf(
      "evals:%lld (full:%lld lazy:%.2f%%), time: %.2f [%.2f Knps]\nNodes in search: %.1f million, quies: %.1f million "
      "(%.2f%%)\nmoves in search - generated: %lu million, looked at: %lu million (%.2f%%)\n",
      static_cast<long long>(e.eval_count), static_cast<long long>(e.full_eval_count), 100.0f - full_share * 100.0f, seconds, ratio(nodes, 1000.0 * seconds),
      s.search_nodes / 1000000.0, s.quies_nodes / 1000000.0, ratio(s.quies_nodes, nodes) * 100.0,
      (unsigned long)(s.moves_generated / 1000000), (unsigned long)(s.moves_looked_at / 1000000),
      ratio(s.moves_looked_at, s.moves_generated) * 100.0);
  const double probes = double(e.pawn_hits) + double(e.pawn_misses);
  std::printf("pawn hash: hits: %u misses: %u (%.3f%%)\n", e.pawn_hits, e.pawn_misses,
              ratio(e.pawn_hits * 100.0, probes));
}

}  // namespace search
