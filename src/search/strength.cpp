// Strength levels: the node budget of a level and its chance of a lesser move.
#include <cmath>

#include "search/search.h"

namespace search {

namespace {

// The budget doubles every ELO_PER_DOUBLING above MIN_ELO, from BASE_NODES.
constexpr double BASE_NODES = 300;
constexpr double ELO_PER_DOUBLING = 160;
// A lesser line is played when its score, raised by noise of up to this many centipawns, beats
// the best's: NOISE_AT_MIN at MIN_ELO, falling by NOISE_PER_ELO, none from NOISE_FREE_ELO up.
constexpr int NOISE_AT_MIN = 300;
constexpr int NOISE_FREE_ELO = 2400;
constexpr double NOISE_PER_ELO = double(NOISE_AT_MIN) / (NOISE_FREE_ELO - MIN_ELO);

uint64_t random_state = 0;  // xorshift state, seeded from the clock at the first pick

uint64_t next_random() {
  if (random_state == 0) random_state = uint64_t(clock_ms()) * 0x9E3779B97F4A7C15ull | 1;
  random_state ^= random_state << 13;
  random_state ^= random_state >> 7;
  random_state ^= random_state << 17;
  return random_state;
}

}  // namespace

int64_t strength_nodes(int elo) {
  return int64_t(BASE_NODES * std::exp2(double(elo - MIN_ELO) / ELO_PER_DOUBLING));
}

int strength_pick(const int* scores, int count, int elo) {
  const int noise = elo >= NOISE_FREE_ELO ? 0 : int(NOISE_AT_MIN - NOISE_PER_ELO * (elo - MIN_ELO));
  if (noise <= 0 || count < 2) return 0;
  int pick = 0;
  int64_t best = INT64_MIN;
  for (int k = 0; k < count; ++k) {
    // A mate is never thrown away for noise, nor walked into: noise lives among ordinary scores.
    const bool mate = scores[k] > MATE_THRESHOLD || scores[k] < -MATE_THRESHOLD;
    const int64_t raised = int64_t(scores[k]) + (mate ? 0 : int64_t(next_random() % uint64_t(noise + 1)));
    if (raised > best) {
      best = raised;
      pick = k;
    }
  }
  return pick;
}

}  // namespace search
