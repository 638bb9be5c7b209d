// The Modern search on its own: mate and stalemate scores, the node and the hard time limit, and
// the table's keeping of mates and deep entries. Draws by repetition are driven through the
// protocol (tests/e2e/modern_test.cpp), which keeps the game's history as a game does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "modern/modern.h"
#include "support/test_support.h"

namespace {

using modern::MATE_SCORE;

constexpr size_t TABLE_BYTES = size_t(4) << 20;

class ModernSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    modern::init_eval();
    room = std::make_unique<unsigned char[]>(TABLE_BYTES);
    modern::table_attach(table, room.get(), TABLE_BYTES);
    s = std::make_unique<modern::Search>();
    s->table = &table;
    s->hooks = {};
    modern::clear_ordering(*s);
  }
  void TearDown() override { board::ply = 0; }

  static modern::Limits depth_limit(int depth) {
    modern::Limits l{};
    l.max_depth = depth;
    return l;
  }
  int search(const std::string& fen, int depth) {
    testing_support::setup(fen);
    return modern::iterate(*s, depth_limit(depth));
  }
  std::string best() const {
    char text[8];
    return s->best.move ? board::move_text(s->best, text) : "";
  }

  std::unique_ptr<unsigned char[]> room;
  modern::Table table{};
  std::unique_ptr<modern::Search> s;
};

TEST_F(ModernSearch, MatesAndStalemateScoreByTheirDistance) {
  struct Case {
    const char* fen;
    int depth;
    int score;
    const char* move;  // "" when any move (or none) will do
  } cases[] = {
      // Back-rank mate in one.
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 4, MATE_SCORE - 1, "a1a8"},
      // Mate in two: the king takes b8 or a7 from Black's king, the rook mates.
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 6, MATE_SCORE - 3, ""},
      // Mated in one: Kb8 is forced, then Rh8.
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 6, 2 - MATE_SCORE, "a8b8"},
      // Checkmated at the root, and stalemated.
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 4, -MATE_SCORE, ""},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search(c.fen, c.depth), c.score) << c.fen;
    if (*c.move) {
      EXPECT_EQ(best(), c.move) << c.fen;
    }
  }
}

TEST_F(ModernSearch, NodeAndHardTimeLimitsStopAfterTheFirstDepth) {
  testing_support::setup("r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq - 0 7");
  modern::Limits l = depth_limit(modern::MAX_PLY);
  l.nodes = 20000;
  modern::iterate(*s, l);
  EXPECT_TRUE(s->stopped);
  EXPECT_GE(s->depths_completed, 1);
  EXPECT_NE(s->best.move, 0u);
  // A few polls past the limit at most.
  EXPECT_LT(s->counters.nodes + s->counters.qnodes, 20000 + 4 * 1024);

  l.nodes = 0;
  l.timed = true;
  l.start_ms = modern::now_ms();
  // No soft stop between iterations: the hard limit alone ends the search.
  l.soft_ms = int64_t(1) << 40;
  l.hard_ms = 200;
  modern::iterate(*s, l);
  const int64_t spent = modern::now_ms() - l.start_ms;
  EXPECT_TRUE(s->stopped);
  EXPECT_GE(s->depths_completed, 1);
  EXPECT_LT(spent, 2000);  // generous: the limit is 200 ms
}

TEST_F(ModernSearch, TableKeepsMatesRelativeToTheNodeAndDeepEntries) {
  const board::Key key = 0x123456789abcdef0ull;
  board::move_entry move{};
  move.move = board::make_move_word(0x14, 0x34);
  // A mate found 7 plies below the root, stored at ply 3, read at ply 5: two plies nearer.
  modern::table_store(table, key, 3, &move, MATE_SCORE - 7, 12, 9, modern::BOUND_EXACT);
  modern::Probe p;
  ASSERT_TRUE(modern::table_probe(table, key, 5, p));
  EXPECT_EQ(p.score, MATE_SCORE - 9);
  EXPECT_EQ(p.move.move, move.move);
  EXPECT_EQ(p.depth, 9);
  EXPECT_EQ(p.eval, 12);
  // A shallow bound of the same position keeps the deep result; a result without a move keeps the move.
  modern::table_store(table, key, 0, nullptr, 40, 12, 2, modern::BOUND_UPPER);
  ASSERT_TRUE(modern::table_probe(table, key, 0, p));
  EXPECT_EQ(p.depth, 9);
  modern::table_store(table, key, 0, nullptr, 40, 12, 10, modern::BOUND_LOWER);
  ASSERT_TRUE(modern::table_probe(table, key, 0, p));
  EXPECT_EQ(p.depth, 10);
  EXPECT_EQ(p.move.move, move.move);
  // Cleared, it holds nothing; without memory it stores and finds nothing.
  modern::table_clear(table);
  EXPECT_FALSE(modern::table_probe(table, key, 0, p));
  modern::Table none{};
  modern::table_attach(none, nullptr, 0);
  modern::table_store(none, key, 0, &move, 1, 1, 1, modern::BOUND_EXACT);
  EXPECT_FALSE(modern::table_probe(none, key, 0, p));
}

}  // namespace
