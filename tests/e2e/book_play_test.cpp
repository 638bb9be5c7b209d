// The opening book through the pipes: a book built by the engine's own builder is played from,
// a missing game file leaves the book alone, and a damaged book.bin makes the engine search.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::make_temp_dir;

namespace {

// The three games share 1. d4 Nf6 2. c4 and part at the fourth half-move. That gives 3 x 4 = 12
// moves but only 3 shared positions plus one after e6 and one after g6, 5 in all, the figures the
// first test expects. The second game has no blank after its move numbers, so both spellings must
// be parsed for the counts to hold.
const char* const GAMES =
    "[Event \"one\"]\n[Result \"1-0\"]\n1. d4 Nf6 2. c4 e6 1-0\n\n"
    "[Event \"two\"]\n[Result \"0-1\"]\n1.d4 Nf6 2.c4 e6 0-1\n\n"
    "[Event \"three\"]\n[Result \"1/2-1/2\"]\n1. d4 Nf6 2. c4 g6 1/2-1/2\n";

// Binary mode keeps the bytes as given, which the damaged books need. The stream closes on return,
// so an engine started afterwards finds the whole file.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A file that can't be opened gives an empty string, not an error, so callers have to check the
// size themselves.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A directory holding book.bin built by the engine from GAMES; returns it.
std::string directory_with_book() {
  const std::string dir = make_temp_dir();
  write_file(dir + "/games.pgn", GAMES);
  EngineProcess engine({}, dir);
  engine.send("book admin");
  engine.send("create games.pgn");
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can't be used in a function that
  // returns a value. A failed build is therefore recorded and the directory still returned.
  EXPECT_NE(engine.expect("time used:  "), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
  return dir;
}

TEST(BookPlay, TheEngineBuildsABookAndPlaysFromIt) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/games.pgn", GAMES);
  EngineProcess engine({}, dir);
  engine.send("xboard");
  engine.send("new");
  engine.send("depth 2");
  engine.send("book admin");
  engine.send("create games.pgn");
  const std::string built = engine.expect("time used:  ");
  EXPECT_NE(built.find("parsed 12 moves.\n"), std::string::npos) << built;
  EXPECT_NE(built.find("book contains 5 unique positions.\n"), std::string::npos) << built;
  engine.send("book on");
  engine.send("go");
  // All three games begin with d4, hence 3 times and 100%. The text collected up to the move line
  // holds the book's report on it.
  const std::string first = engine.expect("move d2d4\n");
  EXPECT_NE(first.find(" s\n100% "), std::string::npos) << first;
  EXPECT_NE(first.find(" d2d4     {played 3 times}\n"), std::string::npos) << first;
  EXPECT_NE(first.find("               book   0.0s    100%   d2d4  \n"), std::string::npos) << first;
  // The reply stays inside the shared opening, so the book again has one move, c2c4, from all
  // three games.
  engine.send("g8f6");
  const std::string second = engine.expect("move c2c4\n");
  EXPECT_NE(second.find(" c2c4     {played 3 times}\n"), std::string::npos) << second;
  EXPECT_NE(second.find("book   0.0s    100%   c2c4"), std::string::npos) << second;
  // The protocol's book listing: lines beginning with a blank, an empty line at the end.
  engine.send("new");
  engine.send("bk");
  EXPECT_NE(engine.expect(" d2d4 100% (3 games)\n\n"), "") << engine.out();
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(BookPlay, AMissingGameFileLeavesBookBinAsItWas) {
  const std::string dir = directory_with_book();
  const std::string before = read_file(dir + "/book.bin");
  // Stops here if no real book was built; otherwise two empty strings would pass the comparison at
  // the end.
  ASSERT_GT(before.size(), 131072u);
  EngineProcess engine({}, dir);
  engine.send("xboard");
  engine.send("new");
  engine.send("book admin");
  engine.send("create no-such-games.pgn 10");
  EXPECT_NE(engine.expect("file no-such-games.pgn does not exist.\n"), "");
  engine.send("go");
  const std::string first = engine.expect("move ");
  EXPECT_NE(first.find("book   0.0s"), std::string::npos) << first;
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
  // Compared after the engine has exited, so a write during shutdown would show up too.
  EXPECT_EQ(read_file(dir + "/book.bin"), before);
}

TEST(BookPlay, ADamagedBookMakesTheEngineSearch) {
  const std::string good = read_file(directory_with_book() + "/book.bin");
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(2024);
  std::string noise(150000, '\0');
  for (char& c : noise) c = char(random());
  // Cut just after the first cluster's count: every cluster reaches past the end.
  const std::string cut = good.substr(0, 131072 + 8);
  // The flag says whether the damage must be reported on stderr. Noise only has to leave the
  // engine searching and exiting normally.
  const std::pair<std::string, bool> files[] = {{cut, true}, {noise, false}};
  for (const auto& [bytes, reported] : files) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/book.bin", bytes);
    EngineProcess engine({}, dir);
    engine.send("xboard");
    engine.send("new");
    engine.send("depth 2");
    engine.send("go");
    std::string first = engine.expect("move ", 30);
    first += engine.expect("\n");
    EXPECT_NE(first.find("move "), std::string::npos) << first;
    EXPECT_EQ(first.find("book   0.0s"), std::string::npos) << first;
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
    if (reported) {
      EXPECT_NE(engine.err().find("book: book.bin is damaged"), std::string::npos) << engine.err();
    }
  }
}

}  // namespace
