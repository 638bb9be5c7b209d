// The layout of Modern's weight table: every term's place in one array of middlegame and
// endgame values, and the names the trace and the tuner give the blocks.
#pragma once

#include <cstdint>

namespace modern {

// A term's value in the middlegame and in the endgame, in centipawns.
struct Weight {
  int16_t mg;  // with all the pieces on the board
  int16_t eg;  // with none but kings and pawns
};

// Piece kinds in the weight table's own order, pawn first.
constexpr int KIND_PAWN = 0, KIND_KNIGHT = 1, KIND_BISHOP = 2, KIND_ROOK = 3, KIND_QUEEN = 4,
              KIND_KING = 5;
constexpr int KINDS = 6;

// The first entry of each block; a block's size is the distance to the next one.
enum WeightIndex : int {
  W_MATERIAL = 0,                       // pawn, knight, bishop, rook, queen
  W_PST = W_MATERIAL + 5,               // by kind and square (file + 8 * rank, White's view)
  W_TEMPO = W_PST + KINDS * 64,         // for the side to move
  W_COUNT = W_TEMPO + 1
};

// A named run of the table, for the trace and the tuner's output.
struct WeightBlock {
  const char* name;  // the name written in the table's source and in the trace
  int first;         // its first entry
  int size;          // its number of entries
};
constexpr WeightBlock weight_blocks[] = {
    {"material", W_MATERIAL, 5},
    {"piece squares", W_PST, KINDS * 64},
    {"tempo", W_TEMPO, 1},
};

// The weights the evaluation reads: the compiled table, replaceable by the tuner's trials.
extern Weight weights[W_COUNT];

}  // namespace modern
