// The UCI protocol through the pipes: entry, the announcement, position and its refusals, go
// with each kind of limit and exactly one bestmove, stop/isready/quit during a search, ponder
// and ponderhit, the options and their refusals, book moves, a game of 60 plies, and the nodes
// of a fixed-depth search against the benchmark's signature.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;
using testing_support::make_temp_dir;

namespace {

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// An engine in UCI mode, entered by the first command.
class Uci : public ::testing::Test {
 protected:
  explicit Uci(const std::vector<std::string>& args = {}, const std::string& dir = "") : engine(args, dir) {}
  void SetUp() override {
    engine.send("uci");
    ASSERT_NE(engine.expect("uciok\n"), "");
    // The default book may be found beside the binary: the searches here are searches.
    engine.send("setoption name OwnBook value false");
  }
  // Sends the line and returns the output up to and including the next bestmove line.
  std::string answer(const std::string& go, double timeout = 60) {
    engine.send(go);
    std::string out = engine.expect("bestmove ", timeout);
    EXPECT_NE(out, "") << "no bestmove after " << go;
    return out + engine.expect("\n", 5);
  }
  // The output up to readyok: what the commands sent before it answered.
  std::string sync() {
    engine.send("isready");
    const std::string out = engine.expect("readyok\n", 30);
    EXPECT_NE(out, "");
    return out;
  }
  static std::string best(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("bestmove (\\S+)")) ? m[1].str() : "";
  }
  EngineProcess engine;
};

TEST_F(Uci, AnnouncesItselfAndItsOptions) {
  const std::string& out = engine.out();
  EXPECT_EQ(out.rfind("id name Morvelin 3.04.pl7 revision 2 QX\nid author ", 0), 0u) << out;
  for (const char* option : {"option name Hash type spin default 6 min 1 max ", "option name Clear Hash type button\n",
                             "option name Ponder type check default true\n",
                             "option name OwnBook type check default true\n",
                             "option name BookFile type string default book.bin\n",
                             "option name Move Overhead type spin default 10 min 0 max 5000\n",
                             "option name Threads type spin default 1 min 1 max 1\n",
                             "option name UCI_AnalyseMode type check default false\n",
                             "option name MultiPV type spin default 1 min 1 max 16\n",
                             "option name Book Strategy type combo default Varied var MostPlayed"})
    EXPECT_TRUE(has(out, option)) << option;
  EXPECT_EQ(sync(), "readyok\n");
  engine.send("uci");  // asked again, it answers again
  EXPECT_NE(engine.expect("uciok\n"), "");
}

TEST(UciEntry, EndOfInputEndsTheRunDuringASearch) {
  EngineProcess engine;
  engine.send("uci");
  engine.send("go infinite");
  engine.drain(0.3);
  engine.close_input();
  EXPECT_EQ(engine.wait_exit(10), 1) << "the front end has gone";
}

TEST(UciEntry, StandardOutputIsTheProtocolsAlone) {
  // Entered by the option, or by the first line on a pipe: either way the banner, the build lines
  // and the console's prompt go to the log.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--uci"}, std::vector<std::string>{}}) {
    EngineProcess engine(args);
    engine.send("uci");
    const std::string out = engine.expect("uciok\n");
    EXPECT_EQ(out.rfind("id name Morvelin", 0), 0u) << "nothing before the announcement: " << out;
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
    EXPECT_TRUE(has(engine.read_file("morv.log"), "Last compiled ")) << "the build line goes to the log";
  }
  {
    // A client that asks only after the start-up text has gone out reads no prompt before the
    // announcement.
    EngineProcess late;
    late.drain(1.0);
    late.send("uci");
    ASSERT_NE(late.expect("uciok\n"), "");
    const std::string& out = late.out();
    EXPECT_TRUE(has(out, "Last compiled ")) << out;
    EXPECT_FALSE(has(out, "white:")) << out;
    EXPECT_TRUE(has(out, ".\nid name Morvelin")) << "the announcement follows the start-up text on its own line: " << out;
  }
  EngineProcess console;  // any other first line gets the start-up text before its answer
  console.send("ping 3");
  const std::string out = console.expect("pong 3\n");
  EXPECT_EQ(out.rfind("Morvelin 3.04.pl7 revision 2 QX, chess playing program.\n", 0), 0u) << out;
  EXPECT_TRUE(has(out, "Last compiled ")) << out;
}

