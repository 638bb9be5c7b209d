// Modern's evaluation: a tapered score of the position on the board, from weights the tuner
// fits to game results.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "modern/weights.h"

namespace modern {

// One remembered pawn structure: the terms that depend on the pawns alone, the sets the rest of
// the evaluation reads from them, and the kings' shelter for the king squares last seen with them.
struct PawnEntry {
  board::Key key;                // the pawn key it was worked out for; 0 for an empty entry
  board::SquareSet passed[2];    // the passed pawns of White, of Black
  board::SquareSet attacks[2];   // the squares each side's pawns attack
  board::SquareSet reach[2];     // the squares each side's pawns attack now or after advancing
  int32_t mg;                    // the pawn-structure terms, White's view, middlegame
  int32_t eg;                    // the same for the endgame
  int16_t shelter_mg;            // shield, storm and open files of both kings, White's view, middlegame
  int16_t shelter_eg;            // the same for the endgame
  uint8_t kings[2];              // the squares (0..63) of the kings the shelter is for; equal: none yet
  uint8_t unused[2];             // pads the record to a whole number of words
};
static_assert(sizeof(PawnEntry) == 72, "a pawn entry is nine words");

constexpr int PAWN_ENTRIES = 1 << 13;  // the pawn table of one thread, a power of two

// What one thread's evaluation remembers between calls: a table of pawn structures. Fixed in
// size, so a search allocates nothing.
struct EvalCache {
  PawnEntry pawns[PAWN_ENTRIES];  // indexed by the low bits of the pawn key
  void clear();                   // forgets every entry
};

// Builds the tables of the evaluation (the weights, the king and pawn against king table);
// once at start-up.
void init_eval();

// The position on the board from the side to move's view (board::turn), in centipawns, |v| < 10000.
int evaluate(EvalCache& cache);

// An evaluation that evaluate hands over to when set, so that Modern's search can be measured
// on another; nullptr (the default) for Modern's own.
using EvaluationFunction = int (*)(EvalCache& cache);
extern EvaluationFunction replacement_evaluation;

// The tapered score is multiplied by scale / SCALE_NORMAL in drawish endings; 0 is a dead draw.
constexpr int SCALE_NORMAL = 64;
constexpr int MAX_PHASE = 24;  // the material phase of the full set of pieces

// How each weight entered one evaluation: the tuner's linear model and the trace's listing.
struct EvalTrace {
  int16_t count[W_COUNT][2];  // how often each weight counted for White, for Black
  int phase;                  // material phase, MAX_PHASE with every piece on, 0 with none
  int scale;                  // the score's scale, SCALE_NORMAL unless a drawish ending
  bool special;               // a rule outside the weights added to the score (the mop-up of a bare king)
  int score;                  // the evaluation's result, White's view
};

// The same evaluation as evaluate, filling `trace`, without the pawn table; White's view.
int evaluate_traced(EvalTrace& trace);

// Prints the terms of the position on the board, as `-t eval` shows them, and returns the
// evaluation from the side to move's view.
int print_eval_trace();

}  // namespace modern
