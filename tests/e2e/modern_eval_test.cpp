// Modern's evaluation trace through the binary: `-t eval --style modern` lists the terms of each
// position and ends it with its total, and Classic's trace stays Classic's.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::has;
using testing_support::SuiteRun;

namespace {

std::vector<std::string> totals(const std::string& out) {
  std::vector<std::string> found;
  const std::regex total("total score: (-?[0-9]+\\.[0-9][0-9])\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), total); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

TEST(ModernEvalTrace, ListsTheTermsAndTotalOfEachPosition) {
  // A position and its colour-flipped mirror: the same total for the side to move.
  SuiteRun run({"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - id a;",
                "rnbqk2r/pppp1ppp/5n2/2b1p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - id b;"},
               {"-t", "eval", "--style", "modern"});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> found = totals(run.out());
  ASSERT_EQ(found.size(), 2u) << run.out();
  EXPECT_EQ(found[0], found[1]);
  for (const char* term : {"material", "knight squares", "bishop mobility", "king shield", "tempo", "phase: 24 of 24"})
    EXPECT_TRUE(has(run.out(), term)) << term << "\n" << run.out();
}

TEST(ModernEvalTrace, ClassicKeepsItsOwnTrace) {
  SuiteRun run({"4k3/8/8/8/8/8/4P3/4K3 w - - id c;"}, {"-t", "eval", "--style", "classic"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(totals(run.out()).size(), 1u) << run.out();
  EXPECT_FALSE(has(run.out(), "king shield")) << run.out();
}

}  // namespace
