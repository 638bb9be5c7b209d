// Chess960 castling: the king's move to its own rook, made and taken back apart from the
// standard moves, and the rights a promotion's capture takes away by the rooks' start squares.
#include "board/board.h"

namespace board {

namespace {

// The king and the rook leave their squares before either lands: either may land on the
// other's start square, or stay where it is.
void shift_pair(int king_from, int king_to, int rook_from, int rook_to) {
  uint32_t* king = board[king_from];
  uint32_t* rook = board[rook_from];
  const int colour = slot_colour(king);
  take_man(king_from, colour, KING);
  take_man(rook_from, colour, ROOK);
  board[king_from] = board[rook_from] = nullptr;
  put_man(king_to, colour, KING);
  put_man(rook_to, colour, ROOK);
  board[king_to] = king;
  board[rook_to] = rook;
  *king = make_entry(KING, king_to);
  *rook = make_entry(ROOK, rook_to);
}

Key lost_rights_key(int old_rights, int new_rights) {
  return castling_rights_key(old_rights & ~new_rights);
}

}  // namespace

int make_castling_960(const ply_state& before, ply_state& next, int mover, uint32_t move) {
  const int right = castling_right_of(move);
  const int king_from = move_from(move), rook_from = move_to(move);
  const int king_to = castled_king_square(right), rook_to = castled_rook_square(right);
  // Every square of the king's way, its start and its end included, is safe before the men
  // move (the rook on its new square may hide an attack on the king's way, as it may hide
  // one on the king's start)...
  const int opponent = other_colour(mover);
  const int step = king_to > king_from ? 1 : -1;
  bool safe = true;
  for (int sq = king_from; safe; sq += step) {
    safe = !square_attacked(opponent, sq);
    if (sq == king_to) break;
  }
  shift_pair(king_from, king_to, rook_from, rook_to);
  // ... and the king's last square after they moved (the rook may have shielded it).
  if (!safe || square_attacked(opponent, king_to)) return 0;
  next.king_sq[colour_index(mover)] = uint8_t(king_to);
  next.castling &= mover == WHITE ? ~(WHITE_OO | WHITE_OOO) : ~(BLACK_OO | BLACK_OOO);
  next.hash_key ^= side_key() ^ piece_key(mover, KING, king_from) ^ piece_key(mover, KING, king_to) ^
                   piece_key(mover, ROOK, rook_from) ^ piece_key(mover, ROOK, rook_to) ^
                   lost_rights_key(before.castling, next.castling);
  return 1;
}

void undo_castling_960(uint32_t move) {
  const int right = castling_right_of(move);
  shift_pair(castled_king_square(right), move_from(move), castled_rook_square(right), move_to(move));
}

void lose_rights_960(ply_state& next, int from, int to) {
  const int kept = next.castling & castling_starts.keep[from] & castling_starts.keep[to];
  if (kept == next.castling) return;
  next.hash_key ^= lost_rights_key(next.castling, kept);
  next.castling = kept;
  next.plies_since_conversion = 0;
}

}  // namespace board
