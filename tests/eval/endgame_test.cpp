// Endgames: material that cannot mate, the drive of a bare king, the bishop-and-knight
// corners, king centralisation with pawns and the endgame lazy exit.
#include <gtest/gtest.h>

#include <string>

#include "eval/eval.h"
#include "search/search.h"
#include "support/test_support.h"

using testing_support::setup;

namespace {

// With the window -WIDE to WIDE the lazy exit stays out of the way, so a test sees the full score.
constexpr int WIDE = search::INFINITE_SCORE;

class Endgame : public ::testing::Test {
 protected:
  // Phase and trace are globals of the evaluator that setup() leaves alone, so without this reset
  // the next test would inherit an ending phase or print traces.
  void TearDown() override {
    eval::game_phase = eval::PHASE_MIDDLEGAME;
    eval::trace = false;
  }
  // Loads the position, sets the phase, then evaluates. The result is from the side to move's
  // view, and setup() also zeroes the counters, so each call starts a fresh count.
  static int score(const char* fen, int phase, int alpha = -WIDE, int beta = WIDE) {
    setup(fen);
    eval::game_phase = phase;
    return eval::evaluate(alpha, beta);
  }
};

struct EndgameCase {
  const char* fen;
  int score;
  const char* what;
};

// Kings count 0 in a corner, 3 on e1 or e8, 8 on e6 and 10 on d4. Against a bare king the winner
// adds his own king's value and loses five times the defender's: two bishops give 640 + 3 - 15 =
// 628. With pieces on both sides just the weaker side's king counts: 500 - 320 - 5 * 3 = 165.
// Bishop and knight instead lose 3 per step from the corner of the bishop's colour.
TEST_F(Endgame, PawnlessEndings) {
  const EndgameCase cases[] = {
      {"7R/8/8/8/3K4/8/8/k7 w - -", 510, "KR-K, defender in the corner: 500 + 10 - 5 * 0"},
      {"7R/8/8/8/3K4/8/8/k7 b - -", -510, "the same, black to move"},
      {"8/8/4k3/8/3K4/8/8/7R w - -", 470, "KR-K, defender on e6: 500 + 10 - 5 * 8"},
      {"4k3/8/8/8/8/8/8/q3K3 w - -", -988, "KQ-K for Black: -1000 + 5 * 3 - 3"},
      {"4k3/8/8/8/8/8/8/4KN2 w - -", 0, "KN-K"},
      {"4k3/8/8/8/8/8/8/4KN2 b - -", 0, "KN-K, black to move"},
      {"4k3/8/8/8/8/8/8/4KB2 w - -", 0, "KB-K"},
      {"4kn2/8/8/8/8/8/8/4K3 b - -", 0, "K-KN"},
      {"4k3/8/8/8/8/8/8/3NKN2 w - -", 0, "KNN-K"},
      {"3nkn2/8/8/8/8/8/8/4K3 w - -", 0, "K-KNN"},
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, "bare kings"},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 640 + 3 - 15, "two bishops can mate"},
      {"4k3/8/8/8/8/8/8/R3K2b w - -", 180 - 15, "KR-KB: difference - 5 * black king"},
      {"r3k2B/8/8/8/8/8/8/4K3 w - -", -180 + 15, "KB-KR: difference + 5 * white king"},
      {"r3k3/8/8/8/8/8/8/R3K3 w - -", 0, "equal pieces"},
      {"8/8/8/N7/8/8/4BK2/7k w - -", 625, "KBN-K, light bishop, king in the light corner h1"},
      {"8/8/8/N7/8/2K5/4B3/k7 w - -", 605, "KBN-K, light bishop, king in the dark corner: 620 + 6 - 3 * 7"},
      {"8/8/8/N7/8/2K5/3B4/k7 w - -", 626, "KBN-K, dark bishop, king in the dark corner"},
      {"K7/8/2k5/3b4/8/8/8/n7 w - -", -626, "black KBN against the king in the light corner a8"},
      {"K7/8/2k5/3b4/8/8/8/n7 b - -", 626, "the same, black to move"},
  };
  for (const EndgameCase& c : cases) EXPECT_EQ(score(c.fen, eval::PHASE_PAWNLESS_ENDING), c.score) << c.what;
}

