// The evaluation driver: material arithmetic, the lazy exit and its margin, piece, rook and
// king terms, the trace and the hand-over to the endgame evaluation.
#include <gtest/gtest.h>

#include <string>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "support/test_support.h"

using testing_support::setup;

namespace {

constexpr int WIDE = search::INFINITE_SCORE;

class Evaluate : public ::testing::Test {
 protected:
  // setup() does not choose the phase, so the driver's middlegame path has to be selected here.
  void SetUp() override { eval::game_phase = eval::PHASE_MIDDLEGAME; }
  // The full-evaluation flag lives in global settings and survives setup(); left on, it would
  // disable the lazy exit that later tests rely on.
  void TearDown() override {
    eval::game_phase = eval::PHASE_MIDDLEGAME;
    eval::trace = false;
    frame::settings.flags &= ~frame::FLAG_FULLEVAL;
  }
  // Full-window score from the side to move's view. Each call reloads the board and with it resets
  // the counters and the lazy margin, so tests that follow those across calls use eval::evaluate
  // directly.
  static int wide(const char* fen) {
    setup(fen);
    return eval::evaluate(-WIDE, WIDE);
  }
};

// Zero for both sides to move also shows that having the move earns no bonus.
TEST_F(Evaluate, StartPositionScoresZeroForEitherSide) {
  EXPECT_EQ(wide(board::START_EPD), 0);
  EXPECT_EQ(wide("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"), 0);
}

// The index packs knights, bishops and rooks in two bits each and the queen above them: 2 * (1 + 4
// + 16) + 64 = 106. Four of one piece or two queens do not fit and give -1, but the value is still
// summed from the counts, as in 4 * 320 + 300 = 1580. Pawns enter neither number. Every row that
// fits has equal counts of the three smaller pieces, so their order in the index is not pinned
// here.
TEST_F(Evaluate, MaterialIndexAndValue) {
  using board::MAT_BISHOP, board::MAT_KNIGHT, board::MAT_PAWN, board::MAT_QUEEN, board::MAT_ROOK;
  struct Case {
    uint32_t signature;
    int index;
    int value;
  };
  const Case cases[] = {
      {0, 0, 0},
      {8 * MAT_PAWN, 0, 0},
      {2 * MAT_KNIGHT + 2 * MAT_BISHOP + 2 * MAT_ROOK + MAT_QUEEN + 8 * MAT_PAWN, 106, 3240},
      {3 * MAT_KNIGHT + 3 * MAT_BISHOP + 3 * MAT_ROOK + MAT_QUEEN, 127, 4360},
      {4 * MAT_KNIGHT, -1, 1200},
      {2 * MAT_QUEEN + MAT_ROOK, -1, 2500},
      {4 * MAT_BISHOP + MAT_KNIGHT, -1, 1580},
      {4 * MAT_ROOK, -1, 2000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eval::material_index(c.signature), c.index) << std::hex << c.signature;
    EXPECT_EQ(eval::material_value(c.signature), c.value) << std::hex << c.signature;
  }
  // The highest index, 3 + 12 + 48 + 64, read from the table itself rather than through the
  // function.
  EXPECT_EQ(eval::material_table[127], 4360);
}

// Expected scores are material plus terms. Each rook on an open file earns 5, the first on the
// seventh 10 and each further one 50, so two rooks give 1000 + 2 * 5 + 10 + 50 = 1070. Kings on e1
// and e8 cancel.
TEST_F(Evaluate, PlacementRookAndKingTerms) {
  struct Case {
    const char* fen;
    int score;
    const char* what;
  };
  const Case cases[] = {
      {"4k3/8/8/8/3N4/8/8/4K3 w - -", 305, "knight on d4"},
      {"4k3/8/8/3n4/8/8/8/4K3 w - -", -305, "black knight on d5, same table"},
      {"4k3/8/8/8/8/8/8/2B1K3 w - -", 319, "bishop on c1"},
      {"4k3/8/8/8/8/8/8/Q3K3 w - -", 995, "queen on a1"},
      {"4k3/8/8/8/8/8/8/NNNNK3 w - -", 1185, "four knights, material from the formula"},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", 505, "rook on an open file"},
      {"4k3/p7/8/8/8/8/8/R3K3 w - -", 420, "rook on a half-open file: 400 + pawns 18 + 2"},
      {"4k3/p7/8/8/8/8/P7/R3K3 w - -", 500, "rook behind its own pawn: no file term"},
      {"4k3/RR6/8/8/8/8/8/4K3 w - -", 1070, "two rooks on the seventh: 10 + 50"},
      {"4k3/RRR5/8/8/8/8/8/4K3 w - -", 1625, "three rooks on the seventh: 10 + 50 + 50"},
      {"4k3/8/8/8/8/8/rr6/4K3 b - -", 1070, "black rooks on the second, black to move"},
      {"6k1/8/8/8/8/8/8/6K1 w - -", 0, "kings on g1 and g8 cancel"},
      {"1k6/8/8/8/8/8/8/6K1 w - -", 2, "king on g1 against king on b8"},
  };
  for (const Case& c : cases) EXPECT_EQ(wide(c.fen), c.score) << c.what;
}

// White's two bishops against a knight: material 340, positional terms +3.
constexpr const char* BISHOPS_FEN = "n3k3/8/8/8/8/8/8/2B1KB2 w - -";

TEST_F(Evaluate, LazyExitIsStrictAndLeavesCountersAndMargin) {
  setup(BISHOPS_FEN);
  ASSERT_EQ(eval::lazy_margin, 100);
  EXPECT_EQ(eval::evaluate(0, 239), 340);  // 340 - 100 > 239
  // A lazy return still counts as an evaluation, but not as a full one.
  EXPECT_EQ(eval::eval_stats.eval_count, 1);
  EXPECT_EQ(eval::eval_stats.full_eval_count, 0);
  // Neither a hit nor a miss, so the exit comes before the pawn table is consulted.
  EXPECT_EQ(eval::eval_stats.pawn_misses + eval::eval_stats.pawn_hits, 0u);
  EXPECT_EQ(eval::evaluate(0, 240), 343);  // 240 is not exceeded: full evaluation
  EXPECT_EQ(eval::evaluate(441, WIDE), 340);  // 340 + 100 < 441
  EXPECT_EQ(eval::evaluate(440, WIDE), 343);
  EXPECT_EQ(eval::eval_stats.eval_count, 4);
  EXPECT_EQ(eval::eval_stats.full_eval_count, 2);
  // The full evaluations corrected material by just 3, too little to raise the margin.
  EXPECT_EQ(eval::lazy_margin, 100);

  setup("n3k3/8/8/8/8/8/8/2B1KB2 b - -");
  // For Black material is -340, and -340 + 100 = -240 is below alpha 0, so the lazy value is
  // returned.
  EXPECT_EQ(eval::evaluate(0, 200), -340);
  // Both -440 and -240 lie inside this window, so neither bound triggers the exit.
  EXPECT_EQ(eval::evaluate(-441, -239), -343);
}

TEST_F(Evaluate, FullEvalSettingTurnsTheLazyExitOff) {
  frame::settings.flags |= frame::FLAG_FULLEVAL;
  setup(BISHOPS_FEN);
  // Without the flag 340 - 100 = 240 would exceed 200 and return the bare 340.
  EXPECT_EQ(eval::evaluate(0, 200), 343);
  EXPECT_EQ(eval::eval_stats.full_eval_count, 1);
}

TEST_F(Evaluate, LazyMarginKeepsTheLargestCorrectionUntilSetUp) {
  // Connected passers on the seventh: the pawns alone are worth 338.
  EXPECT_EQ(wide("4k3/PP6/8/8/8/8/8/4K3 w - -"), 538);
  // The margin grows to the largest distance seen between material and full score, here 538 - 200.
  EXPECT_EQ(eval::lazy_margin, 338);
  // Played on the same board because setup() would put the margin back to 100. The king move costs
  // 8, so the new correction of 330 stays below 338.
  testing_support::play("Kd2");
  EXPECT_EQ(eval::evaluate(-WIDE, WIDE), -530);  // black to move; the margin does not shrink
  EXPECT_EQ(eval::lazy_margin, 338);
  setup(BISHOPS_FEN);
  EXPECT_EQ(eval::lazy_margin, 100);
}

TEST_F(Evaluate, EndingPhaseHandsTheWholeScoreToTheEndgame) {
  const char* fen = "4k3/4p3/8/8/8/8/4P3/Q3K3 w - -";
  EXPECT_EQ(wide(fen), 995);
  eval::game_phase = eval::PHASE_PAWN_ENDING;
  EXPECT_EQ(wide(fen), 1000);  // no queen placement, kings by centralisation (e1 and e8 cancel)
  // The driver returned the same value as this direct call, so it adds no terms of its own.
  EXPECT_EQ(eval::Endgame_mat(-WIDE, WIDE), 1000);
  // A bare ending met inside a middlegame search is still scored by the driver.
  eval::game_phase = eval::PHASE_MIDDLEGAME;
  // The phase picks the evaluator, not the material: in the pawnless phase this position scores
  // 510.
  EXPECT_EQ(wide("7R/8/8/8/3K4/8/8/k7 w - -"), 505 - 16);
}

TEST_F(Evaluate, TraceLinesInOrder) {
  // The running totals are 500 - 100 = 400, then +18 because Black's pawn is worth 10 + 10 - 2
  // less, then +2 for the rook.
  setup("4k3/p7/8/8/8/8/8/R3K3 w - -");
  eval::trace = true;
  const std::string out = testing_support::capture_stdout([] { eval::evaluate(-WIDE, WIDE); });
  EXPECT_EQ(out,
            "Material: 400 (wpieces: 500 bpieces: 0 wpawn 0 bpawn 100)\n"
            "static pawn score: 0\n"
            "black pawn on a7 is isolated [-10]\n"
            "b isolated pawn half-open a7 [-10]\n"
            "black passed pawn on a7 [+2]\n"
            "white pawn mask 00000000 00000000 00000000 00000000\n"
            "black pawn mask 00000000 00000000 00000000 00000001\n"
            "half open files w: 00 b: 01\n"
            "*******************\n"
            "Pawn score: 0.18\n"
            "total score after pawn eval: 418\n"
            "white rook a1 half open file bonus 2\n"
            "total score after static piece eval: 420\n"
            "================\n");
  // The second time the pawns come from the hash table and print nothing.
  const std::string again = testing_support::capture_stdout([] { eval::evaluate(-WIDE, WIDE); });
  EXPECT_EQ(again.find("static pawn score"), std::string::npos);
  // The stored pawn score still enters the total, so this line is printed on a hit as well.
  EXPECT_NE(again.find("total score after pawn eval: 418\n"), std::string::npos);
  eval::trace = false;
  EXPECT_EQ(testing_support::capture_stdout([] { eval::evaluate(-WIDE, WIDE); }), "");
}

// The second rank is Black's seventh. The first rook found there gets 10 and the next one the pair
// bonus of 50.
TEST_F(Evaluate, RookTraceNamesColourSquareAndAmount) {
  setup("4k3/8/8/8/8/8/rr6/4K3 b - -");
  eval::trace = true;
  const std::string out = testing_support::capture_stdout([] { eval::evaluate(-WIDE, WIDE); });
  EXPECT_NE(out.find("black rook a2 open file bonus 5\nblack rook a2 rook 7th rank bonus 10\n"), std::string::npos);
  EXPECT_NE(out.find("black rook b2 open file bonus 5\nblack rook b2 rook_pair 7th rank bonus 50\n"),
            std::string::npos);
}

}  // namespace