const std::regex INFO_LINE(
    "info depth \\d+ score (cp -?\\d+|mate -?\\d+)( lowerbound| upperbound)? nodes \\d+ nps \\d+ time \\d+"
    "( hashfull \\d+)? pv( [a-h][1-8][a-h][1-8][qrbn]?)+\n");

TEST_F(Uci, DepthSearchPrintsInfoLinesAndOneBestmove) {
  engine.send("position startpos moves e2e4 e7e5");
  const std::string out = answer("go depth 4");
  EXPECT_EQ(count(out, "bestmove "), 1);
  EXPECT_TRUE(std::regex_search(out, std::regex("\nbestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8]\n")))
      << out;
  std::istringstream lines(out);
  int infos = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("info depth", 0) != 0) continue;
    ++infos;
    EXPECT_TRUE(std::regex_match(line + "\n", INFO_LINE)) << line;
  }
  EXPECT_GE(infos, 4);
  EXPECT_TRUE(has(out, "info depth 4 score ")) << out;
}

// A position with one legal move, with none (mate, stalemate): bestmove all the same.
TEST_F(Uci, OneLegalMoveAndNone) {
  struct Case {
    const char* fen;
    const char* info;
    const char* bestmove;
  };
  const Case cases[] = {
      {"k7/8/8/8/8/8/1r6/K7 w - - 0 1", "", "bestmove a1b2"},
      {"8/8/8/8/8/2k5/1q6/K7 w - - 0 1", "info depth 0 score mate 0\n", "bestmove 0000\n"},
      {"7k/8/8/8/8/8/5q2/7K w - - 0 1", "info depth 0 score cp 0\n", "bestmove 0000\n"},
  };
  for (const Case& c : cases) {
    engine.send(std::string("position fen ") + c.fen);
    for (const char* go : {"go depth 3", "go movetime 200", "go wtime 1000 btime 1000"}) {
      const std::string out = answer(go);
      EXPECT_TRUE(has(out, c.info)) << c.fen << ": " << out;
      EXPECT_TRUE(has(out, c.bestmove)) << c.fen << " " << go << ": " << out;
      EXPECT_EQ(count(out, "bestmove"), 1);
    }
  }
}

// Each refused position says why and leaves the last good one, here a position with one legal move.
TEST_F(Uci, BadPositionsAreRefusedAndTheLastGoodOneStays) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "bad FEN (each side needs exactly one king)"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKXNR w KQkq - 0 1", "bad FEN (char: X unexpected)"},
      {"position fen k7/8/8/8/8/8/8/K6r b - - 0 1 moves", "bad FEN (the side not to move is in check)"},
      {"position fen", "bad FEN (none given)"},
      {"position fen k7/8/8/8/8/8/1r6/K7 x - - 0 1", "bad FEN (the side to move is w or b, not \"x\")"},
      {"position fen k7/8/8/8/8/8/1r6/K7 white - - 0 1", "bad FEN (the side to move is w or b, not \"white\")"},
      {"position startpos moves e2e4 e7e5 g1f3 e8e7 e1g1", "move 5 e1g1 is illegal there"},
      {"position startpos moves e2e4 e7e5 g1f3 b8c6 z9z9", "move 5 \"z9z9\" is not a move"},
      {"position startpos moves e2e4 e7e5 e4e5", "move 3 e4e5 is illegal there"},
      {"position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1 moves e7e8", "move 1 e7e8 does not name its promotion piece"},
      {"position startpos e2e4", "\"e2e4\" where moves should follow"},
      {"position frog", "it takes startpos or fen, not \"frog\""},
  };
  engine.send("position fen k7/8/8/8/8/8/1r6/K7 w - - 0 1");
  for (const Case& c : cases) {
    engine.send(c.line);
    const std::string out = sync();
    EXPECT_TRUE(has(out, "info string position refused: ")) << c.line << ": " << out;
    EXPECT_TRUE(has(out, c.why)) << c.line << ": " << out;
    EXPECT_TRUE(has(out, "the position stays as it was")) << out;
  }
  EXPECT_TRUE(has(answer("go depth 2"), "bestmove a1b2"));
}

