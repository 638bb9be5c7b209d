// Static exchange evaluation: the material outcome of a capture sequence on one square,
// worked out from the attacker lists without making a move.
#include "board/board.h"

namespace board {

namespace {

constexpr int MAX_ATTACKERS = 16;

// Piece types of one side's attackers on the target: the direct ones and those that see it
// through one man standing on a pawn-capture square next to it.
struct AttackerList {
  int direct[MAX_ATTACKERS];
  int xray[MAX_ATTACKERS];
  int direct_count;
  int xray_count;
};

AttackerList see_attackers[2];  // index 0 White, 1 Black; refilled at every call

// A man on `square` next to `target` is passed by a line piece when a pawn of the man's
// colour would capture on the target from there.
inline bool on_capture_diagonal(int square, int target) {
  const int colour = slot_colour(board[square]);
  const int d = square - target;
  return colour == WHITE ? (d == -15 || d == -17) : (d == 15 || d == 17);
}

// Attack of the line piece on `from`: 0 none, 1 direct, 2 through one man.
int line_attack(int from, int target) {
  const int step = attack_step[target - from + ATTACK_OFFSET];
  int sq = target + step;
  if (sq == from) return 1;
  int passed = 0;
  for (; sq != from; sq += step) {
    if (!board[sq]) continue;
    if (!on_capture_diagonal(sq, target)) return 0;
    ++passed;
  }
  return passed == 0 ? 1 : 2;
}

// Removes and returns the side's next attacker: the cheapest direct one, else the last x-ray one.
// 0 when the side has none left.
int next_attacker(AttackerList& list) {
  if (list.direct_count > 0) {
    int best = 0;
    for (int i = 1; i < list.direct_count; ++i)
      if (see_values[list.direct[i]] < see_values[list.direct[best]]) best = i;
    const int type = list.direct[best];
    list.direct[best] = list.direct[--list.direct_count];
    return type;
  }
  if (list.xray_count > 0) return list.xray[--list.xray_count];
  return 0;
}

inline int max_of(int a, int b) { return a > b ? a : b; }
inline int min_of(int a, int b) { return a < b ? a : b; }

}  // namespace

void clear_attackers() {
  for (AttackerList& list : see_attackers) list.direct_count = list.xray_count = 0;
}

int collect_attackers(int side, int target) {
  AttackerList& list = see_attackers[colour_index(side)];
  const int first = side == WHITE ? target - 17 : target + 15;
  const int second = side == WHITE ? target - 15 : target + 17;
  for (int from : {first, second}) {
    if (!on_board(from)) continue;
    const uint32_t* slot = board[from];
    if (slot && slot_colour(slot) == side && entry_type(*slot) == PAWN) list.direct[list.direct_count++] = PAWN;
  }
  for (int s = pieces_first(side), end = pieces_end(side); s < end; ++s) {
    const uint32_t e = piece_list[s];
    if (!e) continue;
    const int from = entry_square(e);
    const int type = entry_type(e);
    if (!(attack_kind[from - target + ATTACK_OFFSET] & type_attack_bits[type])) continue;
    const int kind = (type == KNIGHT || type == KING) ? 1 : line_attack(from, target);
    if (kind == 1)
      list.direct[list.direct_count++] = type;
    else if (kind == 2)
      list.xray[list.xray_count++] = type;
  }
  return list.direct_count;
}

int see(int side, const move_entry& entry) {
  const int from = move_from(entry.move);
  const int to = move_to(entry.move);
  uint32_t* const slot = board[from];
  const uint32_t mover_entry = *slot;
  const int gain = see_values[entry.captured];
  const int mover_value = see_values[entry_type(mover_entry)];

  // The moving piece leaves its square, so lines through it open and it does not count.
  *slot = 0;
  board[from] = nullptr;
  clear_attackers();
  AttackerList& theirs = see_attackers[colour_index(other_colour(side))];
  AttackerList& ours = see_attackers[colour_index(side)];
  const bool defended = collect_attackers(other_colour(side), to) != 0;
  if (defended) collect_attackers(side, to);
  *slot = mover_entry;
  board[from] = slot;
  if (!defended) return gain;
  if (ours.direct_count == 0 && ours.xray_count == 0) return gain - mover_value;

  // cur: the mover's balance after the opponent's last capture; next: after its own.
  int lower = gain - mover_value, upper = gain, cur = gain - mover_value, next = gain;
  for (;;) {
    if (next < 0) return max_of(lower, next);
    const int theirs_type = next_attacker(theirs);
    if (!theirs_type) return min_of(upper, next);
    next = cur + see_values[theirs_type];
    if (next < 0) return max_of(lower, cur);
    lower = max_of(lower, cur);
    if (cur > 0) return min_of(upper, cur);
    const int ours_type = next_attacker(ours);
    if (!ours_type) return max_of(lower, cur);
    upper = min_of(upper, next);
    cur = next - see_values[ours_type];
    if (cur > 0) return min_of(upper, cur);
  }
}

}  // namespace board
