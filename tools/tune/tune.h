// The tuner of Modern's weights: quiet positions from games with the games' results, and the
// fit of the logistic curve and of the weights to them.
#pragma once

#include <cstdint>
#include <vector>

#include "modern/evaluate.h"

namespace tune {

// One weight's use in a position: the weight and White's count minus Black's.
struct Use {
  int16_t weight;  // index into modern::weights
  int16_t count;   // White's uses minus Black's
};

// A position as the linear model sees it.
struct Sample {
  uint32_t first;  // its first Use in Samples::uses
  uint16_t uses;   // how many
  uint8_t phase;   // material phase, 0..MAX_PHASE
  uint8_t scale;   // the score's scale, out of SCALE_NORMAL
  float result;    // the game's result for White: 1, 0.5 or 0
};

struct Samples {
  std::vector<Sample> train;  // nine games in ten
  std::vector<Sample> held;   // every tenth game, kept out of the fit
  std::vector<Use> uses;      // the uses of all samples, in order
};

// What reading the games found.
struct ReadCounts {
  long games = 0;       // games with a result read to their end or to an unreadable move
  long positions = 0;   // positions seen after the opening plies
  long quiet = 0;       // of them, quiet and kept
  long bad_moves = 0;   // games cut short at a move that could not be read
};

// Reads the games of a PGN file, keeping the quiet positions of those with a result.
ReadCounts read_games(const char* path, Samples& samples);

// The weights as the fit moves them: middlegame and endgame value of each entry.
struct Params {
  double value[modern::W_COUNT][2];
};

// The evaluation of a sample, White's view, from the given weights.
double linear_eval(const Samples& s, const Sample& x, const Params& p);
// Mean squared error between results and the logistic curve of the evaluations with constant k.
double mean_error(const Samples& s, const std::vector<Sample>& set, const Params& p, double k);
// The k that fits the curve best to the current weights.
double fit_k(const Samples& s, const Params& p);
// Adam over every weight, for `epochs` passes over the training set, reporting as it goes;
// `decay` pulls each weight towards where it started (the error plus decay times the squared
// distance is minimised), so that weights the games say little about stay near their hand-set values.
void fit_weights(const Samples& s, Params& p, double k, int epochs, double rate, double decay);

}  // namespace tune
