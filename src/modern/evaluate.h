// Modern's evaluation: a tapered score of the position on the board, from weights the tuner
// fits to game results.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace modern {

// One remembered pawn structure: the pawn terms of a pawn key.
struct PawnEntry {
  board::Key key;  // the pawn key it was worked out for; 0 for an empty entry
  int32_t mg;      // the pawn terms, White's view, middlegame
  int32_t eg;      // the same for the endgame
};

constexpr int PAWN_ENTRIES = 1 << 14;  // the pawn table of one thread, a power of two

// What one thread's evaluation remembers between calls: a table of pawn structures. Fixed in
// size, so a search allocates nothing.
struct EvalCache {
  PawnEntry pawns[PAWN_ENTRIES];  // indexed by the low bits of the pawn key
  void clear();                   // forgets every entry
};

// Builds the tables of the evaluation; once at start-up.
void init_eval();

// The position on the board from the side to move's view (board::turn), in centipawns, |v| < 10000.
int evaluate(EvalCache& cache);

}  // namespace modern
