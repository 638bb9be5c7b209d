// Modern's drawish endings: the scale of the endgame score by the material left, and the table
// of king and pawn against king, worked out backwards from its wins at start-up.
#include <cstdint>
#include <cstring>

#include "modern/eval_terms.h"

namespace modern {

namespace {

// Scales of the endgame score, out of SCALE_NORMAL.
constexpr int SCALE_OPPOSITE_BISHOPS = 24;        // each side a bishop alone, of opposite colours
constexpr int SCALE_OPPOSITE_BISHOPS_PIECES = 46;  // the same with other pieces on
constexpr int SCALE_MINOR_EDGE = 6;               // no pawns and no more than a minor piece ahead
constexpr int SCALE_NO_MATE = 0;                   // no pawns and too little to mate

constexpr SquareSet LIGHT_SQUARES = 0x55aa55aa55aa55aaULL;

// Piece material in minor-piece thirds: a knight or bishop 3, a rook 5, a queen 9.
int piece_units(int side) {
  return 3 * popcount(men(side, board::KNIGHT) | men(side, board::BISHOP)) + 5 * popcount(men(side, board::ROOK)) +
         9 * popcount(men(side, board::QUEEN));
}

// ---------------------------------------------------------------- king and pawn against king

// Positions by side to move, white king, black king and white pawn on files a to d, ranks 2 to 7
// (the board mirrored so that the pawn stands on the queen's side).
constexpr int KPK_PAWN_SQUARES = 24;
constexpr int KPK_POSITIONS = 2 * 64 * 64 * KPK_PAWN_SQUARES;
// What the table knows of a position.
constexpr uint8_t KPK_UNKNOWN = 0;  // not shown won (yet): a draw once the table is complete
constexpr uint8_t KPK_WON = 1;      // White wins
constexpr uint8_t KPK_ILLEGAL = 2;  // the position cannot stand on the board
uint8_t kpk_table[KPK_POSITIONS];   // KPK_* of each position

constexpr int kpk_index(bool white_to_move, int wk, int bk, int pawn) {
  const int pawn_index = (rank64(pawn) - 1) * 4 + file64(pawn);
  return (((white_to_move ? 0 : 1) * 64 + wk) * 64 + bk) * KPK_PAWN_SQUARES + pawn_index;
}
bool won(bool white_to_move, int wk, int bk, int pawn) {
  return kpk_table[kpk_index(white_to_move, wk, bk, pawn)] == KPK_WON;
}

bool adjacent(int a, int b) { return distance(a, b) <= 1; }

// The white pawn's attacks from its square.
SquareSet pawn_hits(int pawn) { return pawn_attacks(0, SquareSet(1) << pawn); }

// Whether the position can stand on the board with that side to move.
bool kpk_legal(bool white_to_move, int wk, int bk, int pawn) {
  if (wk == bk || wk == pawn || bk == pawn || adjacent(wk, bk)) return false;
  // With White to move the black king cannot stand in the pawn's check.
  return !(white_to_move && (pawn_hits(pawn) & (SquareSet(1) << bk)));
}

// Whether White, to move, wins: by a safe promotion or by a move into a won position.
bool white_move_wins(int wk, int bk, int pawn) {
  const int push = pawn + 8;
  if (push != wk && push != bk) {
    if (rank64(push) == 7) {
      if (!adjacent(bk, push) || adjacent(wk, push)) return true;
    } else {
      if (won(false, wk, bk, push)) return true;
      const int twice = push + 8;
      if (rank64(pawn) == 1 && twice != wk && twice != bk && won(false, wk, bk, twice)) return true;
    }
  }
  for (SquareSet to = board::attack_sets.king[wk]; to; to &= to - 1) {
    const int sq = board::first_square(to);
    if (sq != pawn && !adjacent(sq, bk) && won(false, sq, bk, pawn)) return true;
  }
  return false;
}

// Whether Black, to move, loses: every move loses, and there is one (none is stalemate).
bool black_move_loses(int wk, int bk, int pawn) {
  int moves = 0;
  for (SquareSet to = board::attack_sets.king[bk]; to; to &= to - 1) {
    const int sq = board::first_square(to);
    if (adjacent(sq, wk) || (pawn_hits(pawn) & (SquareSet(1) << sq))) continue;
    // Taking the undefended pawn draws.
    if (sq == pawn || !won(true, wk, sq, pawn)) return false;
    ++moves;
  }
  return moves > 0;
}

// One round over the positions of one pawn square not yet known to be won; true when any became
// won. The positions after a pawn move are complete already: the table is built from the
// pawn's last rank down.
bool kpk_round(int pawn) {
  bool changed = false;
  for (int wk = 0; wk < 64; ++wk)
    for (int bk = 0; bk < 64; ++bk)
      for (int stm = 0; stm < 2; ++stm) {
        const bool white_to_move = stm == 0;
        uint8_t& state = kpk_table[kpk_index(white_to_move, wk, bk, pawn)];
        if (state != KPK_UNKNOWN) continue;
        if (white_to_move ? white_move_wins(wk, bk, pawn) : black_move_loses(wk, bk, pawn)) {
          state = KPK_WON;
          changed = true;
        }
      }
  return changed;
}

// The king and pawn ending for `strong`, whose one pawn stands against the bare king.
int kpk_scale(int strong) {
  int wk = board::first_square(men(strong, board::KING));
  int bk = board::first_square(men(strong ^ 1, board::KING));
  int pawn = board::first_square(men(strong, board::PAWN));
  bool strong_to_move = (board::turn == board::WHITE) == (strong == 0);
  if (strong == 1) {  // seen from Black's side: ranks mirrored
    wk ^= 56;
    bk ^= 56;
    pawn ^= 56;
  }
  return kpk_white_wins(wk, pawn, bk, strong_to_move) ? SCALE_NORMAL : 0;
}

}  // namespace

void init_kpk() {
  for (int wk = 0; wk < 64; ++wk)
    for (int bk = 0; bk < 64; ++bk)
      for (int pawn = 8; pawn < 56; ++pawn)
        if (file64(pawn) < 4)
          for (bool white_to_move : {true, false})
            kpk_table[kpk_index(white_to_move, wk, bk, pawn)] =
                kpk_legal(white_to_move, wk, bk, pawn) ? KPK_UNKNOWN : KPK_ILLEGAL;
  for (int rank = 6; rank >= 1; --rank)
    for (int file = 0; file < 4; ++file)
      while (kpk_round(file + 8 * rank)) {
      }
}

bool kpk_white_wins(int white_king, int white_pawn, int black_king, bool white_to_move) {
  if (file64(white_pawn) > 3) {  // mirror files onto the queen's side
    white_king ^= 7;
    white_pawn ^= 7;
    black_king ^= 7;
  }
  return won(white_to_move, white_king, black_king, white_pawn);
}

int endgame_scale(int eg_white) {
  const int strong = eg_white >= 0 ? 0 : 1;
  const int weak = strong ^ 1;
  const int strong_units = piece_units(strong), weak_units = piece_units(weak);
  const SquareSet strong_pawns = men(strong, board::PAWN), weak_pawns = men(weak, board::PAWN);
  if (!strong_pawns) {
    // A lone minor piece, or two knights against nothing, cannot force mate.
    const bool knights_only = (board::piece_sets.colour[strong] & ~men(strong, board::KING)) == men(strong, board::KNIGHT);
    if (strong_units <= 3 || (knights_only && strong_units == 6 && weak_units == 0 && !weak_pawns)) return SCALE_NO_MATE;
    if (strong_units - weak_units <= 3) return SCALE_MINOR_EDGE;
  }
  if (strong_units == 0 && weak_units == 0 && !weak_pawns && popcount(strong_pawns) == 1) return kpk_scale(strong);
  const SquareSet bishops[2] = {men(0, board::BISHOP), men(1, board::BISHOP)};
  if (popcount(bishops[0]) == 1 && popcount(bishops[1]) == 1 &&
      !(bishops[0] & LIGHT_SQUARES) != !(bishops[1] & LIGHT_SQUARES)) {
    const bool bishops_alone = strong_units == 3 && weak_units == 3;
    return bishops_alone ? SCALE_OPPOSITE_BISHOPS : SCALE_OPPOSITE_BISHOPS_PIECES;
  }
  return SCALE_NORMAL;
}

}  // namespace modern