TEST_F(Uci, PromotionsAndCastlingAreReadAndWrittenInTheProtocolsForm) {
  engine.send("position fen 4k3/1P6/8/8/8/8/8/4K2R w K - 0 1 moves e1g1 e8d7 b7b8n");
  // The knight on b8 is attacked by nothing; a queen there would be another game.
  const std::string out = answer("go depth 1");
  EXPECT_FALSE(has(out, "info string")) << out;
  engine.send("position fen k7/2P5/1K6/8/8/8/8/8 w - - 0 1");
  const std::string mate = answer("go depth 3");
  EXPECT_TRUE(std::regex_search(mate, std::regex("score mate 1 .* pv c7c8[qr]\n"))) << mate;
  EXPECT_TRUE(std::regex_search(mate, std::regex("\nbestmove c7c8[qr]\n"))) << "a promotion comes with its letter";
}

TEST_F(Uci, InfiniteAndPonderWaitForTheFrontEnd) {
  // The search is over at once, but the answer waits for stop.
  engine.send("position startpos");
  engine.send("go infinite depth 2");
  EXPECT_FALSE(has(engine.drain(0.5), "bestmove")) << "go infinite answers only after stop";
  EXPECT_EQ(sync(), "readyok\n");
  EXPECT_EQ(count(answer("stop"), "bestmove"), 1);

  // Pondering: nothing until ponderhit, then the move within its budget.
  engine.send("position startpos moves e2e4 e7e5");
  engine.send("go ponder wtime 3000 btime 3000");
  EXPECT_FALSE(has(engine.drain(0.5), "bestmove")) << "go ponder answers only after ponderhit or stop";
  EXPECT_EQ(count(answer("ponderhit", 10), "bestmove"), 1);

  engine.send("go ponder wtime 3000 btime 3000 depth 2");
  EXPECT_FALSE(has(engine.drain(0.5), "bestmove"));
  EXPECT_EQ(count(answer("stop"), "bestmove"), 1);
  const std::string after = sync();
  EXPECT_EQ(after, "readyok\n") << "one bestmove per go";

  engine.send("ponderhit");
  EXPECT_TRUE(has(sync(), "info string ponderhit ignored: the engine is not pondering"));
}

TEST_F(Uci, StopIsreadyAndQuitAreAnsweredDuringASearch) {
  engine.send("position startpos");
  engine.send("go infinite");
  engine.drain(0.3);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(has(sync(), "bestmove")) << "isready while searching";
  const std::string out = answer("stop", 5);
  EXPECT_EQ(count(out, "bestmove"), 1);
  EXPECT_TRUE(has(out, "info depth")) << "the line that stands comes before the answer";
  engine.send("go infinite");
  engine.drain(0.3);
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(5), 0);
}

// "uci" during a search is answered, and the search goes on until its stop.
TEST_F(Uci, UciDuringASearchLeavesItRunning) {
  engine.send("position startpos");
  engine.send("go infinite");
  engine.drain(0.3);
  engine.send("uci");
  const std::string announced = engine.expect("uciok\n", 10);
  ASSERT_NE(announced, "");
  EXPECT_FALSE(has(announced, "bestmove")) << announced;
  EXPECT_FALSE(has(sync(), "bestmove"));
  const std::string out = answer("stop", 5);
  EXPECT_EQ(count(out, "bestmove"), 1) << out;
}

