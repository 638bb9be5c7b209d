// The search node: mate and stalemate scores, draws by repetition and the fifty-move rule,
// table cut-offs, and the bounds that keep deep lines inside the tables.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "support/test_support.h"

using namespace search;
using namespace board;

namespace {

class Search : public SearchFixture {
 protected:
  // Makes a move inside the search line, as a node does.
  void descend(const char* san) {
    move_entry m{};
    const int end = gen_moves(turn, 0);
    for (int i = 0; i < end; ++i) {
      char text[8];
      if (std::string(move_text(move_stack[i], text)) == san) m = move_stack[i];
    }
    clear_moves(0, end);
    ASSERT_NE(m.move, 0u) << san;
    ASSERT_EQ(make_move(m, ply), 1);
    ++ply;
    turn = board::other_colour(turn);
  }
};

TEST_F(Search, MateInOneAndStalemate) {
  prepare("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  EXPECT_EQ(search::search(-INFINITE_SCORE, INFINITE_SCORE, 2, 0), MATE_SCORE - 1);
  char text[8];
  EXPECT_STREQ(move_text(pv[0][0], text), "a1a8");
  prepare("7k/5Q2/6K1/8/8/8/8/8 b - -");
  EXPECT_EQ(search::search(-INFINITE_SCORE, INFINITE_SCORE, 2, 0), 0);
  EXPECT_EQ(pv[0][0].move, 0u);
  prepare("7k/6Q1/6K1/8/8/8/8/8 b - -");
  EXPECT_EQ(search::search(-INFINITE_SCORE, INFINITE_SCORE, 2, 0), -MATE_SCORE);
}

TEST_F(Search, RepetitionFourPliesBackIsADraw) {
  prepare(START_EPD);
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) descend(m);
  ASSERT_EQ(ply_states[ply].hash_key, ply_states[0].hash_key);
  pv[ply][0].move = 1;
  EXPECT_EQ(search::search(-10, 10, 1, 100), 0);
  EXPECT_EQ(pv[ply][0].move, 0u);  // a draw inside the window empties the line
}

TEST_F(Search, PositionTwoPliesBackIsNeverCompared) {
  prepare("4k3/8/8/8/8/8/8/R3K3 w - -");
  // Two passes bring the root back with the same side to move, two plies on.
  make_null_move(0);
  ply = 1, turn = board::other_colour(turn);
  make_null_move(1);
  ply = 2, turn = board::other_colour(turn);
  ASSERT_EQ(ply_states[2].hash_key, ply_states[0].hash_key);
  pv[2][0] = move_entry{};
  EXPECT_GT(search::search(-INFINITE_SCORE, INFINITE_SCORE, 1, 100), 0);
  EXPECT_NE(pv[2][0].move, 0u);  // searched, not scored as a draw
}

TEST_F(Search, FiftyMoveRule) {
  prepare("4k3/8/8/8/8/8/8/R3K3 w - -");
  descend("a1a2");
  ply_states[ply].plies_since_conversion = 100;
  pv[ply][0].move = 1;
  EXPECT_EQ(search::search(-10, 10, 3, 100), 0);
  EXPECT_EQ(pv[ply][0].move, 0u);
  EXPECT_EQ(search_stats.moves_generated, 0u);
}

TEST_F(Search, TableCutOffsNeedDepth) {
  prepare("4k3/8/8/8/8/8/8/R3K3 w - -");
  const Key key = ply_states[0].hash_key;
  tt_store(key, make_move_word(0x00, 0x10), 500, 3, LOWER_BOUND);
  clear_search_stats();
  EXPECT_EQ(search::search(0, 100, 3, 0), 100);
  EXPECT_EQ(search_stats.search_nodes, 1);
  tt_store(key, make_move_word(0x00, 0x10), 500, 3, LOWER_BOUND);
  clear_search_stats();
  search::search(0, 100, 4, 0);
  EXPECT_GT(search_stats.search_nodes, 1);

  // An exact score below alpha comes back as it is, with the table move as the line.
  tt_store(key, make_move_word(0x00, 0x10), -300, 5, EXACT_VALUE);
  EXPECT_EQ(search::search(0, 100, 3, 0), -300);
  EXPECT_EQ(pv[0][0].kind, TT_MOVE_MARK);
  EXPECT_EQ(pv[0][0].move, make_move_word(0x00, 0x10));
  clear_ttable();
}

TEST_F(Search, DeepLinesStayInsideTheTables) {
  prepare("4k3/8/8/8/8/8/8/R3K3 w - -");
  limits.move_time = 3;  // the search stops on time well before depth 200
  const int score = iterate(200, frame::STATE_THINKING, nullptr);
  EXPECT_GT(score, 0);
  EXPECT_EQ(ply, 0);
  limits.move_time = 100;
}

}  // namespace
