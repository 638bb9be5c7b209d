// Style Modern through the pipes: chosen in each protocol and on the command line, kept by
// ucinewgame and new; its mate scores, a draw by repetition of the game's history, the hard time
// limit of a clock, and a depth or node limit that ends with a legal bestmove.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;
using testing_support::SuiteRun;

namespace {

// A UCI engine with its book off.
class ModernUci : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.send("uci");
    ASSERT_NE(engine.expect("uciok\n"), "");
    engine.send("setoption name OwnBook value false");
  }
  void choose_modern() { engine.send("setoption name Style value Modern"); }
  // The output of a go up to and including its bestmove line.
  std::string answer(const std::string& go, double timeout = 60) {
    engine.send(go);
    std::string out = engine.expect("bestmove ", timeout);
    EXPECT_NE(out, "") << "no bestmove after " << go;
    return out + engine.expect("\n", 5);
  }
  static std::string best(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("bestmove (\\S+)")) ? m[1].str() : "";
  }
  // The score of the last thinking line.
  static std::string last_score(const std::string& out) {
    std::string score;
    const std::regex re("score (cp -?[0-9]+|mate -?[0-9]+)");
    for (std::sregex_iterator i(out.begin(), out.end(), re), end; i != end; ++i) score = (*i)[1].str();
    return score;
  }
  EngineProcess engine;
};

TEST_F(ModernUci, StyleIsAnOptionAndOutlastsUcinewgame) {
  EXPECT_TRUE(has(engine.out(), "option name Style type combo default Classic var Classic var Modern\n"));
  // Classic reports no selective depth; Modern does.
  engine.send("position startpos");
  EXPECT_FALSE(has(answer("go depth 3"), "seldepth"));
  choose_modern();
  engine.send("ucinewgame");
  engine.send("position startpos");
  EXPECT_TRUE(has(answer("go depth 3"), " seldepth "));
  engine.send("setoption name Style value Classic");
  engine.send("position startpos");
  EXPECT_FALSE(has(answer("go depth 3"), "seldepth"));
}

TEST_F(ModernUci, DepthAndNodeLimitsEndWithALegalMove) {
  choose_modern();
  const std::set<std::string> opening_moves = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                               "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                               "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  for (const char* go : {"go depth 7", "go nodes 20000", "go nodes 1"}) {
    engine.send("position startpos");
    const std::string out = answer(go);
    EXPECT_TRUE(opening_moves.count(best(out))) << go << "\n" << out;
  }
  // The only legal move, at once and at any depth.
  engine.send("position fen 7k/8/8/8/8/8/r7/K1r5 w - - 0 1");  // Kxa2: b1 and b2 are covered
  EXPECT_EQ(best(answer("go depth 9")), "a1a2");
}

TEST_F(ModernUci, MateScoresCountMoves) {
  choose_modern();
  engine.send("position fen k7/8/2K5/8/8/8/8/7R w - - 0 1");
  EXPECT_EQ(last_score(answer("go depth 8")), "mate 2");
  engine.send("position fen k7/8/1K6/8/8/8/8/7R b - - 0 1");
  const std::string out = answer("go depth 8");
  EXPECT_EQ(last_score(out), "mate -1");
  EXPECT_EQ(best(out), "a8b8");
}

TEST_F(ModernUci, RepeatingAGamePositionIsTheDrawOfTheSideBehind) {
  choose_modern();
  // White, a rook down, went Qd2 and back while Black's queen went a6 and back: Qd2 again
  // repeats the position after White's first move. Every other move loses.
  engine.send("position fen qr4k1/8/8/8/8/8/8/3Q2K1 w - - 0 1 moves d1d2 a8a6 d2d1 a6a8");
  const std::string out = answer("go depth 8");
  EXPECT_EQ(best(out), "d1d2") << out;
  EXPECT_EQ(last_score(out), "cp 0");
  // The same position without that history is lost.
  engine.send("position fen qr4k1/8/8/8/8/8/8/3Q2K1 w - - 0 1");
  const std::string fresh = answer("go depth 8");
  EXPECT_NE(last_score(fresh), "cp 0") << fresh;
}

TEST_F(ModernUci, TheClockIsNeverPassed) {
  choose_modern();
  engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
  const auto start = std::chrono::steady_clock::now();
  answer("go wtime 1000 btime 1000");
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 1000.0);  // the whole clock: the engine keeps well within it
}

TEST(ModernXboard, StyleIsAFeatureOptionAndOutlastsNew) {
  EngineProcess engine;
  engine.send("xboard");
  engine.send("protover 2");
  EXPECT_NE(engine.expect("feature option=\"Style -combo Classic /// Modern\"\n"), "");
  EXPECT_NE(engine.expect("done=1\n"), "");
  engine.send("option Style=Modern");
  engine.send("new");
  engine.send("style");
  EXPECT_NE(engine.expect("Style: Modern\n"), "");
  engine.send("option Style=Sideways");
  engine.send("style classic");
  engine.send("style");
  EXPECT_NE(engine.expect("Style: Classic\n"), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(ModernCommandLine, SolvesASuiteInTheModernStyle) {
  SuiteRun s({"k7/8/2K5/8/8/8/8/7R w - - bm Kb6 Kc7; id \"mate in two\";"},
             {"--style", "modern", "-t", "solve", "--maxdepth", "6", "-x"});
  EXPECT_EQ(s.status, 0);
  EXPECT_TRUE(has(s.out(), "Correct (1)")) << s.out();
}

}  // namespace