// A go that arrives while the engine searches ends that search: each go gets its own bestmove.
TEST_F(Uci, CommandsThatNeedTheEngineIdleEndTheSearch) {
  engine.send("position startpos");
  engine.send("go infinite");
  engine.drain(0.2);
  engine.send("position startpos moves d2d4");
  engine.send("go depth 2");
  const std::string out = engine.expect("bestmove", 10) + engine.expect("bestmove", 10) + engine.expect("\n");
  EXPECT_EQ(count(out, "bestmove"), 2) << out;
  EXPECT_EQ(sync().find("bestmove"), std::string::npos);
}

TEST_F(Uci, TimeLimitsAreKept) {
  engine.send("position startpos moves e2e4");
  for (const char* go : {"go movetime 300", "go movetime 30", "go wtime 2000 btime 2000 winc 100 binc 100",
                         "go wtime 60000 btime 60000 movestogo 40", "go nodes 20000", "go mate 2"}) {
    const std::string out = answer(go, 30);
    EXPECT_EQ(count(out, "bestmove"), 1) << go;
    EXPECT_FALSE(has(out, "info string")) << go << ": " << out;
  }
  EXPECT_TRUE(has(answer("go wtime 5000 btime 5000 frog 3 searchmoves e7e5 d7d5"),
                  "info string go: unknown token frog ignored"));
  engine.send("debug on");  // an increment under a second counts in the budget
  EXPECT_TRUE(has(answer("go wtime 3000 btime 3000 winc 250 binc 250"),
                  "info string go: depth 35, thinking, clock 299 cs, increment 25 cs, moves to go 0"));
}

// searchmoves limits the root to its moves for that one go; MultiPV gives each depth's lines,
// best first, and the first line's move is played.
TEST_F(Uci, SearchmovesAndMultiPV) {
  engine.send("position startpos");
  const std::string only = best(answer("go depth 5 searchmoves a2a3 h2h3"));
  EXPECT_TRUE(only == "a2a3" || only == "h2h3") << only;
  EXPECT_EQ(best(answer("go depth 3 searchmoves")), best(answer("go depth 3"))) << "no moves: no restriction";
  EXPECT_NE(best(answer("go depth 5")), only) << "the next go searches every move";

  engine.send("setoption name MultiPV value 3");
  const std::string out = answer("go depth 4");
  const std::regex line(R"(info depth 4 multipv (\d) score cp (-?\d+) .* pv (\S+))");
  std::vector<std::string> firsts;
  int last_score = 1 << 20;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    EXPECT_EQ(std::stoi((*it)[1]), int(firsts.size() + 1)) << out;
    EXPECT_LE(std::stoi((*it)[2]), last_score) << out;
    last_score = std::stoi((*it)[2]);
    firsts.push_back((*it)[3]);
  }
  ASSERT_EQ(firsts.size(), 3u) << out;
  EXPECT_NE(firsts[0], firsts[1]);
  EXPECT_NE(firsts[1], firsts[2]);
  EXPECT_NE(firsts[0], firsts[2]);
  EXPECT_EQ(best(out), firsts[0]) << out;
  EXPECT_EQ(count(answer("go depth 2 searchmoves e2e4 d2d4"), "info depth 2 multipv "), 2) << "lines of those moves";
  engine.send("setoption name MultiPV value 1");
  EXPECT_FALSE(has(answer("go depth 2"), "multipv")) << "one line is the ordinary output";
}

