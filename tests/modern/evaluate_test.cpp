// Modern's evaluation: colour symmetry over many game positions, the pawn table against a fresh
// evaluation, the weight counts the tuner relies on, and the drawish endings.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "modern/evaluate.h"
#include "support/test_support.h"

using testing_support::setup;

namespace {

// The position with the colours exchanged and the board turned upside down: the same game
// seen from the other side, whose evaluation is the exact negative in White's view.
std::string mirror(const std::string& epd) {
  std::istringstream in(epd);
  std::string placement, side, castling, ep;
  in >> placement >> side >> castling >> ep;
  std::vector<std::string> ranks;
  std::string rank;
  for (char c : placement + "/") {
    if (c == '/') {
      ranks.insert(ranks.begin(), rank);
      rank.clear();
    } else {
      rank += char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    }
  }
  std::string out;
  for (size_t i = 0; i < ranks.size(); ++i) {
    if (i) out.push_back('/');
    out.append(ranks[i]);
  }
  out.append(side == "w" ? " b " : " w ");
  if (castling == "-") {
    out += "-";
  } else {
    for (char c : std::string("KQkq"))
      if (castling.find(char(std::isupper(c) ? std::tolower(c) : std::toupper(c))) != std::string::npos) out += c;
  }
  out.push_back(' ');
  out.push_back(ep[0]);
  if (ep != "-") out.push_back(ep[1] == '3' ? '6' : '3');
  return out;
}

std::vector<std::string> positions_of(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(file, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

class ModernEvaluate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    modern::init_eval();
    cache = new modern::EvalCache;
    cache->clear();
  }
  static void TearDownTestSuite() { delete cache; }
  static int score(const std::string& fen) {
    setup(fen);
    return modern::evaluate(*cache);
  }
  static modern::EvalCache* cache;
};
modern::EvalCache* ModernEvaluate::cache = nullptr;

// The score the weight counts give, as the tuner computes it.
int score_from_counts(const modern::EvalTrace& t) {
  long mg = 0, eg = 0;
  for (int w = 0; w < modern::W_COUNT; ++w) {
    const int n = t.count[w][0] - t.count[w][1];
    mg += long(n) * modern::weights[w].mg;
    eg += long(n) * modern::weights[w].eg;
  }
  return int((mg * t.phase + eg * (modern::MAX_PHASE - t.phase)) * t.scale / (modern::MAX_PHASE * modern::SCALE_NORMAL));
}

TEST_F(ModernEvaluate, MirroredPositionsScoreTheExactNegativeAndTheTableAgrees) {
  std::vector<std::string> all = positions_of(MORVELIN_SOURCE_DIR "/tests/e2e/data/game_positions.epd");
  for (const std::string& p : positions_of(MORVELIN_SOURCE_DIR "/bench/bench_positions.epd")) all.push_back(p);
  all.push_back(board::START_EPD);
  ASSERT_GT(all.size(), 1000u);
  int counted = 0;
  for (const std::string& epd : all) {
    modern::EvalTrace trace, mirrored;
    setup(epd);
    const int white_view = modern::evaluate_traced(trace);
    const int to_move = board::turn == board::WHITE ? white_view : -white_view;
    // The first call fills the pawn table, the second reads it back.
    EXPECT_EQ(modern::evaluate(*cache), to_move) << epd;
    EXPECT_EQ(modern::evaluate(*cache), to_move) << epd;
    EXPECT_LT(to_move < 0 ? -to_move : to_move, 10000) << epd;
    if (!trace.special) {
      EXPECT_EQ(score_from_counts(trace), white_view) << epd;
      ++counted;
    }
    setup(mirror(epd));
    EXPECT_EQ(modern::evaluate_traced(mirrored), -white_view) << epd << " mirrored " << mirror(epd);
  }
  EXPECT_GT(counted, 900);
}

TEST_F(ModernEvaluate, KingAndPawnAgainstKingByTheTable) {
  struct Case {
    const char* fen;
    bool won;
  };
  const Case cases[] = {
      {"k7/8/8/8/8/8/P7/4K3 w - -", false},       // the king in front of a rook's pawn
      {"k7/8/7P/8/8/8/8/K7 w - -", true},         // the king cannot catch the pawn
      {"k7/8/7P/8/8/8/8/K7 b - -", true},
      {"4k3/8/4K3/8/4P3/8/8/8 w - -", true},      // the king two squares before its pawn
      {"4k3/8/4K3/8/4P3/8/8/8 b - -", true},
      {"8/8/8/4k3/4P3/8/4K3/8 b - -", false},     // the pawn falls
      {"8/8/8/8/8/1k6/p7/K7 w - -", false},       // stalemate
      {"8/8/8/8/8/1k6/p7/3K4 w - -", true},       // Black's pawn: the table seen from Black's side
  };
  for (const Case& c : cases) {
    const int s = score(c.fen);
    const int white_view = board::turn == board::WHITE ? s : -s;
    if (c.won)
      EXPECT_NE(white_view, 0) << c.fen;
    else
      EXPECT_EQ(white_view, 0) << c.fen;
  }
  EXPECT_LT(score("8/8/8/8/8/1k6/p7/3K4 w - -"), -300);
  EXPECT_GT(score("k7/8/7P/8/8/8/8/K7 w - -"), 300);
}

TEST_F(ModernEvaluate, EndingsWithoutMatingMaterialScoreNothing) {
  for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/2B1K3 w - -", "4k3/8/8/8/8/8/8/1N2K3 b - -",
                          "4k3/8/8/8/8/8/8/1N1NK3 w - -", "4k3/4n3/8/8/8/8/8/4KB2 w - -"})
    EXPECT_EQ(score(fen), 0) << fen;
  // A rook against a bishop is far less than the exchange; a rook alone mates.
  EXPECT_LT(score("4k3/8/8/4b3/8/8/8/R3K3 w - -"), 100);
  EXPECT_GT(score("4k3/8/8/8/8/8/8/R3K3 w - -"), 300);
}

TEST_F(ModernEvaluate, ABareKingIsDrivenToTheEdge) {
  // The same material with the bare king in the centre and on the edge (Black's side is the
  // mirror, which the symmetry test covers).
  const std::pair<const char*, const char*> cases[] = {
      {"8/8/8/3k4/8/8/8/R3K3 w - -", "3k4/8/8/8/8/8/8/R3K3 w - -"},
      {"8/8/8/3k4/8/8/8/2B1KB2 w - -", "3k4/8/8/8/8/8/8/2B1KB2 w - -"},
  };
  for (const auto& [centre, edge] : cases) EXPECT_GT(score(edge), score(centre)) << edge;
}

TEST_F(ModernEvaluate, OppositeBishopsHalveTheEndgameEdge) {
  // The same pawn up with bishops of opposite and of the same colour.
  const int opposite = score("4k3/5p2/4b3/8/8/2B5/5PP1/4K3 w - -");
  const int same = score("4k3/5p2/3b4/8/8/2B5/5PP1/4K3 w - -");
  EXPECT_GT(same, 0);
  EXPECT_LT(opposite * 3, same * 2);
}

TEST_F(ModernEvaluate, AReplacementEvaluationTakesOver) {
  modern::replacement_evaluation = [](modern::EvalCache&) { return 1234; };
  EXPECT_EQ(score(board::START_EPD), 1234);
  modern::replacement_evaluation = nullptr;
  EXPECT_NE(score(board::START_EPD), 1234);
}

}  // namespace
