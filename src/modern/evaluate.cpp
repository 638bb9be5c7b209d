// Modern's evaluation: material and piece squares, tapered between middlegame and endgame.
#include "modern/evaluate.h"

#include <cstring>

#include "modern/weights_table.h"

namespace modern {

Weight weights[W_COUNT];

namespace {

// Phase weight of each kind (pawns and kings count nothing); the full board adds up to MAX_PHASE.
constexpr int PHASE_OF[KINDS] = {0, 1, 1, 2, 4, 0};
constexpr int MAX_PHASE = 24;
// The board's piece types by kind.
constexpr int TYPE_OF[KINDS] = {board::PAWN, board::KNIGHT, board::BISHOP, board::ROOK, board::QUEEN,
                                board::KING};

}  // namespace

void EvalCache::clear() { std::memset(pawns, 0, sizeof pawns); }

void init_eval() { std::memcpy(weights, WEIGHT_TABLE, sizeof weights); }

int evaluate(EvalCache&) {
  int mg = 0, eg = 0, phase = 0;
  for (int side = 0; side < 2; ++side) {
    const int sign = side == 0 ? 1 : -1;
    // Black's squares are mirrored onto White's ranks: the table is written for White.
    const int flip = side == 0 ? 0 : 56;
    for (int kind = 0; kind < KINDS; ++kind) {
      board::SquareSet set = board::piece_sets.type[TYPE_OF[kind]] & board::piece_sets.colour[side];
      for (; set; set &= set - 1) {
        const int sq = board::first_square(set) ^ flip;
        const Weight& pst = weights[W_PST + kind * 64 + sq];
        int wmg = pst.mg, weg = pst.eg;
        if (kind != KIND_KING) {
          wmg += weights[W_MATERIAL + kind].mg;
          weg += weights[W_MATERIAL + kind].eg;
        }
        mg += sign * wmg;
        eg += sign * weg;
        phase += PHASE_OF[kind];
      }
    }
  }
  if (phase > MAX_PHASE) phase = MAX_PHASE;
  int score = (mg * phase + eg * (MAX_PHASE - phase)) / MAX_PHASE;
  if (board::turn != board::WHITE) score = -score;
  score += (weights[W_TEMPO].mg * phase + weights[W_TEMPO].eg * (MAX_PHASE - phase)) / MAX_PHASE;
  return score;
}

}  // namespace modern
