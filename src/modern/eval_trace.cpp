// The listing of Modern's evaluation terms for one position: each block's middlegame and endgame
// sums for White and for Black, then the phase and the endgame scale.
#include <cstdio>

#include "modern/eval_terms.h"

namespace modern {

int print_eval_trace() {
  EvalTrace trace;
  const int score = evaluate_traced(trace);
  std::printf("%-24s %15s %15s\n", "term (mg eg)", "white", "black");
  for (const WeightBlock& block : weight_blocks) {
    int sum[2][2] = {};
    bool used = false;
    for (int w = block.first; w < block.first + block.size; ++w)
      for (int side = 0; side < 2; ++side) {
        sum[side][0] += trace.count[w][side] * weights[w].mg;
        sum[side][1] += trace.count[w][side] * weights[w].eg;
        used = used || trace.count[w][side] != 0;
      }
    if (!used) continue;
    std::printf("%-24s %7.2f %7.2f %7.2f %7.2f\n", block.name, sum[0][0] / 100.0, sum[0][1] / 100.0, sum[1][0] / 100.0,
                sum[1][1] / 100.0);
  }
  std::printf("phase: %d of %d, endgame scale: %d of %d%s\n", trace.phase, MAX_PHASE, trace.scale, SCALE_NORMAL,
              trace.special ? ", bare king driven to the edge" : "");
  std::printf("white's view: %.2f\n", trace.score / 100.0);
  return board::turn == board::WHITE ? score : -score;
}

}  // namespace modern
