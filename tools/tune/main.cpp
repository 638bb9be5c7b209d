// The tuner's command: reads the games, fits the logistic constant and then the weights, reports
// the error before and after on the held-out games, and writes the weight table as source.
//   morvelin_tune [--epochs N] [--rate R] [--decay D] [--out FILE] GAMES.pgn...
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "frame/frame.h"
#include "modern/evaluate.h"
#include "modern/weights.h"
#include "modern/weights_start.h"
#include "tune.h"

namespace {

constexpr int DEFAULT_EPOCHS = 800;
constexpr double DEFAULT_RATE = 1.0;    // centipawns per step at the start of Adam
constexpr double DEFAULT_DECAY = 2e-9;  // the pull towards the starting weights, per squared centipawn
constexpr int PER_LINE = 8;           // entries on one line of the written table
constexpr int SQUARE_BLOCK = 64;      // a block of this size is a square table, written by rank

bool write_table(const char* path, const tune::Params& p, const char* how) {
  FILE* out = std::fopen(path, "w");
  if (!out) return false;
  std::fprintf(out,
               "// Modern's weight table, {middlegame, endgame} in centipawns, in the order of weights.h.\n"
               "// Written by the tuner (make tune): %s.\n"
               "#pragma once\n\n#include \"modern/weights.h\"\n\nnamespace modern {\n\n"
               "inline constexpr Weight WEIGHT_TABLE[W_COUNT] = {\n",
               how);
  for (const modern::WeightBlock& b : modern::weight_blocks) {
    std::fprintf(out, "    // %s%s\n", b.name, b.size == SQUARE_BLOCK ? ", rank 1 first" : "");
    for (int i = 0; i < b.size; i += PER_LINE) {
      std::fprintf(out, "   ");
      for (int j = i; j < b.size && j < i + PER_LINE; ++j)
        std::fprintf(out, " {%ld, %ld},", std::lround(p.value[b.first + j][0]), std::lround(p.value[b.first + j][1]));
      std::fprintf(out, "\n");
    }
  }
  std::fprintf(out, "};\n\n}  // namespace modern\n");
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int epochs = DEFAULT_EPOCHS;
  double rate = DEFAULT_RATE;
  double decay = DEFAULT_DECAY;
  const char* out_path = nullptr;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--epochs") && i + 1 < argc)
      epochs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--rate") && i + 1 < argc)
      rate = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--decay") && i + 1 < argc)
      decay = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out_path = argv[++i];
    else
      files.push_back(argv[i]);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--epochs N] [--rate R] [--decay D] [--out weights_table.h] GAMES.pgn...\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  frame::set_defaults();
  board::init_hash_keys();
  modern::init_eval();
  // Every run starts from the hand-set weights, which also tell the quiet positions apart, so that
  // a run repeats whatever table is compiled in.
  std::memcpy(modern::weights, modern::HAND_SET_WEIGHTS, sizeof modern::weights);

  tune::Samples samples;
  for (const char* file : files) {
    const tune::ReadCounts c = tune::read_games(file, samples);
    std::printf("%s: %ld games, %ld positions, %ld quiet kept, %ld games cut at an unreadable move\n", file, c.games,
                c.positions, c.quiet, c.bad_moves);
  }
  std::printf("%zu training positions, %zu held out (every tenth game), read in %.0f s\n", samples.train.size(),
              samples.held.size(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (samples.train.empty()) return 1;

  auto* params = new tune::Params;
  for (int w = 0; w < modern::W_COUNT; ++w) {
    params->value[w][0] = modern::HAND_SET_WEIGHTS[w].mg;
    params->value[w][1] = modern::HAND_SET_WEIGHTS[w].eg;
  }
  const double k = tune::fit_k(samples, *params);
  const double before = tune::mean_error(samples, samples.held, *params, k);
  std::printf("logistic constant k = %.4f; error before: training %.6f, held-out %.6f\n", k,
              tune::mean_error(samples, samples.train, *params, k), before);
  tune::fit_weights(samples, *params, k, epochs, rate, decay);
  const double after = tune::mean_error(samples, samples.held, *params, k);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("held-out error before %.6f, after %.6f; %.0f s in all\n", before, after, seconds);
  if (out_path) {
    char how[256];
    std::snprintf(how, sizeof how, "%zu positions, held-out error %.5f before, %.5f after", samples.train.size(),
                  before, after);
    if (!write_table(out_path, *params, how)) {
      std::fprintf(stderr, "cannot write %s\n", out_path);
      return 1;
    }
    std::printf("wrote %s\n", out_path);
  }
  return 0;
}
