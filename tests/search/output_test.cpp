// Thinking lines in console and XBoard form, and the statistics report.
#include <gtest/gtest.h>

#include <regex>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "support/test_support.h"

using namespace search;
using board::make_move_word;

namespace {

// Fills the search's global state by hand (pv rows, statistics, option flags) and compares the
// text that print_thinking writes in its console, XBoard and UCI forms. A test sets flags and
// counts, stores a line with line() and prints it through print(); no search runs, so nodes and
// times are fixed numbers. The flags are saved and restored around a test, while the pv and the
// statistics stay behind, so SetUp resets them. A last test, without the fixture, checks the
// arithmetic of the statistics report.
class Thinking : public ::testing::Test {
 protected:
  void SetUp() override {
    flags_ = frame::settings.flags;
    // Without FLAG_POST print_thinking writes nothing, so it has to be on for the other
    // expectations to mean anything.
    frame::settings.flags |= frame::FLAG_POST;
    frame::settings.flags &= ~frame::FLAG_XBOARD;
    // A zero entry ends a line, so zeroing the first entry of a row empties the whole row.
    for (auto& row : pv) row[0] = move_entry{};
    clear_search_stats();
    eval::eval_stats.eval_count = 12345;
  }
  void TearDown() override { frame::settings.flags = flags_; }
  // Each entry is zeroed before its move is set, so no promotion or other field of an earlier line
  // shines through. The zero entry after the last move ends the line; an empty list leaves just
  // that.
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

// A square is rank and file in one hex digit each, counted from 0: 0x14 is rank 2, file e.
const uint32_t E2E4 = make_move_word(0x14, 0x34), E7E5 = make_move_word(0x64, 0x44);

TEST_F(Thinking, ConsoleForm) {
  line({E2E4, E7E5});
  EXPECT_EQ(print(5, LINE_ITERATION, 35, 1.23), " 5.    0.35  1.23    12345     e2e4  e7e5  \n");
  // A mate is 30000 less the plies to it: 29997 is 3 plies, rounded up to 2 moves.
  EXPECT_EQ(print(7, LINE_NEW_BEST, 29997, 0.5), " 7&  MAT002  0.50    12345     e2e4  e7e5  \n");
  EXPECT_EQ(print(3, LINE_FAIL_LOW, -29801, 0), " 3- -MAT099  0.00    12345     e2e4  e7e5  \n");
  EXPECT_EQ(print(3, LINE_FAIL_HIGH, 29800, 0), " 3+  298.00  0.00    12345     e2e4  e7e5  \n");
  EXPECT_EQ(print(3, 9, 29801, 0), " 3?  MAT100  0.00    12345     e2e4  e7e5  \n");
}

TEST_F(Thinking, XBoardFormIsTheProtocolLine) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  testing_support::setup(board::START_EPD);
  // Set after the position: setting one up zeroes these counters, as the 0 nodes of the promotion
  // case below show.
  search_stats.search_nodes = 1000;
  search_stats.quies_nodes = 2345;
  line({E2E4, E7E5});
  // Integer depth, centipawns, centiseconds, search and quiescence nodes, then the moves.
  EXPECT_EQ(print(5, LINE_ITERATION, 35, 1.0), "5 35 100 3345 e2e4 e7e5\n");
  EXPECT_EQ(print(5, LINE_FAIL_LOW, -120, 0.234), "5 -120 23 3345 e2e4 e7e5\n") << "no marker of any kind";
  // XBoard mates are 100000 plus the moves, with the sign of the score: 29997 gives 100002.
  EXPECT_EQ(print(7, LINE_NEW_BEST, 29997, 0.5), "7 100002 50 3345 e2e4 e7e5\n") << "mate in 2";
  EXPECT_EQ(print(3, LINE_FINAL, -29998, 0), "3 -100001 0 3345 e2e4 e7e5\n") << "mated in 1";
  EXPECT_EQ(print(3, LINE_ITERATION, 29800, 0), "3 29800 0 3345 e2e4 e7e5\n") << "not yet a mate";
  line({});
  EXPECT_EQ(print(1, LINE_ITERATION, -30000, 0), "1 -100000 0 3345 \n") << "mated on the board";
  // Nine moves: one line, coordinates only, and it ends before a move that is not legal.
  const uint32_t G1F3 = make_move_word(0x06, 0x25), G8F6 = make_move_word(0x76, 0x55);
  const uint32_t F3G1 = make_move_word(0x25, 0x06), F6G8 = make_move_word(0x55, 0x76);
  // The knights go out and back twice, so e2e4 is legal as the ninth move; the tenth finds e2
  // empty and ends the line.
  line({G1F3, G8F6, F3G1, F6G8, G1F3, G8F6, F3G1, F6G8, E2E4, E2E4});
  EXPECT_EQ(print(9, LINE_ITERATION, 0, 0), "9 0 0 3345 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 e2e4\n");
  // A table move that promotes is written with the piece it is played with.
  testing_support::setup("k7/4P3/8/8/8/8/8/K7 w - - 0 1");
  line({});
  // The stored word holds just the two squares, e7 and e8; the q in the output has to come from
  // the legal moves of the position.
  pv_set_tt_move(0, make_move_word(0x64, 0x74));
  EXPECT_EQ(print(4, LINE_ITERATION, 900, 0), "4 900 0 0 e7e8q\n");
  EXPECT_EQ(mate_moves(29997), 2);
  EXPECT_EQ(mate_moves(-29998), -1);
  EXPECT_EQ(mate_moves(100), 0);
}

TEST_F(Thinking, LongLinesTableMovesAndSilence) {
  // The console form breaks after eight moves and, unlike the other two, prints moves without
  // testing them on the board.
  line({E2E4, E7E5, E2E4, E7E5, E2E4, E7E5, E2E4, E7E5, E2E4});
  EXPECT_EQ(print(1, 1, 0, 0),
            " 1.    0.00  0.00    12345     e2e4  e7e5  e2e4  e7e5  e2e4  e7e5  e2e4  e7e5  "
            "\n                               e2e4  \n");
  line({E2E4});
  pv_set_tt_move(1, E7E5);
  // Puts the move of ply 0 in front of the line at ply 1, which is a table move, hence the <HT>
  // mark after e7e5.
  pv_update(0, pv[0][0]);
  EXPECT_EQ(print(2, 1, 0, 0), " 2.    0.00  0.00    12345     e2e4  e7e5  <HT>\n");
  line({});
  EXPECT_EQ(print(2, 1, 0, 0), " 2.    0.00  0.00    12345     \n");
  frame::settings.flags &= ~frame::FLAG_POST;
  EXPECT_EQ(print(2, 1, 0, 0), "");
}

// The UCI info line: depth, score from the side to move (mates in moves), bounds, nodes of both
// searches, nps, milliseconds, and the pv as far as it is legal from the root, a table move
// with the promotion piece it is played with.
TEST_F(Thinking, UciFormIsTheProtocolInfoLine) {
  frame::settings.flags |= frame::FLAG_UCI;
  testing_support::setup(board::START_EPD);
  search_stats.search_nodes = 1000;
  search_stats.quies_nodes = 2345;
  line({E2E4, E7E5});
  EXPECT_EQ(print(5, LINE_NEW_BEST, 35, 1.0), "info depth 5 score cp 35 nodes 3345 nps 3345 time 1000 pv e2e4 e7e5\n");
  // 3345 nodes in 0.5 s are 6690 a second; with a time of 0 the rate is given as 0.
  EXPECT_EQ(print(5, LINE_FAIL_HIGH, 29997, 0.5),
            "info depth 5 score mate 2 lowerbound nodes 3345 nps 6690 time 500 pv e2e4 e7e5\n");
  EXPECT_EQ(print(3, LINE_FAIL_LOW, -29998, 0), "info depth 3 score mate -1 upperbound nodes 3345 nps 0 time 0 pv e2e4 e7e5\n");
  // The hashfull value depends on what the table holds at the moment, so a pattern takes any
  // number there.
  EXPECT_TRUE(std::regex_match(print(3, LINE_ITERATION, -12, 0.25),
                               std::regex("info depth 3 score cp -12 nodes 3345 nps 13380 time 250 hashfull [0-9]+ pv "
                                          "e2e4 e7e5\n")));
  line({E2E4, E2E4, E7E5});
  EXPECT_EQ(print(2, LINE_NEW_BEST, 0, 0), "info depth 2 score cp 0 nodes 3345 nps 0 time 0 pv e2e4\n")
      << "the pv ends before a move that is not legal";
  line({});
  EXPECT_EQ(print(2, LINE_NEW_BEST, 0, 0), "info depth 2 score cp 0 nodes 3345 nps 0 time 0\n");

  testing_support::setup("k7/4P3/8/8/8/8/8/K7 w - - 0 1");
  pv_set_tt_move(0, make_move_word(0x64, 0x74));
  move_entry line_read[2];
  // One move is legal, and the array has room for one more entry after it.
  ASSERT_EQ(legal_pv(line_read, 2), 1);
  EXPECT_EQ(line_read[0].promotion, board::QUEEN) << "a table move promotes as the first generated promotion";
  EXPECT_EQ(board::ply, 0);
  EXPECT_TRUE(board::position_consistent()) << "the board is back at the root";
}

// With all counts and the time at zero, each percentage and rate must come out as 0 instead of a
// division by zero.
TEST(SearchStats, ReportSurvivesAnEmptySearch) {
  clear_search_stats();
  const std::string out = testing_support::capture_stdout([] { print_search_stats(0); });
  EXPECT_NE(out.find("evals:0 (full:0 lazy:0.00%), time: 0.00 [0.00 Knps]"), std::string::npos) << out;
  EXPECT_NE(out.find("pawn hash: hits: 0 misses: 0 (0.000%)"), std::string::npos);
  eval::eval_stats.eval_count = 100;
  eval::eval_stats.full_eval_count = 25;
  // 4000 nodes in 2 s are 2.00 Knps, and 3000 of them in quiescence are 75%.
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
