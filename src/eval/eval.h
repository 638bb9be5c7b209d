// Evaluation: material, lazy exit, piece placement, rooks, pawn structure, endgames.
#pragma once

#include <cstdint>

namespace eval {

constexpr int PHASE_MIDDLEGAME = 2;
constexpr int PHASE_PAWN_ENDING = 3;
constexpr int PHASE_PAWNLESS_ENDING = 4;

extern int game_phase;
extern int lazy_margin;

}  // namespace eval
