// Playing games through the pipes: the engine's answers and move numbers, force mode,
// take-backs, draw announcements, mates and stalemate.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;

namespace {

// An engine in xboard mode with short searches.
class Game : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.send("xboard");
    engine.send("new");
    engine.send("depth 2");
  }
  // Sends a ping and returns the output from the last sync point up to its pong.
  std::string sync() {
    // The counter is raised while the tag is built, so the ping below carries the same number. A
    // fresh number per call keeps an older pong from matching, and the newline keeps "pong 1" from
    // matching "pong 10".
    const std::string tag = "pong " + std::to_string(++pings) + "\n";
    engine.send("ping " + std::to_string(pings));
    const std::string got = engine.expect(tag, 30);
    EXPECT_NE(got, "") << "no " << tag;
    return got;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  EngineProcess engine;
  int pings = 0;
};

const std::regex MOVE_LINE(R"((^|\n)move ([a-h][1-8][a-h][1-8][qrbn]?)\n)");

TEST_F(Game, UserMoveIsAnsweredByAMoveLine) {
  engine.send("e2e4");
  // expect() stops at the text it is given, so the move itself is still unread; the second call
  // fetches the rest of the line, whose newline MOVE_LINE needs.
  std::string out = engine.expect("\nmove ", 30);
  out += engine.expect("\n", 5);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, MOVE_LINE)) << out;
  engine.send("d2d4");
  EXPECT_NE(engine.expect("\nmove ", 30), "");
}

TEST_F(Game, DepthBelowOneStillMoves) {
  engine.send("depth 0");
  engine.send("e2e4");
  EXPECT_NE(engine.expect("\nmove ", 30), "");
  const std::string out = sync();
  EXPECT_EQ(out.find("Stalemate"), std::string::npos);
}

TEST_F(Game, ShortTimeControlAnswersQuickly) {
  // Lifts the fixture's limit of two plies, so that the clock and not the depth has to end this
  // search.
  engine.send("depth 35");
  engine.send("level 40 0:30 0");
  engine.send("time 200");
  engine.send("otim 200");
  engine.send("e2e4");
  EXPECT_NE(engine.expect("\nmove ", 10), "") << "two seconds on the clock";
}

TEST_F(Game, ForceModeThenGo) {
  engine.send("force");
  engine.send("e2e4");
  engine.send("e7e5");
  // The pong shows that both moves were read; without this wait a missing move line would prove
  // nothing.
  std::string out = sync();
  EXPECT_EQ(out.find("move "), std::string::npos) << "no engine move in force mode";
  engine.send("go");
  out = engine.expect("\nmove ", 30);
  out += engine.expect("\n", 5);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, MOVE_LINE)) << out;
  // The engine now plays White: Black's reply is answered in turn.
  engine.send("b8c6");
  EXPECT_NE(engine.expect("\nmove ", 30), "");
}

TEST_F(Game, UndoAndRemove) {
  engine.send("nopost");
  engine.send("force");
  for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}) engine.send(m);
  // remove takes back two plies and undo one: of the five sent, 5 - 2 - 1 = 2 remain, e2e4 and
  // e7e5.
  engine.send("remove");
  engine.send("undo");
  sync();
  engine.send("list");
  const std::string listing = sync();
  EXPECT_EQ(count(listing, "[mat: "), 2) << listing;
  EXPECT_NE(listing.find("1.e2e4  [mat: "), std::string::npos);
  EXPECT_NE(listing.find("2.e7e5  [mat: "), std::string::npos);
  // White is to move again: g1f3 is legal, and the engine answers it as Black after "go".
  engine.send("g1f3");
  engine.send("go");
  // No newline is asked for before "move ": sync() consumed the one that ended its pong, and with
  // nopost the move may be the first text after it.
  EXPECT_NE(engine.expect("move ", 30), "");
}

