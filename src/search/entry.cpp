// The search entry: every search of the engine starts here, whoever asks for it.
#include "frame/frame.h"
#include "search/search.h"

namespace search {

int run_search(const Limits& given, int mode, DepthStats* depth_stats) {
  if (&given != &limits) limits = given;
  clear_search_stats();
  start_clock(limits.started_ms);
  // The one place the style, or a limited strength, picks the search.
  const int score = playing_style() == frame::STYLE_MODERN ? run_modern(limits.depth, mode, depth_stats)
                                                                 : iterate(limits.depth, mode, depth_stats);
  // What this search was asked for lasts this search alone; the game's clock stays.
  limits.move_time_ms = 0;
  limits.depth = limits.mate = 0;
  limits.nodes = limits.started_ms = 0;
  limits.infinite = limits.ponder = false;
  limits.ponder_move = move_entry{};
  return score;
}

}  // namespace search
