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

// Adds the attackers of `side` on `target` to its lists, with the men on `lifted` taken off;
// returns the number of direct ones. A queen, rook or bishop attacks through one man standing
// on a square from which a pawn of that man's colour would capture on the target (an x-ray
// attacker); the x-ray list keeps the order of the piece list.
int collect_without(int side, int target, SquareSet lifted) {
  AttackerList& list = see_attackers[colour_index(side)];
  const int t = square64(target);
  const SquareSet own = piece_sets.colour[side >> 5] & ~lifted;
  const SquareSet* type = piece_sets.type;
  auto add_direct = [&](int piece, int count) {
    while (count-- > 0) list.direct[list.direct_count++] = piece;
  };
  add_direct(PAWN, count_men(attack_sets.pawn_from[side >> 5][t] & type[PAWN] & own));
  add_direct(KNIGHT, count_men(attack_sets.knight[t] & type[KNIGHT] & own));
  if (attack_sets.king[t] & type[KING] & own) add_direct(KING, 1);
  SquareSet sliders = ((attack_sets.ortho[t] & (type[ROOK] | type[QUEEN])) |
                       (attack_sets.diag[t] & (type[BISHOP] | type[QUEEN]))) & own;
  if (!sliders) return list.direct_count;
  const SquareSet white = piece_sets.colour[0] & ~lifted, black = piece_sets.colour[1] & ~lifted;
  const SquareSet occupied = white | black;
  const SquareSet passable = (attack_sets.pawn_from[0][t] & white) | (attack_sets.pawn_from[1][t] & black);
  int xray_slots[MAX_ATTACKERS];
  const int xray_first = list.xray_count;
  for (; sliders; sliders &= sliders - 1) {
    const int s = first_square(sliders);
    const int square = square88(s);
    const SquareSet blockers = attack_sets.between[t][s] & occupied;
    if (!blockers) {
      add_direct(code_at(square) & CODE_TYPE, 1);
    } else if (!(blockers & (blockers - 1)) && (blockers & passable)) {
      // Insert by slot, so that the list reads as the piece list would give it.
      const int slot = slot_index(board[square]);
      int k = list.xray_count++;
      for (; k > xray_first && xray_slots[k - 1 - xray_first] > slot; --k) {
        xray_slots[k - xray_first] = xray_slots[k - 1 - xray_first];
        list.xray[k] = list.xray[k - 1];
      }
      xray_slots[k - xray_first] = slot;
      list.xray[k] = code_at(square) & CODE_TYPE;
    }
  }
  return list.direct_count;
}

void clear_attackers() {
  for (AttackerList& list : see_attackers) list.direct_count = list.xray_count = 0;
}

int collect_attackers(int side, int target) { return collect_without(side, target, 0); }

int see(int side, const move_entry& entry) {
  const int from = move_from(entry.move);
  const int to = move_to(entry.move);
  const int gain = see_values[entry.captured];
  const int mover_value = see_values[code_at(from) & CODE_TYPE];
  // The moving man leaves its square, so lines through it open and it does not count.
  const SquareSet lifted = square_bit(from);

  // A victim worth more than the mover: the mover is lost at most, whatever follows.
  if (gain > mover_value) return attacked_without(other_colour(side), to, lifted) ? gain - mover_value : gain;

  clear_attackers();
  AttackerList& theirs = see_attackers[colour_index(other_colour(side))];
  AttackerList& ours = see_attackers[colour_index(side)];
  if (!collect_without(other_colour(side), to, lifted)) return gain;
  bool ours_collected = false;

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
    // The mover's own supporters matter only from here on.
    if (!ours_collected) {
      collect_without(side, to, lifted);
      ours_collected = true;
    }
    const int ours_type = next_attacker(ours);
    if (!ours_type) return max_of(lower, cur);
    upper = min_of(upper, next);
    cur = next - see_values[ours_type];
    if (cur > 0) return min_of(upper, cur);
  }
}

}  // namespace board
