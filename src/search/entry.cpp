// The search entry: every search of the engine starts here, whoever asks for it.
#include "frame/frame.h"
#include "search/search.h"

namespace search {

int run_search(const Limits& limits, int mode, DepthStats* depth_stats) {
  clear_search_stats();
  start_clock(limits.started_ms);
  node_limit = limits.nodes;
  const int score = iterate(limits.depth, mode, depth_stats);
  node_limit = 0;  // a node limit lasts one search
  return score;
}

}  // namespace search
