// A new position to search from: the board set up, and every table and counter the search
// and the evaluation keep about the old one emptied.
#include "board/board.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"

namespace search {

int new_position(char* text) {
  board::SetUpBoard(text);
  if (!frame::flag(frame::FLAG_KEEP_TABLES)) {
    clear_ttable();
    eval::clear_ptable();
  }
  clear_killers();
  pv_clear_deeper();
  eval::lazy_margin = eval::INITIAL_LAZY_MARGIN;
  clear_search_stats();
  // A time control holds for the whole game; without one the clock starts afresh.
  if (limits.clock_mode == 0) time_defaults();
  return 1;
}

}  // namespace search
