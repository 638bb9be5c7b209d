// Polyglot books through the pipes: one built by the engine and played from in XBoard and UCI
// games, and files that cannot be one refused with the engine playing on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;
using testing_support::file_bytes;
using testing_support::make_temp_dir;
using testing_support::write_file;

namespace {

const char* const GAMES =
    "[Result \"1-0\"]\n\n1. d4 Nf6 2. c4 e6 1-0\n\n"
    "[Result \"0-1\"]\n\n1. d4 Nf6 2. c4 g6 0-1\n\n"
    "[Result \"1/2-1/2\"]\n\n1. d4 d5 2. c4 e6 1/2-1/2\n\n";

// A folder with pg.bin, a Polyglot book the engine built from GAMES (every move kept).
std::string folder_with_book() {
  const std::string dir = make_temp_dir();
  write_file(dir + "/games.pgn", GAMES);
  EngineProcess engine({}, dir);
  engine.send("book admin polyglot games.pgn pg.bin min-game 1");
  const std::string built = engine.expect("time used:  ");
  EXPECT_TRUE(has(built, "book contains 7 entries for 6 positions (min-game 1).\n")) << built;
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
  return dir;
}

TEST(PolyglotBook, TheEngineBuildsOneAndPlaysFromItInBothProtocols) {
  const std::string dir = folder_with_book();
  {
    EngineProcess engine({"--book", "pg.bin"}, dir);
    engine.send("xboard");
    engine.send("protover 2");
    engine.send("new");
    engine.send("bk");
    EXPECT_NE(engine.expect(" d2d4 100% (weight 3)\n\n"), "") << engine.out();
    engine.send("go");
    const std::string first = engine.expect("move d2d4\n");
    EXPECT_TRUE(has(first, "book   0.0s    100%   d2d4\n")) << first;
    // Black's win and draw weigh Nf6 and d5; after Nf6 c4 the won g6, not the lost e6.
    engine.send("new");
    engine.send("force");
    engine.send("d2d4");
    engine.send("bk");
    EXPECT_NE(engine.expect(" g8f6  67% (weight 2)\n d7d5  33% (weight 1)\n\n"), "") << engine.out();
    engine.send("g8f6");
    engine.send("c2c4");
    engine.send("book admin choice best");
    engine.send("go");
    EXPECT_NE(engine.expect("move g7g6\n"), "") << engine.out();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
  }
  {
    // xboard's option of the feature list: a name that is no book keeps the book there was.
    EngineProcess engine({}, dir);
    engine.send("xboard");
    engine.send("protover 2");
    EXPECT_NE(engine.expect("feature option=\"BookFile -file book.bin\"\n"), "");
    engine.send("option BookFile=missing.bin");
    EXPECT_NE(engine.expect("Error (executing command failed): option BookFile=missing.bin\n"), "");
    engine.send("option BookFile=pg.bin");
    engine.send("new");
    engine.send("bk");
    EXPECT_NE(engine.expect(" d2d4 100% (weight 3)\n\n"), "") << engine.out();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
  }
  EngineProcess engine({}, dir);
  engine.send("uci");
  engine.send("setoption name BookFile value pg.bin");
  engine.send("setoption name OwnBook value true");
  engine.send("position startpos moves d2d4 d7d5");
  engine.send("go wtime 10000 btime 10000");
  const std::string answer = engine.expect("bestmove ");
  EXPECT_TRUE(has(answer, "info string book pg.bin in use\n")) << answer;
  EXPECT_TRUE(has(answer, "info string book move c2c4\n")) << answer;
  EXPECT_NE(engine.expect("\n"), "");
  EXPECT_TRUE(has(engine.out(), "bestmove c2c4")) << engine.out();
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

// Whatever the file, the engine says why it is no book and searches for its move.
TEST(PolyglotBook, AFileThatIsNoSoundBookIsRefusedAndTheEnginePlaysOn) {
  const std::string good = file_bytes(folder_with_book() + "/pg.bin");
  ASSERT_EQ(good.size(), 7u * 16);
  std::mt19937 random(2718);
  std::string noise(4000, '\0');
  for (char& c : noise) c = char(random());
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "is damaged (shorter than its index)"},
      {"truncated", good.substr(0, good.size() - 3), "is a damaged Polyglot book (cut short"},
      {"unsorted", good.substr(48) + good.substr(0, 48), "is a damaged Polyglot book (keys out of order)"},
      {"random bytes", noise, "is damaged ("},
      {"folder", "", "(not a regular file)"},
  };
  for (const auto& c : cases) {
    const std::string dir = make_temp_dir();
    const std::string what = c.what;
    if (what == "folder")
      ASSERT_EQ(mkdir((dir + "/x.bin").c_str(), 0700), 0);
    else
      write_file(dir + "/x.bin", c.bytes);
    EngineProcess engine({"--book", "x.bin"}, dir);
    engine.send("xboard");
    engine.send("protover 2");
    engine.send("new");
    engine.send("sd 2");
    engine.send("go");
    EXPECT_NE(engine.expect("move "), "") << what << engine.out();
    EXPECT_TRUE(has(engine.err(), c.reason)) << what << engine.err();
    EXPECT_FALSE(has(engine.out(), "book   0.0s")) << what;
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0) << what;
  }
}

}  // namespace
