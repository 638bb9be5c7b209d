// The per-search statistics block, the thinking lines and the statistics report.
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"

namespace search {

SearchStats search_stats;

namespace {

constexpr char MARKERS[] = "&.+-i";
constexpr int MOVES_PER_LINE = 8;

double ratio(double part, double whole) { return whole != 0 ? part / whole : 0.0; }

}  // namespace

void clear_search_stats() {
  std::memset(&search_stats, 0, sizeof search_stats);
  eval::clear_eval_stats();
}

void print_thinking(FILE* stream, int depth, int kind, int score, double seconds) {
  if (!frame::flag(frame::FLAG_POST)) return;
  const char marker = kind >= 0 && kind <= LINE_FINAL ? MARKERS[kind] : '?';
  const long long evals = eval::eval_stats.eval_count;
  if (frame::flag(frame::FLAG_XBOARD)) {
    // Front ends read the time in centiseconds.
    std::fprintf(stream, " %2d%c %6d %4d %8lld T%d ", depth, marker, score, int(seconds * 100 + 0.5), evals, depth);
  } else if (score > MATE_THRESHOLD) {
    // Moves to the mate: the plies rounded up, halved.
    std::fprintf(stream, "%2d%c %cMAT%03d  %-7.2f %-9lld ", depth, marker, ' ', (MATE_SCORE + 1 - score) / 2, seconds,
                 evals);
  } else if (score < -MATE_THRESHOLD) {
    std::fprintf(stream, "%2d%c %cMAT%03d  %-7.2f %-9lld ", depth, marker, '-', (score + MATE_SCORE) / 2, seconds,
                 evals);
  } else {
    std::fprintf(stream, "%2d%c %7.2f  %-7.2f %-9lld ", depth, marker, score / 100.0, seconds, evals);
  }
  for (int i = 0; i < PV_ROWS && pv[0][i].move; ++i) {
    board::print_move(stream, pv[0][i]);
    if ((i + 1) % MOVES_PER_LINE == 0) std::fputs("\n                               ", stream);
  }
  std::fputs("\n", stream);
  if (frame::flag(frame::FLAG_XBOARD)) std::fflush(stream);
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
