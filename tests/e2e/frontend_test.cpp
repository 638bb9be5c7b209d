// What front ends meet: the protocol's thinking lines and move replies, the feature line and
// SIGTERM, the commands they send (st, sd, memory, hint, bk and the settings without use),
// the time a move may take, replies at the console, and analysis with algebraic moves.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

const std::regex THINKING(R"(^(\d+) (-?\d+) (\d+) (\d+) ((?:[a-h][1-8][a-h][1-8][qrbn]?)(?: [a-h][1-8][a-h][1-8][qrbn]?)*)?$)");

struct Thought {
  int depth, score, centiseconds;
  long long nodes;
  std::vector<std::string> pv;
};

// The thinking lines of `output`; `others` gets every other line.
std::vector<Thought> thoughts(const std::string& output, std::vector<std::string>* others = nullptr) {
  std::vector<Thought> all;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, THINKING)) {
      if (others) others->push_back(line);
      continue;
    }
    Thought t{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoll(m[4]), {}};
    std::istringstream moves(m[5].str());
    for (std::string mv; moves >> mv;) t.pv.push_back(mv);
    all.push_back(t);
  }
  return all;
}

// An engine after "xboard" and "protover 2".
void start_protocol(EngineProcess& e) {
  e.send("xboard");
  e.send("protover 2");
  ASSERT_NE(e.expect("done=1\n"), "");
}

// The engine's log once it has answered a ping: everything before is written.
std::string log_after_ping(EngineProcess& e) {
  static int n = 100;
  e.send("ping " + std::to_string(++n));
  EXPECT_NE(e.expect("pong " + std::to_string(n) + "\n"), "");
  return e.read_file("morv.log");
}

// Sends the lines and returns the output up to and including the engine's move line.
std::string until_move(EngineProcess& e, const std::vector<std::string>& lines, double timeout = 30) {
  for (const auto& l : lines) e.send(l);
  std::string out = e.expect("move ", timeout);
  if (!out.empty()) out += e.expect("\n", 5);
  return out;
}

TEST(FrontEnd, ThinkingLinesInTheProtocolsForm) {
  EngineProcess e;
  start_protocol(e);
  std::vector<std::string> others;
  const std::string out = until_move(e, {"new", "sd 5", "post", "go"});
  const std::vector<Thought> lines = thoughts(out, &others);
  ASSERT_GE(lines.size(), 5u) << out;
  long long nodes = 0;
  for (const Thought& t : lines) {
    EXPECT_LE(t.depth, 5);
    EXPECT_GE(t.nodes, nodes) << "the nodes of one search only grow";
    nodes = t.nodes;
  }
  EXPECT_EQ(lines.back().depth, 5);
  EXPECT_GT(lines.back().nodes, 1000) << "search and quiescence nodes";
  // Nothing else of the search on its own line: no continuation lines, no marks.
  for (const std::string& l : others) {
    EXPECT_FALSE(has(l, "<HT>")) << l;
    EXPECT_EQ(l.rfind("  ", 0), std::string::npos) << l;
  }
  // Mates: 100000 and the moves to mate, negative for the side that is mated.
  const std::string mating = until_move(e, {"force", "setboard k7/8/1K6/8/8/8/8/7R w - - 0 1", "go"});
  ASSERT_FALSE(thoughts(mating).empty()) << mating;
  EXPECT_EQ(thoughts(mating).back().score, 100001) << mating;
  EXPECT_TRUE(has(mating, "move h1h8\n"));
  const std::string mated = until_move(e, {"force", "setboard k7/8/1K6/6p1/8/8/8/7R b - - 0 1", "go"});
  ASSERT_FALSE(thoughts(mated).empty()) << mated;
  EXPECT_EQ(thoughts(mated).back().score, -100001) << mated;
}

TEST(FrontEnd, MoveRepliesByProtocol) {
  {
    EngineProcess e;
    start_protocol(e);
    EXPECT_NE(until_move(e, {"new", "sd 2", "e2e4"}), "") << "after protover 2: move e7e5";
  }
  {
    // "xboard" without protover (gnome-chess) is xboard mode all the same: "move", no number.
    EngineProcess e;
    for (const char* l : {"xboard", "new", "sd 2", "force", "setboard 4k3/8/8/8/8/8/P7/4K3 b - - 0 30", "go"}) e.send(l);
    EXPECT_NE(e.expect("\nmove "), "") << e.out();
    EXPECT_FALSE(has(e.out(), "30. ")) << e.out();
  }
  {
    // At the console White's moves have no dots; both follow the set-up's move number.
    EngineProcess e;
    for (const char* l : {"nopost", "depth 2", "force", "setboard 4k3/8/8/8/8/8/P7/4K3 w - - 0 12", "go"}) e.send(l);
    EXPECT_NE(e.expect("\n12. "), "") << e.out();
    EXPECT_FALSE(has(e.expect("\n"), "...")) << e.out();
    e.send("force");
    e.send("setboard 4k3/8/8/8/8/8/P7/4K3 b - - 0 12");
    e.send("go");
    EXPECT_NE(e.expect("\n12. ... "), "") << e.out();
  }
}