// Here both kings have weight one: material 100, pawns -19, plus White's king value, minus
// Black's. With the black king on d5 that is 100 - 19 + 3 - 10 = 74.
TEST_F(Endgame, PawnEndingsCentraliseTheKings) {
  const EndgameCase cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", 81, "100 + pawn -19, kings on e1 and e8 cancel"},
      {"4k3/8/8/8/8/8/4P3/4K3 b - -", -81, "the same, black to move"},
      {"8/8/8/3k4/8/8/4P3/4K3 w - -", 74, "black king on d5: 3 - 10"},
  };
  for (const EndgameCase& c : cases) EXPECT_EQ(score(c.fen, eval::PHASE_PAWN_ENDING), c.score) << c.what;
}

TEST_F(Endgame, LazyExitLeavesCounterAndMargin) {
  // Material 100 plus the margin 100 is 200, below alpha 201, so bare material comes back and the
  // pawn table is not even probed.
  EXPECT_EQ(score("4k3/8/8/8/8/8/4P3/4K3 w - -", eval::PHASE_PAWN_ENDING, 201, 400), 100);
  EXPECT_EQ(eval::eval_stats.full_eval_count, 0);
  EXPECT_EQ(eval::eval_stats.pawn_misses, 0u);
  EXPECT_EQ(eval::lazy_margin, 100);
  // Called directly because score() would run setup() again and clear the counters checked around
  // it.
  EXPECT_EQ(eval::evaluate(200, 400), 81);  // 100 + 100 is not below 200
  EXPECT_EQ(eval::eval_stats.full_eval_count, 1);
  // Pawnless endings are never lazy and do not count as full evaluations.
  EXPECT_EQ(score("7R/8/8/8/3K4/8/8/k7 w - -", eval::PHASE_PAWNLESS_ENDING, 1000, 2000), 510);
  // The earlier count of 1 is gone because score() went through setup(); this ending added nothing
  // to it.
  EXPECT_EQ(eval::eval_stats.full_eval_count, 0);
}

TEST_F(Endgame, Traces) {
  // The pawn lines add up to -1 - 10 - 10 + 2 = -19; the king values 3 and 3 cancel, which leaves
  // 81.
  setup("4k3/8/8/8/8/8/4P3/4K3 w - -");
  eval::game_phase = eval::PHASE_PAWN_ENDING;
  eval::trace = true;
  std::string out = testing_support::capture_stdout([] { eval::evaluate(-WIDE, WIDE); });
  EXPECT_EQ(out,
            "Endgame_mat: 100 (wpieces: 0 bpieces: 0 wpawn 100 bpawn 0)\n"
            "static pawn score: -1\n"
            "w pawn on e2 isolated [-10]\n"
            "w isolated pawn half-open e2 [-10]\n"
            "white passed pawn on e2, bonus 2\n"
            "white pawn mask 00100000 00000000 00000000 00000000\n"
            "black pawn mask 00000000 00000000 00000000 00000000\n"
            "half open files w: 10 b: 00\n"
            "*******************\n"
            "Pawn score: -0.19\n"
            "Ending: white king position: 3 \n"
            "black king position: 3\n"
            "Total ending score: 81 (material: 100, position: -19)\n");

  // Phase and trace carry over from above. With no pawns on the board the pawnless scoring runs
  // although the phase is still PHASE_PAWN_ENDING: 620 + 5 for the king on f2 - 3 * 0 = 625.
  setup("8/8/8/N7/8/8/4BK2/7k w - -");
  out = testing_support::capture_stdout([] { eval::evaluate(-WIDE, WIDE); });
  EXPECT_EQ(out,
            "Endgame_mat: 620 (wpieces: 620 bpieces: 0 wpawn 0 bpawn 0)\n"
            "Rip-off eval\n"
            "white will mate (bmat = 0)\n"
            "white_bishop: 1\n"
            "bn_mater: 625\n");

  // A side that cannot mate ends the evaluation early, so no total line follows the verdict.
  setup("4kn2/8/8/8/8/8/8/4K3 w - -");
  out = testing_support::capture_stdout([] { eval::evaluate(-WIDE, WIDE); });
  EXPECT_EQ(out,
            "Endgame_mat: -300 (wpieces: 0 bpieces: 300 wpawn 0 bpawn 0)\n"
            "Rip-off eval\n"
            "black has not enoughmaterial to mate (300)\n");
}

}  // namespace