// go mate N searches deep enough to see the mate and ends once it is proven; any N is sound.
TEST_F(Uci, MateSearchFindsTheMateAndStops) {
  struct Case {
    const char* fen;
    const char* go;
    const char* best;
    const char* score;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 1", "a1a8", "score mate 1 "},
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "go mate 2", "g3g6", "score mate 2 "},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 1073741824", "a1a8", "score mate 1 "},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 9223372036854775807", "a1a8", "score mate 1 "},
  };
  for (const Case& c : cases) {
    engine.send(std::string("position fen ") + c.fen);
    const std::string out = answer(c.go, 30);
    EXPECT_EQ(best(out), c.best) << c.go << ": " << out;
    EXPECT_TRUE(has(out, c.score)) << c.go << ": " << out;
  }
  // Without a mate the search ends at its 2N plies with a move all the same.
  engine.send("position startpos");
  const std::string out = answer("go mate 1", 30);
  EXPECT_TRUE(has(out, "info depth 2 ")) << out;
  EXPECT_FALSE(has(out, "info depth 3 ")) << out;
}

TEST_F(Uci, UnknownWordsAndLinesGetAnInfoString) {
  engine.send("frog");
  engine.send("joho debug on");
  engine.send("debug maybe");
  engine.send("setoption");
  engine.send("register later");
  const std::string out = sync();
  EXPECT_TRUE(has(out, "info string unknown command: frog\n")) << out;
  EXPECT_TRUE(has(out, "info string ignored before \"debug\": joho\ninfo string debug on\n")) << out;
  EXPECT_TRUE(has(out, "info string debug takes on or off")) << out;
  EXPECT_TRUE(has(out, "info string setoption takes: name NAME [value VALUE]\n")) << out;
  EXPECT_EQ(count(out, "ignored before"), 1) << out;
  // Blanks before a command are no words: nothing is said of them.
  engine.send(" \t debug off");
  const std::string blanks = sync();
  EXPECT_EQ(blanks, "info string debug off\nreadyok\n");
  engine.send(std::string(20000, 'x'));
  EXPECT_TRUE(has(sync(), "info string a line of 20000 characters was ignored")) << "and the next line is read";
}

TEST_F(Uci, OptionsTakeEffectOrAreRefused) {
  struct Case {
    const char* line;
    const char* reply;  // empty: none
  };
  const Case cases[] = {
      {"setoption name Hash value 16", ""},
      {"setoption name hash value 0", "info string Hash 0 refused: the value is a whole number from 1 to "},
      {"setoption name Hash value lots", "info string Hash lots refused"},
      {"setoption name Hash", "info string Hash refused: no value given"},
      {"setoption name Clear Hash", ""},
      {"setoption name Move Overhead value 50", ""},
      {"setoption name Move Overhead value -1", "info string Move Overhead -1 refused"},
      {"setoption name Threads value 2", "info string Threads 2 refused: the value is a whole number from 1 to 1"},
      {"setoption name Ponder value maybe", "info string Ponder maybe refused: the value is true or false"},
      {"setoption name Book Strategy value random", ""},
      {"setoption name Book Strategy value often", "info string Book Strategy often refused: not one of its values"},
      {"setoption name Frog value 3", "info string unknown option: Frog"},
      {"setoption name UCI_AnalyseMode value true", ""},
      {"setoption name MultiPV value 17", "info string MultiPV 17 refused: the value is a whole number from 1 to 16"},
      {"setoption name MultiPV value 0", "info string MultiPV 0 refused"},
  };
  for (const Case& c : cases) {
    engine.send(c.line);
    const std::string out = sync();
    if (*c.reply)
      EXPECT_TRUE(has(out, c.reply)) << c.line << ": " << out;
    else
      EXPECT_EQ(out, "readyok\n") << c.line;
  }
  EXPECT_TRUE(has(engine.read_file("morv.log"), "for 16 MB")) << "Hash resized the tables";
  engine.send("setoption name Ponder value false");
  engine.send("position startpos");
  EXPECT_FALSE(has(answer("go depth 3"), "ponder")) << "without Ponder the answer names no reply";
}

