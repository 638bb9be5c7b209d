// Input while the engine searches: moving at once, quitting, the front end going away,
// pondering with hits, misses and castling, and analysis mode.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

// An engine under the protocol with short searches: 40 moves in a minute, 4 s left.
void start_fast(EngineProcess& e) {
  for (const char* line : {"xboard", "protover 2", "new", "level 40 1 0", "time 400", "otim 400"}) e.send(line);
  ASSERT_NE(e.expect("done=1"), "");
}

// The expected reply of the engine's last search: the second move of its last thinking line.
std::string expected_reply(const std::string& output) {
  std::istringstream in(output);
  std::string line, reply;
  const std::regex thinking(R"(^\d+ -?\d+ \d+ \d+ (\S+) (\S+))");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, thinking)) reply = m[2];
  }
  return reply;
}

TEST(Thinking, MoveNowEndsALongSearch) {
  EngineProcess e;
  for (const char* line : {"xboard", "new", "level 40 60 0", "e2e4"}) e.send(line);
  ASSERT_NE(e.expect("\n3 "), "");  // the search is under way, with a 90 s budget
  e.send("?");
  EXPECT_NE(e.expect("move ", 3), "") << e.out();
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

TEST(Thinking, QuitWhileThinkingPlaysTheMoveFirst) {
  EngineProcess e;
  for (const char* line : {"xboard", "new", "level 40 60 0", "e2e4"}) e.send(line);
  ASSERT_NE(e.expect("\n3 "), "");
  e.send("quit");
  EXPECT_EQ(e.wait_exit(15), 0);
  EXPECT_TRUE(has(e.out(), "move ")) << e.out();
  EXPECT_TRUE(has(e.read_file("morv.log"), "Will exit after finishing search..."));
}

TEST(Thinking, ClosedInputEndsTheEngine) {
  EngineProcess e;
  for (const char* line : {"xboard", "new", "level 40 60 0", "e2e4"}) e.send(line);
  ASSERT_NE(e.expect("\n3 "), "");
  e.close_input();
  EXPECT_EQ(e.wait_exit(5), 1);
  EXPECT_TRUE(has(e.err(), "WIN32 - pipe is broken, exiting now.")) << e.err();
}

// A batch test run that nobody talks to searches each position for its whole time.
TEST(Thinking, TestRunIgnoresTheEndOfItsInput) {
  const std::string dir = testing_support::make_temp_dir();
  { std::ofstream(dir + "/one.epd") << "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - bm Bf5; id BK.12\n"; }
  EngineProcess e({"-t", "solve", "-f", "one.epd", "--time", "0.3"}, dir);
  e.close_input();
  EXPECT_EQ(e.wait_exit(10), 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(e.out(), m, std::regex(R"(time: (\d+\.\d+) \[)"))) << e.out();
  EXPECT_GE(std::stod(m[1]), 0.2) << e.out();  // 0.3 s less the safety margin
}

TEST(Pondering, HitAnswersWithTheMoveFound) {
  EngineProcess e;
  start_fast(e);
  e.send("e2e4");
  const std::string first = e.expect("move ");
  ASSERT_NE(first, "");
  const std::string reply = expected_reply(first);
  ASSERT_FALSE(reply.empty()) << first;
  e.drain(0.3);
  e.send("time 380");
  e.send(reply);
  const std::string second = e.expect("move ", 5);
  EXPECT_NE(second, "") << e.out();
  EXPECT_TRUE(has(second, "allocated were ")) << second;
  EXPECT_TRUE(has(second, "due to ponder this is ")) << second;
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

// The ponder search names the move it assumes before its first line and at the head of each, and
// answers bk (for the position the front end sees) and hint without ending.
TEST(Pondering, HintComesFirstAndBkAndHintLeaveItRunning) {
  // Every first move of White answered by e5 in the book: whatever the engine plays, the
  // position before its expected reply is in the book, and the one after is not.
  std::string games;
  for (const char* first : {"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4", "f3", "f4", "g3", "g4", "h3",
                            "h4", "Na3", "Nc3", "Nf3", "Nh3"})
    for (int i = 0; i < 2; ++i) games += std::string("[Result \"*\"]\n1. ") + first + " e5 *\n\n";
  const std::string dir = testing_support::make_temp_dir();
  testing_support::build_book(dir, games);
  EngineProcess e({}, dir);
  start_fast(e);
  e.send("book off");
  e.send("post");
  e.send("go");
  const std::string first = e.expect("move ");
  ASSERT_NE(first, "");
  const std::string reply = expected_reply(first);
  ASSERT_FALSE(reply.empty()) << first;
  ASSERT_NE(e.expect("\n", 5), "");  // the rest of the move line
  EXPECT_EQ(e.expect("\n", 5), "Hint: " + reply + "\n") << "before the first thinking line: " << e.out();
  // Each line is read from the position the front end shows: it starts with the assumed reply.
  const std::string line = e.expect("\n", 5);
  std::istringstream words(line);
  std::string depth, score, time, nodes, head;
  words >> depth >> score >> time >> nodes >> head;
  EXPECT_EQ(head, reply) << line;
  e.send("bk");
  e.send("hint");
  e.send("ping 4");
  const std::string answers = e.expect("pong 4\n", 5);
  EXPECT_TRUE(has(answers, "\n e7e5 100% (2 games)\n\n")) << answers;
  EXPECT_TRUE(has(answers, "\nHint: " + reply + "\n")) << answers;
  e.send("time 380");
  e.send(reply);
  const std::string second = e.expect("move ", 5);
  EXPECT_TRUE(has(second, "allocated were ")) << "still pondering, a hit: " << second;
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

TEST(Pondering, OtherMoveIsPlayedAndAnswered) {
  EngineProcess e;
  start_fast(e);
  e.send("e2e4");
  const std::string first = e.expect("move ");
  ASSERT_NE(first, "");
  const std::string reply = expected_reply(first);
  e.drain(0.3);
  e.send(reply == "d2d4" ? "g1f3" : "d2d4");
  const std::string second = e.expect("move ", 5);
  EXPECT_NE(second, "") << e.out();
  EXPECT_FALSE(has(second, "allocated were ")) << second;
  EXPECT_EQ(e.err().find("Illegal move"), std::string::npos) << e.err();
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

TEST(Pondering, CastlingIsGivenToTheOpponent) {
  EngineProcess e;
  start_fast(e);
  e.send("force");
  e.send("setboard r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
  e.send("go");
  ASSERT_NE(e.expect("move "), "");
  e.drain(0.3);
  e.send("o-o");
  ASSERT_NE(e.expect("move ", 5), "") << e.out();
  e.send("list");
  e.send("ping 9");
  const std::string listing = e.expect("pong 9");
  EXPECT_TRUE(has(listing, "e1g1")) << listing;
  EXPECT_EQ(e.err().find("Illegal move"), std::string::npos) << e.err();
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

TEST(Analysis, LinesStatusMovesAndExit) {
  EngineProcess e;
  for (const char* line : {"xboard", "protover 2", "new", "post", "analyze"}) e.send(line);
  ASSERT_NE(e.expect("\n4 "), "") << e.out();
  e.send(".");
  EXPECT_NE(e.expect("stat01: "), "") << e.out();
  e.send("e2e4");  // analysis goes on in the new position, Black to move
  ASSERT_NE(e.expect("\n1 "), "");
  ASSERT_NE(e.expect("\n4 "), "");
  e.send("undo");
  ASSERT_NE(e.expect("\n1 "), "");
  e.send("exit");
  e.send("ping 3");
  EXPECT_NE(e.expect("pong 3"), "") << e.out();
  EXPECT_TRUE(has(e.read_file("morv.log"), "Leaving analysis mode."));
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

// exclude and include change the analysed moves, and MultiPV the lines, each starting the
// analysis again; the engine's own search afterwards plays any move.
TEST(Analysis, ExcludeIncludeAndMultiPV) {
  EngineProcess e;
  for (const char* line : {"xboard", "protover 2", "new", "post", "sd 3", "force",
                           "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "analyze"})
    e.send(line);
  // Each command starts a pass of three depths, done well within the pause after it.
  e.drain(0.5);
  for (const char* line : {"exclude a1a8", "exclude all", "include g1f1", "include all", "option MultiPV=2"}) {
    e.send(line);
    e.drain(0.5);
  }
  // The passes, each a list of (depth, first move) from the thinking lines; depth 1 starts one.
  std::vector<std::vector<std::pair<int, std::string>>> passes;
  const std::regex thinking(R"((^|\n)(\d+) -?\d+ \d+ \d+ (\S+))");
  const std::string out = e.out();
  for (std::sregex_iterator it(out.begin(), out.end(), thinking), end; it != end; ++it) {
    const int depth = std::stoi((*it)[2]);
    if (depth == 1 && (passes.empty() || passes.back().back().first > 1)) passes.emplace_back();
    if (!passes.empty()) passes.back().emplace_back(depth, (*it)[3]);
  }
  ASSERT_EQ(passes.size(), 6u) << out;
  auto moves_of = [](const std::vector<std::pair<int, std::string>>& pass) {
    std::set<std::string> moves;
    for (const auto& [depth, move] : pass) moves.insert(move);
    return moves;
  };
  EXPECT_EQ(passes[0].back().second, "a1a8") << out;
  EXPECT_EQ(moves_of(passes[1]).count("a1a8"), 0u) << "excluded: " << out;
  EXPECT_EQ(passes[2].back().second, "a1a8") << "every move out: every move searched: " << out;
  EXPECT_EQ(moves_of(passes[3]), std::set<std::string>{"g1f1"}) << out;
  EXPECT_EQ(passes[4].back().second, "a1a8") << out;
  // Two lines of the last depth, the mate first.
  const auto& two = passes[5];
  ASSERT_GE(two.size(), 2u) << out;
  EXPECT_EQ(two[two.size() - 2], std::make_pair(3, std::string("a1a8"))) << out;
  EXPECT_EQ(two.back().first, 3) << out;
  EXPECT_NE(two.back().second, "a1a8") << out;
  e.send("option MultiPV=17");
  EXPECT_NE(e.expect("Error (executing command failed): option MultiPV=17"), "");
  e.send("exit");
  e.send("exclude a1a8");
  e.send("go");
  EXPECT_NE(e.expect("move a1a8\n", 10), "") << "no restriction is left for the game: " << e.out();
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

// The book administration reads standard input itself while analysis mode waits to go on;
// the end of the input afterwards must still end the engine, not leave it spinning.
TEST(Analysis, EndOfInputAfterBookAdministrationEndsTheEngine) {
  EngineProcess e;
  for (const char* line : {"xboard", "new", "analyze"}) e.send(line);
  ASSERT_NE(e.expect("\n3 "), "") << e.out();
  e.send("book admin");
  e.send("random 2");
  e.send("ping 5");
  e.close_input();
  EXPECT_EQ(e.wait_exit(5), 1) << e.out();
}

}  // namespace