TEST(FrontEnd, SigtermEndsTheEngineWithItsLogClosed) {
  {
    EngineProcess waiting;
    start_protocol(waiting);
    waiting.send("ping 1");
    ASSERT_NE(waiting.expect("pong 1"), "");
    waiting.signal(SIGTERM);
    EXPECT_EQ(waiting.wait_exit(5), 0);
    EXPECT_TRUE(has(waiting.read_file("morv.log"), "Terminated by the front end (SIGTERM).")) << waiting.read_file("morv.log");
    EXPECT_TRUE(has(waiting.read_file("morv.log"), "Closing log."));
  }
  {
    EngineProcess thinking;
    start_protocol(thinking);
    for (const char* l : {"new", "level 40 60 0", "post", "go"}) thinking.send(l);
    ASSERT_NE(thinking.expect("\n3 "), "");
    thinking.signal(SIGTERM);
    EXPECT_EQ(thinking.wait_exit(5), 0);
    EXPECT_TRUE(has(thinking.read_file("morv.log"), "Closing log."));
  }
}

TEST(FrontEnd, FixedTimePerMoveIsAHardLimit) {
  EngineProcess e;
  start_protocol(e);
  const std::string out = until_move(e, {"new", "st 1", "post", "force",
                                         "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9", "go"},
                                     10);
  const std::vector<Thought> lines = thoughts(out);
  ASSERT_FALSE(lines.empty()) << out;
  EXPECT_LE(lines.back().centiseconds, 100) << "within the second st gave";
  EXPECT_GE(lines.back().centiseconds, 50) << "and using it";
  // A bare-kings search to depth 1000 is hardly ever evaluated: the clock is still read.
  const std::string bare = until_move(e, {"force", "setboard 8/8/4k3/8/8/4K3/8/8 w - - 0 1", "sd 1000", "go"}, 10);
  ASSERT_FALSE(thoughts(bare).empty()) << bare;
  EXPECT_LE(thoughts(bare).back().centiseconds, 100) << bare;
}

TEST(FrontEnd, ShortTimeReportedAndKept) {
  EngineProcess e({"--time", "0.1", "-x"});
  const std::string out = until_move(e, {"protover 2", "new", "post", "go"}, 10);
  ASSERT_FALSE(thoughts(out).empty()) << out;
  EXPECT_LE(thoughts(out).back().centiseconds, 10);
  EXPECT_TRUE(has(log_after_ping(e), "Time per move: 0.1 s."));
}

TEST(FrontEnd, MaxdepthSurvivesNewAndSdLimitsTheGame) {
  EngineProcess e({"--maxdepth", "3"});
  start_protocol(e);
  auto deepest = [](const std::string& out) {
    int d = 0;
    for (const Thought& t : thoughts(out)) d = std::max(d, t.depth);
    return d;
  };
  EXPECT_EQ(deepest(until_move(e, {"new", "easy", "post", "go"})), 3);
  EXPECT_EQ(deepest(until_move(e, {"new", "sd 2", "go"})), 2);
  EXPECT_EQ(deepest(until_move(e, {"new", "go"})), 3) << "new restores --maxdepth";
}

TEST(FrontEnd, SettledMovesComeAtOnce) {
  // With the default ten seconds a move: a mate in one, and a single legal move, are played at once.
  EngineProcess e;
  start_protocol(e);
  const std::string mate = until_move(e, {"new", "post", "force", "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go"}, 5);
  EXPECT_TRUE(has(mate, "move a1a8\n")) << mate;
  ASSERT_FALSE(thoughts(mate).empty()) << mate;
  EXPECT_LE(thoughts(mate).back().centiseconds, 100) << mate;
  const std::string only = until_move(e, {"force", "setboard 7k/8/8/8/8/8/1q6/K7 w - - 0 1", "go"}, 5);
  EXPECT_TRUE(has(only, "move a1b2\n")) << only;
  const std::string log = log_after_ping(e);
  EXPECT_TRUE(has(log, "(mate within the depth)")) << log;
  EXPECT_TRUE(has(log, "(only one legal move)")) << log;
}