// A directory whose book.bin the engine built from two games of one opening.
std::string directory_with_book() {
  const std::string dir = make_temp_dir();
  testing_support::build_book(dir, "[Result \"1-0\"]\n1. d4 Nf6 2. c4 e6 1-0\n\n[Result \"0-1\"]\n1. d4 Nf6 2. c4 e6 0-1\n");
  return dir;
}

class UciBook : public Uci {
 protected:
  UciBook() : Uci({}, directory_with_book()) {}
};

TEST_F(UciBook, BookMovesComeBackAsBestmove) {
  engine.send("setoption name OwnBook value true");
  engine.send("position startpos");
  std::string out = answer("go wtime 10000 btime 10000");
  EXPECT_TRUE(has(out, "info string book move d2d4\nbestmove d2d4\n")) << out;
  EXPECT_FALSE(has(out, "info depth")) << "no search, and none of the console's book listings";
  engine.send("position startpos moves d2d4");
  EXPECT_TRUE(has(answer("go movetime 1000"), "bestmove g8f6\n"));
  // A search asked for by depth, an analysis, or OwnBook off: the engine searches.
  EXPECT_TRUE(has(answer("go depth 2"), "info depth 2"));
  engine.send("setoption name OwnBook value false");
  engine.send("position startpos");
  EXPECT_FALSE(has(answer("go movetime 200"), "book move"));
  engine.send("setoption name OwnBook value true");
  engine.send("setoption name BookFile value no-such.bin");
  EXPECT_TRUE(has(sync(), "info string BookFile no-such.bin refused: it cannot be used as a book; the book stays book.bin"));
  EXPECT_TRUE(has(answer("go movetime 200"), "info string book move d2d4")) << "the book stays";
  engine.send("setoption name BookFile value <empty>");
  EXPECT_TRUE(has(sync(), "info string no book in use"));
  EXPECT_FALSE(has(answer("go movetime 200"), "book move"));
}

// The engine plays both sides through position startpos moves ...: every answer is accepted
// as the next move, for 60 plies or until the game is over.
TEST_F(Uci, AGameOfSixtyPlies) {
  engine.send("ucinewgame");
  std::string moves;
  int plies = 0;
  for (; plies < 60; ++plies) {
    engine.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
    const std::string move = best(answer("go depth 2"));
    ASSERT_FALSE(move.empty());
    if (move == "0000") break;
    moves += " " + move;
  }
  engine.send("position startpos moves" + moves);
  EXPECT_EQ(sync(), "readyok\n") << "every answer was a legal move: " << moves;
  EXPECT_GE(plies, 20) << moves;
  EXPECT_NE(best(answer("go depth 1")), "");
}

// go depth N on the benchmark positions visits the nodes of the benchmark's fixed-depth search.
TEST_F(Uci, FixedDepthSearchVisitsTheBenchmarkNodes) {
  std::ifstream positions(MORVELIN_SOURCE_DIR "/bench/bench_positions.epd");
  std::ifstream signature(MORVELIN_SOURCE_DIR "/bench/signature.txt");
  long long depth = 0, want = 0;
  for (std::string line; std::getline(signature, line) && !want;)
    if (line[0] != '#') std::istringstream(line) >> depth >> want;
  ASSERT_EQ(depth, 5) << "the signature file starts with the depth the tests search";
  long long total = 0;
  int searched = 0;
  for (std::string line; std::getline(positions, line);) {
    std::istringstream fields(line);
    std::string board, side, castling, ep;
    fields >> board >> side >> castling >> ep;
    engine.send("position fen " + board + " " + side + " " + castling + " " + ep);
    const std::string out = answer("go depth " + std::to_string(depth), 600);
    // The last info line before the answer reports the whole search.
    const size_t at = out.rfind(" nodes ");
    ASSERT_NE(at, std::string::npos) << out;
    total += std::stoll(out.substr(at + 7));
    ++searched;
  }
  EXPECT_EQ(searched, 6);
  EXPECT_EQ(total, want);
}

}  // namespace
