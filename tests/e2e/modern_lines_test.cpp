// The Modern search's root moves through the pipes: searchmoves and xboard's exclude limit the
// moves searched, and MultiPV gives each depth's lines, distinct, legal and best first, with the
// first line's move played.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

// The king on g8 is shut in by its own pawns on f7, g7 and h7, so a rook check along the eighth
// rank ends the game.
constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";  // a1a8 mates

std::set<std::string> words(const char* text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.insert(w);
  return out;
}

// Each test gets a fresh engine, but cases within one test share it, so options set for one case
// last into the next.
class ModernLines : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.send("uci");
    ASSERT_NE(engine.expect("uciok\n"), "");
    engine.send("setoption name OwnBook value false");
    engine.send("setoption name Style value Modern");
  }
  // Two waits are needed: the first returns everything up to "bestmove ", the second adds the rest
  // of that line, which holds the move.
  std::string answer(const std::string& go) {
    engine.send(go);
    std::string out = engine.expect("bestmove ", 60);
    EXPECT_NE(out, "") << "no bestmove after " << go;
    return out + engine.expect("\n", 5);
  }
  static std::string best(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("bestmove (\\S+)")) ? m[1].str() : "";
  }
  EngineProcess engine;
};

TEST_F(ModernLines, MultiPVGivesDistinctLegalLinesBestFirst) {
  struct Case {
    const char* fen;
    int lines;
    const char* go;
    const char* legal;  // the moves a line may start with
    size_t shown;       // lines at each depth
    const char* best;   // the move played, or nullptr
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, "go depth 5",
       "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 b1a3 b1c3 g1f3 g1h3", 3,
       nullptr},
      {MATE_IN_ONE, 4, "go depth 5", nullptr, 4, "a1a8"},
      {"k7/8/8/8/8/8/8/K6R b - - 0 1", 16, "go depth 5", "a8a7 a8b7 a8b8", 3, nullptr},  // three legal moves
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2, "go depth 5 searchmoves a2a3 h2h3 b1c3",
       "a2a3 h2h3 b1c3", 2, nullptr},
  };
  // The groups are depth, line index, score kind, score value and first move. A thinking line
  // without a multipv field does not match.
  const std::regex line(R"(info depth (\d+) seldepth \d+ multipv (\d+) score (cp|mate) (-?\d+) .* pv (\S+))");
  for (const Case& c : cases) {
    engine.send(std::string("position fen ") + c.fen);
    engine.send("setoption name MultiPV value " + std::to_string(c.lines));
    const std::string out = answer(c.go);
    // By depth: (multipv index, score with mates beyond every other, first move).
    std::vector<std::vector<std::tuple<int, int, std::string>>> depths;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
      const size_t d = std::stoul((*it)[1]);
      // Grows to the deepest depth seen. A depth that printed no line stays empty and fails the
      // size check below.
      if (depths.size() < d) depths.resize(d);
      const int value = std::stoi((*it)[4]);
      // Puts mates on the same scale as centipawns: mate 1 becomes 999999 and mate 3 becomes
      // 999997, so the quicker mate ranks higher. Mate -1 becomes -999999 and mate -3 becomes
      // -999997, so being mated later ranks higher.
      const int score = (*it)[3] != "mate" ? value : value > 0 ? 1000000 - value : -1000000 - value;
      depths[d - 1].emplace_back(std::stoi((*it)[2]), score, (*it)[5]);
    }
    ASSERT_EQ(depths.size(), 5u) << c.fen << "\n" << out;
    // A null list means the first moves are not checked. It must not reach words(), which builds a
    // string from its argument.
    const std::set<std::string> legal = c.legal ? words(c.legal) : std::set<std::string>{};
    for (const auto& shown : depths) {
      // The count is the smaller of MultiPV and the moves available: 16 lines asked for with three
      // legal moves give 3.
      ASSERT_EQ(shown.size(), c.shown) << c.fen << "\n" << out;
      std::set<std::string> firsts;
      for (size_t k = 0; k < shown.size(); ++k) {
        const auto& [index, score, first] = shown[k];
        EXPECT_EQ(index, int(k + 1)) << out;
        if (k > 0) {
          // Equal scores are allowed; only a line scoring above the one before it breaks the
          // order.
          EXPECT_LE(score, std::get<1>(shown[k - 1])) << c.fen << "\n" << out;
        }
        if (c.legal) {
          EXPECT_EQ(legal.count(first), 1u) << first << " in " << c.fen;
        }
        firsts.insert(first);
      }
      // The set drops repeats, so two lines starting with the same move make it smaller than the
      // list.
      EXPECT_EQ(firsts.size(), shown.size()) << "each line its own first move\n" << out;
    }
    EXPECT_EQ(best(out), std::get<2>(depths.back()[0])) << "the first line's move is played\n" << out;
    if (c.best) {
      EXPECT_EQ(best(out), c.best) << out;
    }
  }
  // The option still holds the last case's value, so it is set back before looking at single-line
  // output.
  engine.send("setoption name MultiPV value 1");
  engine.send("position startpos");
  EXPECT_FALSE(has(answer("go depth 3"), "multipv")) << "one line is the ordinary output";
}