TEST(FrontEnd, HintBookAndTheProtocolsSettings) {
  EngineProcess e;
  start_protocol(e);
  const std::string out = until_move(e, {"new", "sd 4", "post", "easy", "e2e4"});
  const std::vector<Thought> lines = thoughts(out);
  ASSERT_FALSE(lines.empty());
  ASSERT_GE(lines.back().pv.size(), 2u) << out;
  e.send("hint");
  EXPECT_NE(e.expect("Hint: " + lines.back().pv[1] + "\n"), "") << e.out();
  e.send("bk");
  EXPECT_NE(e.expect(" no opening book is open\n\n"), "") << "no book.bin in this folder";
  for (const char* l : {"cores 4", "egtpath syzygy /nowhere", "computer", "random", "memory 8", "memory 0", "ping 5"})
    e.send(l);
  const std::string replies = e.expect("pong 5\n");
  EXPECT_EQ(replies, "Error (executing command failed): memory 0\n\npong 5\n") << "only the bad size is refused";
}

TEST(FrontEnd, APonderHitNeedsTheSamePromotion) {
  // The engine ponders on b2b1q; the opponent promotes to a knight instead.
  EngineProcess e;
  start_protocol(e);
  const std::string first =
      until_move(e, {"new", "st 1", "hard", "post", "force", "setboard k7/8/8/8/8/8/1p5P/7K w - - 0 1", "go"}, 10);
  const std::vector<Thought> lines = thoughts(first);
  ASSERT_FALSE(lines.empty()) << first;
  ASSERT_GE(lines.back().pv.size(), 2u);
  ASSERT_EQ(lines.back().pv[1], "b2b1q") << "the fixture needs the engine to expect the queen";
  e.drain(0.3);
  const std::string second = until_move(e, {"b2b1n"}, 10);
  EXPECT_FALSE(has(second, "allocated were")) << "not a ponder hit: " << second;
  e.send("list");
  e.send("ping 1");
  EXPECT_TRUE(has(e.expect("pong 1\n"), "b2b1n")) << "the game has the knight";
  EXPECT_NE(until_move(e, {"b1d2"}, 10), "");
  EXPECT_FALSE(has(e.out(), "Illegal move")) << e.out();
}

TEST(FrontEnd, AlmostNoClockMovesAtOnce) {
  EngineProcess e;
  start_protocol(e);
  EXPECT_NE(until_move(e, {"new", "easy", "level 0 0:02 0", "time 3", "otim 200", "e2e4"}, 5), "");
  EXPECT_TRUE(has(log_after_ping(e), "deadline 0 ms")) << e.read_file("morv.log");
  // After a ponder hit with as little on the clock.
  const std::string first = until_move(e, {"new", "hard", "post", "level 0 0:02 0", "time 200", "otim 200", "e2e4"});
  const std::vector<Thought> lines = thoughts(first);
  ASSERT_FALSE(lines.empty());
  ASSERT_GE(lines.back().pv.size(), 2u) << first;
  e.drain(0.2);
  const std::string hit = until_move(e, {"time 3", "otim 150", lines.back().pv[1]}, 5);
  EXPECT_TRUE(has(hit, "due to ponder this is ")) << hit;
  const std::string log = log_after_ping(e);
  EXPECT_EQ(log.rfind("deadline 0 ms"), log.rfind("deadline ")) << "the hit's move had nothing to spend: " << log;
}

TEST(FrontEnd, ConsoleDiagramAndAlgebraicMoves) {
  EngineProcess e;
  e.send("bd");
  EXPECT_NE(e.expect(" 8 | *r | *n | *b | *q | *k | *b | *n | *r |\n"), "");
  EXPECT_NE(e.expect("      a    b    c    d    e    f    g    h\n"), "");
  e.send("Nf6");
  e.send("ping 2");
  EXPECT_NE(e.expect("pong 2\n"), "");
  e.drain(0.2);
  EXPECT_TRUE(has(e.err(), "Illegal move: Nf6\n")) << e.err();
}

TEST(FrontEnd, AnalysisTakesAlgebraicMovesAndAnswersAtOnce) {
  EngineProcess e;
  start_protocol(e);
  for (const char* l : {"new", "post", "analyze"}) e.send(l);
  ASSERT_NE(e.expect("\n4 "), "") << e.out();
  e.send("ping 1");  // answered by the running search
  EXPECT_NE(e.expect("pong 1\n", 2), "");
  e.send("e4");
  e.send("Qh5");  // not a move for Black
  e.send("list");
  e.send("ping 2");
  const std::string after = e.expect("pong 2\n", 5);
  EXPECT_TRUE(has(after, "Illegal move: Qh5\n")) << after;
  EXPECT_TRUE(has(after, "1.e2e4 ")) << after;
  e.send("hint");
  EXPECT_NE(e.expect("Hint: "), "") << "the analysis' best move for Black";
  e.send("exit");
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

}  // namespace