TEST_F(Game, UndoStopsAtSetboard) {
  engine.send("force");
  engine.send("e2e4");
  engine.send("setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  engine.send("a1a7");
  // The first undo takes back a1a7. The second would have to cross setboard to reach e2e4, so it
  // must be refused, with one complaint.
  engine.send("undo");
  engine.send("undo");
  sync();
  // The complaint is read through err(), apart from the output that sync() waits on, so a short
  // drain lets it arrive before it is counted.
  engine.drain(0.2);
  EXPECT_EQ(count(engine.err(), "can't go back further!"), 1);
  engine.send("a1a8");  // the rook is back on a1
  sync();
  engine.drain(0.2);
  EXPECT_EQ(engine.err().find("Illegal move"), std::string::npos) << engine.err();
}

TEST_F(Game, ThreefoldRepetitionAnnouncedOnce) {
  engine.send("force");
  // The start position counts as its own first occurrence and returns after four plies, then after
  // eight. Seven plies therefore stop just short of the third.
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) engine.send(m);
  EXPECT_EQ(count(sync(), "Draw"), 0);
  engine.send("f6g8");  // the start position for the third time
  EXPECT_EQ(count(sync(), "1/2-1/2 {Draw by repetition}\n"), 1);
  for (const char* m : {"b1c3", "b8c6", "c3b1", "c6b8"}) engine.send(m);  // and a fourth
  EXPECT_EQ(count(sync(), "Draw"), 0);
}

TEST_F(Game, FiftyMoveRule) {
  engine.send("force");
  engine.send("setboard 7k/8/8/8/8/8/8/K7 w - - 0 1");
  // The white king tours the first two ranks while the black one steps back and forth.
  const char* tour[] = {"a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
                        "h2", "g2", "f2", "e2", "d2", "c2", "b2", "a2"};
  std::vector<std::string> plies;
  for (int i = 0; i < 50; ++i) {
    plies.push_back(std::string(tour[i % 16]) + tour[(i + 1) % 16]);
    plies.push_back(i % 2 == 0 ? "h8g8" : "g8h8");
  }
  for (int i = 0; i < 99; ++i) engine.send(plies[i]);
  // King and step pattern repeat every 32 plies, so the position has occurred three times by ply
  // 64. That is why the test looks for "fifty-move" and not for "Draw", which a repetition could
  // also print.
  EXPECT_EQ(count(sync(), "fifty-move"), 0);
  engine.send(plies[99]);
  EXPECT_NE(sync().find("1/2-1/2 {Draw by fifty-move rule}\n"), std::string::npos);
  engine.drain(0.1);
  EXPECT_EQ(engine.err().find("Illegal move"), std::string::npos) << engine.err();
}

TEST_F(Game, MateInOneByTheEngine) {
  engine.send("depth 3");
  engine.send("force");
  engine.send("setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  engine.send("go");
  EXPECT_NE(engine.expect("move a1a8\nWhite mates\ncomputer mates\n", 30), "");
}

TEST_F(Game, MatedAndStalematedEngine) {
  engine.send("force");
  engine.send("setboard R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1");
  engine.send("go");
  EXPECT_NE(engine.expect("White mates (1-0)\nopponent mates\n", 30), "");
  engine.send("force");
  // Black is not in check on h8, but the queen covers g8, g7 and h7, so there is no legal move.
  // The board above differs in that the rook gives check.
  engine.send("setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  engine.send("go");
  EXPECT_NE(engine.expect("Draw (Stalemate)\n", 30), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(Console, PromptEchoAndBoard) {
  EngineProcess console;
  console.send("depth 1");
  console.send("nopost");
  console.send("e4");
  const std::string out = console.expect("\n1. ... ", 30);
  EXPECT_NE(out.find("white:e2e4   \n"), std::string::npos) << out;
  // Four empty cells before the p put it on the e-file; without a star it is White's. The text
  // searched ends at the move number, which proves the order.
  EXPECT_NE(out.find(" |    |    |    |    |  p |    |    |    |\n"), std::string::npos) << "board before the move line";
}

}  // namespace
