// Strength levels through the pipes: the options in both protocols and the console command, and
// a limited search, whatever the style, that ends on its level's budget with a legal move.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

// Black's twenty moves after 1. e4.
const std::set<std::string> REPLIES_TO_E4 = {"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6",
                                             "d7d5", "e7e6", "e7e5", "f7f6", "f7f5", "g7g6", "g7g5",
                                             "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"};

std::string answer(EngineProcess& engine, const std::string& go) {
  engine.send(go);
  std::string out = engine.expect("bestmove ", 60);
  EXPECT_NE(out, "") << "no bestmove after " << go;
  return out + engine.expect("\n", 5);
}

std::string best(const std::string& out) {
  std::smatch m;
  return std::regex_search(out, m, std::regex("bestmove (\\S+)")) ? m[1].str() : "";
}

// The largest node count the thinking lines report.
long long most_nodes(const std::string& out) {
  long long most = 0;
  const std::regex nodes(R"( nodes (\d+))");
  for (std::sregex_iterator it(out.begin(), out.end(), nodes), end; it != end; ++it)
    most = std::max(most, std::stoll((*it)[1]));
  return most;
}

TEST(StrengthUci, ALimitedSearchPlaysModernOnItsBudgetWithALegalMove) {
  EngineProcess engine;
  engine.send("uci");
  const std::string hello = engine.expect("uciok\n");
  EXPECT_TRUE(has(hello, "option name UCI_LimitStrength type check default false\n")) << hello;
  EXPECT_TRUE(has(hello, "option name UCI_Elo type spin default 1500 min 1000 max 2500\n")) << hello;
  engine.send("setoption name OwnBook value false");
  engine.send("setoption name UCI_LimitStrength value true");
  engine.send("setoption name UCI_Elo value 1000");
  engine.send("position startpos moves e2e4");
  // The weakest level, with a long clock: the budget ends the search, and the chance of a lesser
  // line may pick any of them, always a legal move.
  for (int game = 0; game < 6; ++game) {
    const std::string out = answer(engine, "go wtime 600000 btime 600000");
    EXPECT_EQ(REPLIES_TO_E4.count(best(out)), 1u) << out;
    EXPECT_TRUE(has(out, " seldepth ")) << "Modern plays, though the style is Classic: " << out;
    EXPECT_TRUE(has(out, " multipv 2 ")) << "the lines it chooses among: " << out;
    EXPECT_LT(most_nodes(out), 100000) << out;
  }
  engine.send("setoption name UCI_Elo value 2500");
  EXPECT_GT(most_nodes(answer(engine, "go wtime 600000 btime 600000")), 100000) << "a higher level searches more";
  // Analysis is the position's truth, not the level's.
  engine.send("go infinite");
  engine.drain(0.5);
  const std::string analysis = answer(engine, "stop");
  EXPECT_FALSE(has(analysis, " multipv ")) << analysis;
  engine.send("setoption name UCI_Elo value 999");
  engine.send("setoption name UCI_LimitStrength value false");
  const std::string full = answer(engine, "go depth 3");
  EXPECT_TRUE(has(full, "info string UCI_Elo 999 refused")) << full;
  EXPECT_FALSE(has(full, " seldepth ")) << "Classic again: " << full;
}

TEST(StrengthXboard, OptionsAndConsoleCommand) {
  EngineProcess engine;
  for (const char* line : {"xboard", "protover 2", "option UCI_LimitStrength=1", "option UCI_Elo=1200",
                           "option UCI_Elo=900", "new", "post", "force", "e2e4", "go"})
    engine.send(line);
  const std::string out = engine.expect("move ", 60);
  ASSERT_NE(out, "") << engine.out();
  EXPECT_TRUE(has(out, "Error (executing command failed): option UCI_Elo=900")) << out;
  const std::string move = engine.expect("\n", 5);
  EXPECT_EQ(REPLIES_TO_E4.count(move.substr(0, move.size() - 1)), 1u) << move;
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);

  // At the console: shown, set, refused, and off again.
  EngineProcess console;
  for (const char* line : {"strength", "strength 1800", "strength", "strength 99", "strength off", "strength", "help"})
    console.send(line);
  console.send("quit");
  EXPECT_EQ(console.wait_exit(), 0);
  const std::string said = console.out();
  const size_t full = said.find("Strength: full\n");
  const size_t limited = said.find("Strength: 1800 Elo\n");
  ASSERT_NE(full, std::string::npos) << said;
  ASSERT_NE(limited, std::string::npos) << said;
  EXPECT_LT(full, limited);
  EXPECT_NE(said.find("Strength: full\n", limited), std::string::npos) << said;
  EXPECT_TRUE(has(console.err(), "Error (executing command failed): strength 99")) << console.err();
  EXPECT_TRUE(has(said, "strength [off | ELO]")) << "listed by help";
}

}  // namespace
