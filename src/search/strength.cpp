// Strength levels: the node budget of a level and its chance of a lesser move, both read from
// a table of levels measured in games and interpolated between them.
#include <cmath>

#include "search/search.h"

namespace search {

namespace {

// A level: the nodes it searches (fewer when the clock says so) and the noise, in centipawns,
// that a lesser line's score may be raised by to beat the best's.
struct Level {
  int elo;
  double nodes;
  int noise;
};
// From MIN_ELO to MAX_ELO, rising; between two levels the nodes grow geometrically and the noise
// falls linearly. From 2200 up one line is searched; MAX_ELO is the engine's full strength, the
// clock cutting its budget at a second or two a move.
constexpr Level LEVELS[] = {
    {MIN_ELO, 1000, 200}, {1400, 4000, 170}, {1800, 35000, 55}, {2200, 400000, 0}, {MAX_ELO, 3000000, 0},
};
constexpr int LEVEL_COUNT = int(sizeof LEVELS / sizeof LEVELS[0]);
static_assert(LEVELS[0].elo == MIN_ELO && LEVELS[LEVEL_COUNT - 1].elo == MAX_ELO, "the levels span the range");

// The two levels around `elo` and how far it lies from the lower to the upper, 0..1.
int bracket(int elo, double& along) {
  int i = 0;
  while (i + 2 < LEVEL_COUNT && elo > LEVELS[i + 1].elo) ++i;
  along = double(elo - LEVELS[i].elo) / (LEVELS[i + 1].elo - LEVELS[i].elo);
  along = along < 0 ? 0 : along > 1 ? 1 : along;
  return i;
}

uint64_t random_state = 0;  // xorshift state, seeded from the clock at the first pick

uint64_t next_random() {
  if (random_state == 0) random_state = uint64_t(clock_ms()) * 0x9E3779B97F4A7C15ull | 1;
  random_state ^= random_state << 13;
  random_state ^= random_state >> 7;
  random_state ^= random_state << 17;
  return random_state;
}

int strength_noise(int elo) {
  double along = 0;
  const int i = bracket(elo, along);
  return int(LEVELS[i].noise + (LEVELS[i + 1].noise - LEVELS[i].noise) * along);
}

}  // namespace

int64_t strength_nodes(int elo) {
  double along = 0;
  const int i = bracket(elo, along);
  const Level& low = LEVELS[i];
  const Level& high = LEVELS[i + 1];
  return int64_t(low.nodes * std::pow(high.nodes / low.nodes, along));
}

int strength_lines(int elo) { return strength_noise(elo) > 0 ? LESSER_LINES : 1; }

int strength_pick(const int* scores, int count, int elo) {
  const int noise = strength_noise(elo);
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