TEST_F(ModernLines, SearchmovesPlaysOnlyTheListedMoves) {
  struct Case {
    const char* fen;
    const char* go;
    const char* allowed;  // the moves it may play
    bool restricted;      // every thinking line starts with one of them too
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go depth 6 searchmoves a2a3 h2h3", "a2a3 h2h3",
       true},
      {MATE_IN_ONE, "go depth 6 searchmoves g1f1", "g1f1", true},    // the mate left out
      {MATE_IN_ONE, "go depth 6 searchmoves e2e4", "a1a8", false},   // no legal move listed: every move searched
      {MATE_IN_ONE, "go depth 6", "a1a8", false},                    // and the restriction lasts one go
  };
  // The order of the cases matters: the last one sends a plain go to the same engine after
  // restricted ones, so a leftover restriction would show.
  for (const Case& c : cases) {
    engine.send(std::string("position fen ") + c.fen);
    const std::string out = answer(c.go);
    EXPECT_EQ(words(c.allowed).count(best(out)), 1u) << c.go << ": " << out;
    // An unrestricted search may report other first moves on its way to the mate, so only its
    // final move is checked.
    if (!c.restricted) continue;
    // The space before pv keeps the pattern from matching inside "multipv".
    const std::regex pv(R"( pv (\S+))");
    for (std::sregex_iterator it(out.begin(), out.end(), pv), end; it != end; ++it)
      EXPECT_EQ(words(c.allowed).count((*it)[1]), 1u) << c.go << ": " << out;
  }
}

// xboard's analysis under Modern: an excluded move leaves the lines, and MultiPV gives a line each.
TEST(ModernAnalysis, ExcludeAndMultiPV) {
  EngineProcess e;
  for (const char* line : {"xboard", "protover 2", "option Style=Modern", "new", "post", "sd 4", "force",
                           "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "analyze"})
    e.send(line);
  e.drain(0.5);
  // Marks where the output stood before the exclusion, since earlier lines may rightly start with
  // a1a8.
  const size_t before = e.out().size();
  e.send("exclude a1a8");
  e.drain(1.0);
  const std::string excluded = e.out().substr(before);
  // Matches depth, score, time, nodes and first move at the start of a line. Group 2 is the depth
  // and group 3 the move; group 1 is only the line start.
  const std::regex thinking(R"((^|\n)(\d+) -?\d+ \d+ \d+ (\S+))");
  int lines = 0;
  for (std::sregex_iterator it(excluded.begin(), excluded.end(), thinking), end; it != end; ++it, ++lines)
    EXPECT_NE((*it)[3], "a1a8") << excluded;
  // Without this count, an engine that printed nothing after the exclusion would pass the loop
  // above.
  EXPECT_GT(lines, 0) << excluded;
  e.send("include all");
  e.send("option MultiPV=2");
  e.drain(1.0);
  // Starts where the previous slice ended, so no line from the time of the exclusion is counted
  // again.
  const std::string two = e.out().substr(before + excluded.size());
  // Lines from before MultiPV=2 took effect may be in here too, so only the last two of depth 4
  // are compared: the best line, then the second.
  std::vector<std::string> depth4;
  for (std::sregex_iterator it(two.begin(), two.end(), thinking), end; it != end; ++it)
    if ((*it)[2] == "4") depth4.push_back((*it)[3]);
  ASSERT_GE(depth4.size(), 2u) << two;
  EXPECT_EQ(depth4[depth4.size() - 2], "a1a8") << "the mate first: " << two;
  EXPECT_NE(depth4.back(), "a1a8") << two;
  e.send("exit");
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

}  // namespace
