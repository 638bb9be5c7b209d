// What the parts of Modern's evaluation share: the sum of weighted terms, attack sets of the
// sliders, square masks, and the pawn and endgame parts.
#pragma once

#include "board/board.h"
#include "modern/evaluate.h"
#include "modern/weights.h"

namespace modern {

using board::SquareSet;

// Adds terms for one side, and with Traced counts each weight's use as well.
template <bool Traced>
struct Terms {
  int mg = 0;               // White's middlegame sum
  int eg = 0;               // White's endgame sum
  EvalTrace* trace = nullptr;  // the counts of a traced evaluation
  void add(int weight, int side, int times = 1) {
    const int signed_times = side == 0 ? times : -times;
    mg += weights[weight].mg * signed_times;
    eg += weights[weight].eg * signed_times;
    if constexpr (Traced) trace->count[weight][side] += int16_t(times);
  }
};

// ---------------------------------------------------------------- squares and masks

constexpr SquareSet FILE_A = 0x0101010101010101ULL;
constexpr SquareSet RANK_1 = 0xffULL;
constexpr SquareSet file_set(int file) { return FILE_A << file; }
constexpr SquareSet rank_set(int rank) { return RANK_1 << (8 * rank); }
constexpr int file64(int sq) { return sq & 7; }
constexpr int rank64(int sq) { return sq >> 3; }
// The rank seen from `side`'s own back rank (0 for White's first rank and Black's eighth).
constexpr int relative_rank(int side, int sq) { return side == 0 ? rank64(sq) : 7 - rank64(sq); }
constexpr int distance(int a, int b) {
  const int df = file64(a) > file64(b) ? file64(a) - file64(b) : file64(b) - file64(a);
  const int dr = rank64(a) > rank64(b) ? rank64(a) - rank64(b) : rank64(b) - rank64(a);
  return df > dr ? df : dr;
}
inline int popcount(SquareSet s) { return __builtin_popcountll(s); }
inline int last_square(SquareSet s) { return 63 - __builtin_clzll(s); }
// The set moved one rank towards the far side of `side`.
constexpr SquareSet forward(int side, SquareSet s) { return side == 0 ? s << 8 : s >> 8; }
// The squares `side`'s pawns on `pawns` attack.
constexpr SquareSet pawn_attacks(int side, SquareSet pawns) {
  const SquareSet ahead = forward(side, pawns);
  return ((ahead & ~file_set(0)) >> 1) | ((ahead & ~file_set(7)) << 1);
}
// Every square ahead of the set's squares on their files, for `side`.
constexpr SquareSet fill_forward(int side, SquareSet s) {
  if (side == 0) {
    s |= s << 8; s |= s << 16; s |= s << 32;
  } else {
    s |= s >> 8; s |= s >> 16; s |= s >> 32;
  }
  return s;
}
constexpr SquareSet adjacent_files(SquareSet files) {
  return ((files & ~file_set(0)) >> 1) | ((files & ~file_set(7)) << 1);
}
constexpr SquareSet file_fill(SquareSet s) { return fill_forward(0, s) | fill_forward(1, s); }

// ---------------------------------------------------------------- slider attacks

// Rays from each square in the eight directions; the first four run towards higher squares.
struct Rays {
  SquareSet ray[8][64];  // [direction][square], the square itself excluded
};
constexpr Rays build_rays() {
  Rays t{};
  constexpr int df[8] = {1, 0, 1, -1, -1, 0, -1, 1};
  constexpr int dr[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  for (int d = 0; d < 8; ++d)
    for (int sq = 0; sq < 64; ++sq)
      for (int f = sq % 8 + df[d], r = sq / 8 + dr[d]; f >= 0 && f < 8 && r >= 0 && r < 8; f += df[d], r += dr[d])
        t.ray[d][sq] |= SquareSet(1) << (f + 8 * r);
  return t;
}
inline constexpr Rays rays = build_rays();
// Directions: 0 east, 1 north, 2 north-east, 3 north-west, 4 west, 5 south, 6 south-west, 7 south-east.
inline SquareSet ray_attacks(int dir, int sq, SquareSet occupied) {
  const SquareSet ray = rays.ray[dir][sq];
  const SquareSet blockers = ray & occupied;
  if (!blockers) return ray;
  const int stop = dir < 4 ? board::first_square(blockers) : last_square(blockers);
  return ray & ~rays.ray[dir][stop];
}
inline SquareSet rook_attacks(int sq, SquareSet occupied) {
  return ray_attacks(0, sq, occupied) | ray_attacks(1, sq, occupied) | ray_attacks(4, sq, occupied) |
         ray_attacks(5, sq, occupied);
}
inline SquareSet bishop_attacks(int sq, SquareSet occupied) {
  return ray_attacks(2, sq, occupied) | ray_attacks(3, sq, occupied) | ray_attacks(6, sq, occupied) |
         ray_attacks(7, sq, occupied);
}

// The men of one side and kind.
inline SquareSet men(int side, int type) { return board::piece_sets.type[type] & board::piece_sets.colour[side]; }

// ---------------------------------------------------------------- the parts

// The pawn-structure terms of the pawns on the board into `entry` (its key left alone), with
// their weights added to `terms`.
template <bool Traced>
void evaluate_pawn_structure(PawnEntry& entry, Terms<Traced>& terms);

// The terms of the passed pawns that depend on the pieces and kings as well.
template <bool Traced>
void evaluate_passed_pawns(const PawnEntry& entry, const SquareSet attacked[2], Terms<Traced>& terms);

// The endgame scale of the material on the board for the side the endgame score favours.
int endgame_scale(int eg_white);

// Builds the king and pawn against king table.
void init_kpk();
// Whether White wins the position of a white king, a white pawn and a black king (squares
// 0..63), with White to move when `white_to_move`.
bool kpk_white_wins(int white_king, int white_pawn, int black_king, bool white_to_move);

}  // namespace modern
