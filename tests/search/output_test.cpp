// Thinking lines in console and XBoard form, and the statistics report.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "support/test_support.h"

using namespace search;
using board::make_move_word;

namespace {

class Thinking : public ::testing::Test {
 protected:
  void SetUp() override {
    flags_ = frame::settings.flags;
    frame::settings.flags |= frame::FLAG_POST;
    frame::settings.flags &= ~frame::FLAG_XBOARD;
    for (auto& row : pv) row[0] = move_entry{};
    clear_search_stats();
    eval::eval_stats.eval_count = 12345;
  }
  void TearDown() override { frame::settings.flags = flags_; }
  void line(std::initializer_list<uint32_t> moves) {
    int i = 0;
    for (uint32_t m : moves) {
      pv[0][i] = move_entry{};
      pv[0][i++].move = m;
    }
    pv[0][i] = move_entry{};
  }
  std::string print(int depth, int kind, int score, double seconds) {
    return testing_support::capture_stdout([&] { print_thinking(stdout, depth, kind, score, seconds); });
  }
  unsigned flags_ = 0;
};

const uint32_t E2E4 = make_move_word(0x14, 0x34), E7E5 = make_move_word(0x64, 0x44);

TEST_F(Thinking, ConsoleForm) {
  line({E2E4, E7E5});
  EXPECT_EQ(print(5, LINE_ITERATION, 35, 1.23), " 5.    0.35  1.23    12345     e2e4  e7e5  \n");
  EXPECT_EQ(print(7, LINE_NEW_BEST, 29997, 0.5), " 7&  MAT002  0.50    12345     e2e4  e7e5  \n");
  EXPECT_EQ(print(3, LINE_FAIL_LOW, -29801, 0), " 3- -MAT099  0.00    12345     e2e4  e7e5  \n");
  EXPECT_EQ(print(3, LINE_FAIL_HIGH, 29800, 0), " 3+  298.00  0.00    12345     e2e4  e7e5  \n");
  EXPECT_EQ(print(3, 9, 29801, 0), " 3?  MAT100  0.00    12345     e2e4  e7e5  \n");
}

TEST_F(Thinking, XBoardFormGivesCentiseconds) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  line({E2E4, E7E5});
  EXPECT_EQ(print(5, LINE_ITERATION, 35, 1.0), "  5.     35  100    12345 T5 e2e4  e7e5  \n");
}

TEST_F(Thinking, LongLinesTableMovesAndSilence) {
  line({E2E4, E7E5, E2E4, E7E5, E2E4, E7E5, E2E4, E7E5, E2E4});
  EXPECT_EQ(print(1, 1, 0, 0),
            " 1.    0.00  0.00    12345     e2e4  e7e5  e2e4  e7e5  e2e4  e7e5  e2e4  e7e5  "
            "\n                               e2e4  \n");
  line({E2E4});
  pv_set_tt_move(1, E7E5);
  pv_update(0, pv[0][0]);
  EXPECT_EQ(print(2, 1, 0, 0), " 2.    0.00  0.00    12345     e2e4  e7e5  <HT>\n");
  line({});
  EXPECT_EQ(print(2, 1, 0, 0), " 2.    0.00  0.00    12345     \n");
  frame::settings.flags &= ~frame::FLAG_POST;
  EXPECT_EQ(print(2, 1, 0, 0), "");
}

TEST(SearchStats, ReportSurvivesAnEmptySearch) {
  clear_search_stats();
  const std::string out = testing_support::capture_stdout([] { print_search_stats(0); });
  EXPECT_NE(out.find("evals:0 (full:0 lazy:0.00%), time: 0.00 [0.00 Knps]"), std::string::npos) << out;
  EXPECT_NE(out.find("pawn hash: hits: 0 misses: 0 (0.000%)"), std::string::npos);
  eval::eval_stats.eval_count = 100;
  eval::eval_stats.full_eval_count = 25;
  search_stats.search_nodes = 1000;
  search_stats.quies_nodes = 3000;
  eval::eval_stats.pawn_hits = 3;
  eval::eval_stats.pawn_misses = 1;
  const std::string two = testing_support::capture_stdout([] { print_search_stats(2); });
  EXPECT_NE(two.find("evals:100 (full:25 lazy:75.00%), time: 2.00 [2.00 Knps]"), std::string::npos) << two;
  EXPECT_NE(two.find("quies: 0.0 million (75.00%)"), std::string::npos) << two;
  EXPECT_NE(two.find("pawn hash: hits: 3 misses: 1 (75.000%)"), std::string::npos) << two;
}

}  // namespace
