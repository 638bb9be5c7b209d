// The principal-variation table and the killer moves.
#include <cstring>

#include "frame/frame.h"
#include "search/search.h"

namespace search {

move_entry pv[PV_ROWS][PV_ROWS];  // row p: the best line found from ply p, ended by a zero record
uint32_t killers[PV_ROWS][2];     // two moves per ply that recently caused cut-offs

void pv_clear(int p) { pv[p][0] = move_entry{}; }

void pv_update(int p, const move_entry& record) {
  pv[p][0] = record;
  if (p + 1 >= PV_ROWS) {
    pv[p][1] = move_entry{};
    return;
  }
  const move_entry* below = pv[p + 1];
  int i = 0;
  while (i + 1 < PV_ROWS - 1 && below[i].move) {
    pv[p][i + 1] = below[i];
    ++i;
  }
  pv[p][i + 1] = move_entry{};
}

void pv_set_tt_move(int p, uint32_t move) {
  pv[p][0] = move_entry{};
  pv[p][0].move = move;
  pv[p][0].kind = board::TT_MOVE_MARK;
  pv[p][1] = move_entry{};
}

void pv_clear_deeper() { std::memset(pv[1], 0, sizeof(move_entry) * PV_ROWS * (PV_ROWS - 1)); }

void clear_killers() {
  if (frame::flag(frame::FLAG_KILLERS)) std::memset(killers, 0, sizeof killers);
}

void killer_update(int p, uint32_t move) {
  if (killers[p][0] == move || killers[p][1] == move) return;
  killers[p][1] = move;
}

void killers_from_pv() {
  for (int j = 0; j < PV_ROWS && pv[0][j].move; ++j) killers[j][0] = pv[0][j].move;
}

}  // namespace search
