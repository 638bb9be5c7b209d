// Solving an EPD suite through the binary: judging bm and am, the final statistics, the
// failure list, the time table, the per-depth table, the depth limit, and the eval traces.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::has;
using testing_support::SuiteRun;

namespace {

const char* const START_W = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(HarnessSolve, JudgesBestAndAvoidMovesAndReports) {
  const std::vector<std::string> lines = {
      "# back-rank mate, the only move that wins at once",
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate1\";",
      std::string(START_W) + " am a3; id \"avoid\";",
      "123456789",
      std::string(START_W) + " id \"no operands\";",
      std::string(START_W) + " bm a3; id \"unlikely\";",
      // White wins the queen: cxd5 is the only capture of it (written with the x and the check sign).
      "4k3/8/8/3q4/2P5/8/8/4K3 w - - bm cxd5+; id \"queen\";",
  };
  SuiteRun s(lines, {"--maxdepth", "3", "-x"});
  ASSERT_EQ(s.status, 0) << s.engine->err();
  const std::string& out = s.out();
  EXPECT_TRUE(has(out, "pos: \"mate1\" \tSolution: Rd8# Avoid: none\n")) << out;
  EXPECT_TRUE(has(out, "pos: \"avoid\" \tSolution: none Avoid: a3\n"));
  EXPECT_TRUE(has(out, "Correct (1)\n")) << out;
  EXPECT_TRUE(has(out, "Correct (2)\n"));
  EXPECT_TRUE(has(out, "Wrong (3)\n"));
  EXPECT_TRUE(has(out, "Wrong (4)\n"));
  EXPECT_TRUE(has(out, "Correct (5)\n"));
  EXPECT_TRUE(has(out, "\nTotal stats:Correct 3 of 5 \n")) << out;
  EXPECT_TRUE(has(out, "Failure list:\n3\t4\t\n")) << out;
  EXPECT_TRUE(has(out, "\n\n          0   1   2   3   4   5   6   7   8   9\n"
                       "       ----------------------------------------\n"
                       "   0 |    0   0   -   -   0\n"))
      << out;
  // Every position completed depths 1 to 3; nothing deeper was searched.
  EXPECT_TRUE(std::regex_search(out, std::regex("ply  1: avg\\. nodes: +[0-9]+ \\(   5\\)\n"
                                                "ply  2: avg\\. nodes: +[0-9]+ \\(   5\\)\n"
                                                "ply  3: avg\\. nodes: +[0-9]+ \\(   5\\)\nTotal test duration: ")))
      << out;
  EXPECT_FALSE(has(out, "ply  4:"));
  EXPECT_FALSE(has(out, " +----+"));  // XBoard mode: no diagrams
  EXPECT_TRUE(has(out, "evals:"));    // the statistics after every position
  EXPECT_TRUE(has(s.log(), "init:validate_epd_buf:skipped buffer with length 9.\n"));
}

TEST(HarnessSolve, UnreadableSolutionWordMatchesNothing) {
  SuiteRun s({std::string(START_W) + " bm Qh5 e4; id \"bad word\";"}, {"--maxdepth", "2", "-x"});
  ASSERT_EQ(s.status, 0);
  // Qh5 is no legal move here; e4 may or may not be the engine's choice.
  EXPECT_TRUE(has(s.engine->err(), "Could not parse solution:\nQh5 e4\nQh5\n")) << s.engine->err();
  EXPECT_TRUE(has(s.out(), "Total stats:Correct ")) << s.out();
}

// A position without a king and a line of junk among good positions: each is reported with its
// line number and counted as not solved; the run goes on to its totals and its exit status
// tells of the unusable lines. Every mode goes through the whole file the same way.
TEST(HarnessSolve, UnusableLinesCountAsNotSolvedAndTheRunGoesOn) {
  const std::vector<std::string> lines = {
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate1\";",
      "8/8/8/8/8/8/8/4K3 w - - bm Kd2; id \"no black king\";",
      "junk junk junk junk junk",
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate1 again\";",
  };
  SuiteRun s(lines, {"-t", "solve", "--maxdepth", "2", "-x"});
  EXPECT_EQ(s.status, 3) << s.engine->err();
  EXPECT_EQ(s.engine->err(),
            "init: line 2 is not a position (each side needs exactly one king): skipped.\n"
            "init: line 3 is not a position (char: j unexpected): skipped.\n");
  const std::string& out = s.out();
  EXPECT_TRUE(has(out, "Correct (1)\nWrong (2)\nWrong (3)\n")) << out;
  EXPECT_TRUE(has(out, "Correct (4)\n")) << out;
  EXPECT_TRUE(has(out, "\nTotal stats:Correct 2 of 4 \n")) << out;
  EXPECT_TRUE(has(out, "Failure list:\n2\t3\t\n")) << out;
  EXPECT_TRUE(has(out, "   0 |    0   -   -   0\n")) << out;
  EXPECT_TRUE(has(out, "Total test duration: ")) << out;
  EXPECT_TRUE(has(out, "Unusable lines: 2.\n")) << out;

  for (const char* mode : {"eval", "see", "search", "movegen", "make"}) {
    SuiteRun m(lines, {"-t", mode, "--maxdepth", "1", "-x"});
    EXPECT_EQ(m.status, 3) << mode << m.engine->err();
    EXPECT_TRUE(has(m.engine->err(), "init: line 3 is not a position")) << mode;
    EXPECT_TRUE(has(m.out(), "Total test duration: ")) << mode << m.out();
    EXPECT_TRUE(has(m.out(), "Unusable lines: 2.\n")) << mode << m.out();
  }
}

TEST(HarnessSolve, DepthAboveTheStatisticsIsLoweredTo40) {
  // Bare kings: forty iterations take a fraction of a second.
  SuiteRun s({"8/8/8/4k3/8/8/8/4K3 w - - id kings;"}, {"--maxdepth", "50", "-x"});
  ASSERT_EQ(s.status, 0) << s.engine->err();
  EXPECT_TRUE(has(s.log(), "search depth 50 lowered to 40")) << s.log();
  EXPECT_TRUE(has(s.out(), "ply 40: avg. nodes:")) << s.out();
  EXPECT_FALSE(has(s.out(), "ply 41:"));
  EXPECT_FALSE(has(s.engine->err(), "ply: 40"));
}

TEST(HarnessSolve, ReportsTheSpeedWhenTheRunTookTime) {
  SuiteRun s({"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - bm f6; id BK.23"}, {"--time", "0.5", "-x"});
  ASSERT_EQ(s.status, 0);
  EXPECT_TRUE(std::regex_search(s.out(), std::regex("[0-9]+K total nodes, plies: [0-9]+ \\(avg: [0-9]+\\.[0-9]{2} \\), "
                                                    "time: [0-9]+\\.[0-9]{2}s, \\[ [0-9]+\\.[0-9]{2} Knps\\]\n"
                                                    "Failure list:\n")))
      << s.out();
  EXPECT_TRUE(has(s.out(), "Thinking time per move: 0.5 seconds.\n"));
}

TEST(HarnessEval, TracesTheStartPosition) {
  SuiteRun s({std::string(START_W) + " id start;"}, {"-t", "eval"});
  ASSERT_EQ(s.status, 0);
  const std::string& out = s.out();
  EXPECT_TRUE(has(out, " +----+----+")) << out;
  EXPECT_TRUE(has(out, "Material: 0 (wpieces: 3240 bpieces: 3240 wpawn 800 bpawn 800)\n")) << out;
  EXPECT_TRUE(has(out, "total score after static piece eval: ")) << out;
  EXPECT_TRUE(has(out, "total score: 0.00\n\n")) << out;
  EXPECT_FALSE(has(out, "total positions"));
}

}  // namespace
