// Strength levels: the budget rises with the level, and the chance of a lesser line stays among
// lines within the level's reach, never trading a mate or walking into one.
#include <gtest/gtest.h>

#include <vector>

#include "search/search.h"

using namespace search;

namespace {

constexpr int TRIALS = 2000;

// How often each of the lines is picked at the level.
std::vector<int> picks(const std::vector<int>& scores, int elo) {
  std::vector<int> count(scores.size(), 0);
  for (int t = 0; t < TRIALS; ++t) ++count[size_t(strength_pick(scores.data(), int(scores.size()), elo))];
  return count;
}

TEST(Strength, TheBudgetRisesWithTheLevel) {
  int64_t last = 0;
  for (int elo = MIN_ELO; elo <= MAX_ELO; elo += 50) {
    const int64_t nodes = strength_nodes(elo);
    EXPECT_GE(nodes, last) << elo;
    last = nodes;
  }
  EXPECT_GT(strength_nodes(MIN_ELO), 0);
  EXPECT_GT(strength_nodes(MAX_ELO), 100 * strength_nodes(MIN_ELO));
}

TEST(Strength, LesserLinesOnlyWithinTheLevelsReach) {
  struct Case {
    std::vector<int> scores;  // best first
    int elo;
    std::vector<bool> may_pick;  // lines that may come out
    bool lesser_seen;            // some lesser line is picked in TRIALS
  } cases[] = {
      {{30, 20, 10, 0}, MIN_ELO, {true, true, true, true}, true},
      {{30, 20, 10, 0}, MAX_ELO, {true, false, false, false}, false},  // full strength: the best
      {{30, 20, -1000, -2000}, MIN_ELO, {true, true, false, false}, true},  // a blunder is out of reach
      {{MATE_SCORE - 5, 10, 0}, MIN_ELO, {true, false, false}, false},   // a mate is kept
      {{0, -10, -(MATE_SCORE - 4)}, MIN_ELO, {true, true, false}, true},  // nor walked into
  };
  for (const Case& c : cases) {
    const std::vector<int> count = picks(c.scores, c.elo);
    int lesser = 0;
    for (size_t k = 0; k < count.size(); ++k) {
      if (!c.may_pick[k]) {
        EXPECT_EQ(count[k], 0) << "line " << k << " at " << c.elo;
      }
      if (k > 0) lesser += count[k];
    }
    EXPECT_EQ(lesser > 0, c.lesser_seen) << c.scores[0] << " at " << c.elo;
  }
}

}  // namespace
