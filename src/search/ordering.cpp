// Move ordering: order scores for the table move, captures and killers, and the
// selection of the next move to try.
#include <cstdio>
#include <utility>

#include "frame/frame.h"
#include "search/search.h"

namespace search {

namespace {

constexpr int TT_MOVE_SCORE = 2000;
constexpr int CAPTURE_BONUS = 30;
constexpr int KILLER_SCORE = 80;
constexpr int SELECT_FLOOR = -20000;

}  // namespace

int order(int first, int end, uint32_t tt_move, uint32_t tt_bound, int child_depth) {
  using namespace board;
  bool expect_tt = tt_bound == EXACT_VALUE || tt_bound == LOWER_BOUND;
  const bool use_killers = child_depth != 0 && frame::flag(frame::FLAG_KILLERS);
  const uint32_t* killer = killers[ply];
  int scored = 0;
  int best = first, best_score = SELECT_FLOOR;
  for (int i = first; i < end; ++i) {
    move_entry& m = move_stack[i];
    if (expect_tt && m.move == tt_move) {
      m.score = TT_MOVE_SCORE;
      expect_tt = false;
    } else if (is_tactical(m)) {
      // Exchange values are whole pawns, so the bonus keeps every capture's score off zero.
      m.score = see(turn, m) + CAPTURE_BONUS;
    } else if (use_killers && (m.move == killer[0] || m.move == killer[1])) {
      m.score = KILLER_SCORE;
    }
    if (m.score != 0) ++scored;
    if (m.score > best_score) {
      best_score = m.score;
      best = i;
    }
  }
  // The first selection, as select_move(first, end) would make it.
  if (best != first) std::swap(move_stack[first], move_stack[best]);
  if (end > first && move_stack[first].score != 0) --scored;
  if (expect_tt) {
    std::printf("warning: TT move not recognized(ply %d maxindex:%d 0x%02x-0x%02x\n", ply, end,
                move_from(tt_move), move_to(tt_move));
    frame::log_printf("order: no tt move (ply %d 0x%02x-0x%02x\n", ply, move_from(tt_move), move_to(tt_move));
  }
  return scored;
}

void select_move(int i, int end) {
  using board::move_stack;
  int best = i;
  int best_score = SELECT_FLOOR;
  for (int j = i; j < end; ++j) {
    if (move_stack[j].score > best_score) {
      best_score = move_stack[j].score;
      best = j;
    }
  }
  if (best != i) std::swap(move_stack[i], move_stack[best]);
}

}  // namespace search
