// Modern's pawn terms: the structure (kept in the pawn table by pawn key) and the passed pawns'
// race against the pieces and kings.
#include "board/board.h"
#include "modern/eval_terms.h"

namespace modern {

template <bool Traced>
void evaluate_pawn_structure(PawnEntry& entry, Terms<Traced>& terms) {
  const SquareSet pawns[2] = {men(0, board::PAWN), men(1, board::PAWN)};
  for (int side = 0; side < 2; ++side) {
    entry.attacks[side] = pawn_attacks(side, pawns[side]);
    entry.reach[side] = fill_forward(side, entry.attacks[side]);
    entry.passed[side] = 0;
  }
  for (int side = 0; side < 2; ++side) {
    const int other = side ^ 1;
    const SquareSet own = pawns[side];
    const SquareSet enemy = pawns[other];
    for (SquareSet set = own; set; set &= set - 1) {
      const int sq = board::first_square(set);
      const SquareSet bit = SquareSet(1) << sq;
      const SquareSet ahead = fill_forward(side, forward(side, bit));
      const SquareSet beside = adjacent_files(file_set(file64(sq)));
      const int rank = relative_rank(side, sq);
      if (own & ahead) terms.add(W_DOUBLED, side);
      const bool isolated = (own & beside) == 0;
      if (isolated) terms.add(W_ISOLATED, side);
      // Defended by an own pawn from behind, or standing beside one.
      const bool connected = ((own & pawn_attacks(other, bit)) | (own & beside & rank_set(rank64(sq)))) != 0;
      if (connected) terms.add(W_CONNECTED + rank, side);
      // No own pawn can come level to defend it, and an enemy pawn holds the square in front.
      const SquareSet level_or_behind = fill_forward(other, beside & rank_set(rank64(sq)));
      if (!isolated && !connected && !(own & level_or_behind) && (forward(side, bit) & entry.attacks[other]))
        terms.add(W_BACKWARD, side);
      const SquareSet stoppers = ahead | fill_forward(side, forward(side, adjacent_files(bit)));
      if (!(enemy & stoppers) && !(own & ahead)) {
        entry.passed[side] |= bit;
        terms.add(W_PASSED + rank, side);
      }
    }
  }
}

template <bool Traced>
void evaluate_passed_pawns(const PawnEntry& entry, const SquareSet attacked[2], Terms<Traced>& terms) {
  const SquareSet occupied = board::piece_sets.colour[0] | board::piece_sets.colour[1];
  const int kings[2] = {board::first_square(men(0, board::KING)), board::first_square(men(1, board::KING))};
  for (int side = 0; side < 2; ++side) {
    const int other = side ^ 1;
    // Only pawns and a king left to the enemy: the race to the queening square decides.
    const bool enemy_pawns_only =
        (board::piece_sets.colour[other] & ~board::piece_sets.type[board::PAWN] & ~board::piece_sets.type[board::KING]) == 0;
    const bool enemy_to_move = (board::turn == board::WHITE ? 0 : 1) == other;
    for (SquareSet set = entry.passed[side]; set; set &= set - 1) {
      const int sq = board::first_square(set);
      const int rank = relative_rank(side, sq);
      const int stop = side == 0 ? sq + 8 : sq - 8;
      const SquareSet path = fill_forward(side, SquareSet(1) << stop);
      if (!(path & occupied) && !((SquareSet(1) << stop) & attacked[other])) terms.add(W_PASSED_FREE + rank, side);
      terms.add(W_PASSED_OWN_KING + rank, side, distance(kings[side], stop));
      terms.add(W_PASSED_ENEMY_KING + rank, side, distance(kings[other], stop));
      if (enemy_pawns_only && !(path & board::piece_sets.colour[side])) {
        const int queening = file64(sq) + (side == 0 ? 56 : 0);
        // From its first rank a pawn's double step saves a move.
        const int pawn_moves = rank == 1 ? 5 : 7 - rank;
        if (distance(kings[other], queening) - (enemy_to_move ? 1 : 0) > pawn_moves) terms.add(W_UNSTOPPABLE, side);
      }
    }
  }
}

template void evaluate_pawn_structure<false>(PawnEntry&, Terms<false>&);
template void evaluate_pawn_structure<true>(PawnEntry&, Terms<true>&);
template void evaluate_passed_pawns<false>(const PawnEntry&, const SquareSet[2], Terms<false>&);
template void evaluate_passed_pawns<true>(const PawnEntry&, const SquareSet[2], Terms<true>&);

}  // namespace modern
