// The root moves a search plays: the restriction the front end sets, and the moves of the
// lines a multi-line search has already given at the depth it is searching.
#include "board/board.h"
#include "search/search.h"

namespace search {

RootSelection root_selection = {1, 0, false, false, 0, {}, 1, false, 0, 0, {}, 0, false};

namespace {

bool restriction_applies = false;  // the running search's root is the restriction's and it leaves a move

bool listed(const move_entry& move) {
  const RootSelection& r = root_selection;
  for (int i = 0; i < r.listed; ++i)
    if (board::same_move(r.list[i], move)) return true;
  return false;
}

}  // namespace

void clear_root_restriction() {
  root_selection.restricted = false;
  root_selection.listed = 0;
}

void restrict_root(bool only_listed) {
  RootSelection& r = root_selection;
  r.root = board::ply_states[0].hash_key;
  r.restricted = true;
  r.only_listed = only_listed;
  r.listed = 0;
}

void set_root_move(const move_entry& move, bool allowed) {
  RootSelection& r = root_selection;
  if (!r.restricted || r.root != board::ply_states[0].hash_key) restrict_root(false);
  // The list holds the moves whose state differs from the rest: in it when they should be.
  const bool in_list = allowed == r.only_listed;
  for (int i = 0; i < r.listed; ++i) {
    if (!board::same_move(r.list[i], move)) continue;
    if (!in_list) r.list[i] = r.list[--r.listed];
    return;
  }
  if (in_list && r.listed < MAX_ROOT_LIST) {
    r.list[r.listed] = move_entry{};
    r.list[r.listed].move = move.move;
    r.list[r.listed].promotion = move.promotion;
    ++r.listed;
  }
}

bool root_move_searched(const move_entry& move) {
  const RootSelection& r = root_selection;
  for (int i = 0; i < r.chosen; ++i)
    if (board::same_move(r.chosen_moves[i], move)) return false;
  return !restriction_applies || listed(move) == r.only_listed;
}

int count_searchable_root_moves(uint32_t preferred, move_entry* pick) {
  using namespace board;
  const int end = gen_moves(turn, 0);
  int count = 0;
  move_entry chosen{};
  for (int i = 0; i < end; ++i) {
    move_entry& m = move_stack[i];
    if (!root_move_searched(m)) continue;
    if (make_move(m, ply)) {
      ++count;
      if (!chosen.move || (preferred && m.move == preferred && chosen.move != preferred)) chosen = m;
    }
    Undo_move(m, ply);
  }
  clear_moves(0, end);
  if (pick) *pick = chosen;
  return count;
}

void prepare_root_selection() {
  RootSelection& r = root_selection;
  r.searching_lines = r.lines;
  r.chosen = 0;
  r.shown_line = 0;
  r.quiet = false;
  restriction_applies = r.restricted && r.root == board::ply_states[0].hash_key;
  r.filtering = restriction_applies;
  // The ordinary search counts nothing here: its nodes are exactly those of a search without this.
  if (!restriction_applies && r.searching_lines <= 1) return;
  r.searchable = count_searchable_root_moves(0, nullptr);
  if (restriction_applies && r.searchable == 0) {
    // Nothing left to search: the restriction is set aside rather than the position called lost.
    restriction_applies = r.filtering = false;
    r.searchable = board::count_legal_moves(0, nullptr);
  }
  // One move or none to choose from: one line, as the ordinary search gives it (a mate score
  // for a mated side included).
  if (r.searchable < 2) r.searching_lines = 1;
}

}  // namespace search
