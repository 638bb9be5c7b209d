// Evaluation: material, lazy exit, piece placement, rooks, pawn structure, endgames.
#pragma once

#include <cstdint>

namespace eval {

constexpr int PHASE_MIDDLEGAME = 2;
constexpr int PHASE_PAWN_ENDING = 3;
constexpr int PHASE_PAWNLESS_ENDING = 4;

constexpr int KNIGHT_VALUE = 300;
constexpr int BISHOP_VALUE = 320;
constexpr int ROOK_VALUE = 500;
constexpr int QUEEN_VALUE = 1000;
constexpr int PAWN_VALUE = 100;

extern int game_phase;   // fixed at the search root from its material
extern int lazy_margin;  // largest positional correction seen since the last set-up
extern bool trace;       // print the evaluation trace lines (the eval test mode)

// Score of the position for the side to move; may answer early by the lazy test.
int evaluate(int alpha, int beta);

// Piece material of a signature, pawns excluded.
int material_value(uint32_t signature);
// Index into material_table for small signatures, else -1.
int material_index(uint32_t signature);
extern const int32_t material_table[128];

// Pawn score in White's view, with the per-side pawn-file masks and the packed
// weak/passed masks (word 3 of the pawn hash entry).
int evaluate_pawns(uint8_t* white_files, uint8_t* black_files, uint32_t* masks);
int Endgame_mat(int alpha, int beta);
int evaluate_bn_mate(int white_pieces, int black_pieces);

}  // namespace eval
