// The test modes that need only the board: full-tree count, generation and make speed,
// the exchange listing, the board diagram, and how the test file is read.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;
using testing_support::SuiteRun;

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const PROMOTIONS = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";

TEST(HarnessFullTree, CountsLegalLinesOfEveryPosition) {
  // Leaf nodes are the positions at exactly the given depth, counted once per line of moves: from
  // the start position 20 after one ply, 400 after two and 8902 after three. A move generated
  // wrongly or undone badly shifts the figure.
  SuiteRun run({START}, {"-t", "search", "--maxdepth", "3"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(has(run.out(), "fixed full tree search to depth 3\n8902 leaf nodes visited.\ntotal positions: 8902\n"))
      << run.out();
  EXPECT_TRUE(has(run.out(), "Total test duration: "));
}

TEST(HarnessFullTree, CastlingEnPassantAndPromotionsAddUp) {
  // Known counts: Kiwipete 97862 at depth 3, the promotion position 9467 at depth 3.
  SuiteRun run({KIWIPETE, PROMOTIONS}, {"--test=search", "--maxdepth=3"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(has(run.out(), "97862 leaf nodes visited.\n")) << run.out();
  EXPECT_TRUE(has(run.out(), "9467 leaf nodes visited.\n")) << run.out();
  // The total adds up the positions of the file: 97862 + 9467 = 107329.
  EXPECT_TRUE(has(run.out(), "total positions: 107329\n")) << run.out();
}

TEST(HarnessFullTree, DepthZeroCountsTheRoot) {
  // With no ply to play, the root is itself the single leaf.
  SuiteRun run({START}, {"-t", "search", "--maxdepth", "0"});
  EXPECT_TRUE(has(run.out(), "1 leaf nodes visited.\n")) << run.out();
}

TEST(HarnessFile, CommentsAndShortLinesAreSkipped) {
  // Only START is a position here. The three short lines have 9, 0 and 6 characters, the lengths
  // looked for in the log below; the total of 20 shows that nothing else was run.
  SuiteRun run({"# a comment line long enough to be read", "123456789", "", START, "#short"},
          {"-t", "search", "--maxdepth", "1"});
  EXPECT_EQ(run.status, 0) << run.engine->err();
  EXPECT_TRUE(has(run.out(), "total positions: 20\n")) << run.out();
  const std::string log = run.log();
  EXPECT_TRUE(has(log, "init:validate_epd_buf:skipped buffer with length 9.")) << log;
  EXPECT_TRUE(has(log, "init:validate_epd_buf:skipped buffer with length 0.")) << log;
  EXPECT_TRUE(has(log, "init:validate_epd_buf:skipped buffer with length 6.")) << log;
}

TEST(HarnessFile, CrLfLinesAndOverlongLines) {
  // The tail of an overlong line must not be read as a position of its own.
  std::string overlong = std::string(START) + " id " + std::string(600, 'x');
  // The second line has 56 + 4 + 600 = 660 characters, well over the limit of 510. Both lines must
  // still yield their position, 20 + 20 = 40, and a tail read as a further line would be unusable
  // and spoil the exit status of 0.
  SuiteRun run({std::string(START) + "\r", overlong}, {"-t", "search", "--maxdepth", "1"});
  EXPECT_EQ(run.status, 0) << run.engine->err();
  EXPECT_TRUE(has(run.out(), "total positions: 40\n")) << run.out();
  EXPECT_TRUE(has(run.log(), "is longer than 510 characters"));
}

// One bad line does not end the run: it is reported with its number and reason, the other
// positions are run and the totals printed, and the exit status tells of the bad line.
TEST(HarnessFile, AnUnusableLineIsReportedAndTheRunGoesOn) {
  struct Case {
    std::string line;
    const char* reason;
  } cases[] = {
      {std::string(1000, '8') + " w - -", "a field of the position text is too long"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRX w KQkq - garbage", "char: X unexpected"},
      {"\x01\x02\xff\xfe binary bytes instead of a position", "char: \x01 unexpected"},
      {"8/8/8/8/8/8/8/8 w - - bm e4;", "each side needs exactly one king"},
      {"this line is just some junk", "char: t unexpected"},
  };
  for (const Case& c : cases) {
    SuiteRun run({START, c.line, START}, {"-t", "search", "--maxdepth", "1"});
    EXPECT_EQ(run.status, 3) << c.line;
    EXPECT_TRUE(has(run.engine->err(), std::string("init: line 2 is not a position (") + c.reason + "): skipped.\n"))
        << run.engine->err();
    EXPECT_TRUE(has(run.out(), "total positions: 40\nTotal test duration: ")) << run.out();
    EXPECT_TRUE(has(run.out(), "Unusable lines: 1.\n")) << run.out();
  }
}

TEST(HarnessFile, ADirectoryIsNoTestFile) {
  const std::string dir = testing_support::make_temp_dir();
  // On Linux fopen() can open a directory for reading, and the failure shows up when it is read.
  // The run must therefore not pass for one over an empty file, which is why the totals must be
  // absent.
  EngineProcess engine({"-t", "search", "-f", "."}, dir);
  EXPECT_EQ(engine.wait_exit(), 1);
  EXPECT_TRUE(has(engine.err(), "fopen . failed: Is a directory")) << engine.err();
  EXPECT_FALSE(has(engine.out(), "Total test duration")) << engine.out();
}

TEST(HarnessFile, MissingFileIsFatal) {
  EngineProcess engine({"-t", "search", "-f", "no-such.epd"});
  // Status 1 means that the run could not take place; a run that merely skipped unusable lines
  // ends with 3.
  EXPECT_EQ(engine.wait_exit(), 1);
  EXPECT_TRUE(has(engine.err(), "fopen no-such.epd failed")) << engine.err();
}

TEST(HarnessFile, TestWordWithoutFileIsFatal) {
  EngineProcess engine({"-t", "movegen"});
  EXPECT_EQ(engine.wait_exit(), 1);
  EXPECT_TRUE(has(engine.err(), "You need to specify a test file or use \"bench\". Exiting.")) << engine.err();
}

TEST(HarnessRunHeader, ReportsTimeTableAndNullMove) {
  SuiteRun on({START}, {"-t", "search", "--maxdepth", "1", "--time", "2.5"});
  EXPECT_TRUE(has(on.out(), "Thinking time per move: 2.5 seconds.\nMain hash table size: 5 MBytes (262144 entries).\n"
                            "Null moves ON.\n"))
      << on.out();
  // The second run takes the other branch of each header line: no --time gives the default of 10
  // seconds, --transref 0 means no table, and --null switches null moves off despite its name.
  SuiteRun off({START}, {"-t", "search", "--maxdepth", "1", "--transref", "0", "--null"});
  EXPECT_TRUE(has(off.out(), "Thinking time per move: 10 seconds.\nMain hash table OFF.\nNull moves OFF.\n"))
      << off.out();
}

TEST(HarnessSpeed, MovegenAndMakeReportFormats) {
  SuiteRun gen({START}, {"-t", "movegen"});
  EXPECT_EQ(gen.status, 0);
  // The counts are fixed and the times are not, so digits stand in for the latter. 200000 rounds
  // of the 20 opening moves make 4000000, which this mode also reports as its total of positions.
  EXPECT_TRUE(std::regex_search(
      gen.out(), std::regex("200000 gen_moves \\(4000000 moves\\) in +[0-9]+\\.[0-9]{3}s \n"
                            "\\[[0-9]+\\.[0-9]{2} Million moves/s\\]\ntotal positions: 4000000\n")))
      << gen.out();
  SuiteRun make({START, KIWIPETE}, {"-t", "make"});
  EXPECT_EQ(make.status, 0);
  EXPECT_TRUE(std::regex_search(make.out(),
                                std::regex("iterate: 50000: total 1000000 moves generated, done and undone\n"
                                           "in +[0-9]+\\.[0-9]{3}s \\[[0-9]+\\.[0-9] million moves/s\\]\n")))
      << make.out();
  // 20 and 48 moves, 50000 rounds each.
  EXPECT_TRUE(has(make.out(), "total 2400000 moves generated")) << make.out();
  // 50000 x 20 = 1000000 and 50000 x 48 = 2400000 together make 3400000.
  EXPECT_TRUE(has(make.out(), "total positions: 3400000\n")) << make.out();
}

TEST(HarnessSee, ListsEveryCaptureWithItsExchangeValue) {
  // f5xh7 loses the bishop to the rook (100 - 300), f3xe5 trades knights (300 - 300),
  // e4xd5 takes an undefended pawn.
  SuiteRun run({"4k2r/7p/5p2/3pnB2/4P3/5N2/8/4K3 w - - 0 1"}, {"-t", "see"});
  EXPECT_EQ(run.status, 0);
  // The order of the moves is part of the expected text. An exchange value of 0 counts as
  // non-losing, so f3e5 and e4d5 make up the 2 of 3.
  EXPECT_TRUE(has(run.out(),
                  "f5h7   see score: -200\nf3e5   see score: 0\ne4d5   see score: 100\n"
                  "Total 3 moves generated\n2 total moves were non-losing captures\n"))
      << run.out();
}

TEST(HarnessSee, PromotionsAreListedWithTheirLetter) {
  SuiteRun run({"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"}, {"-t", "see", "-x"});
  // A promotion is listed although it captures nothing. Its letter takes up one of the padding
  // spaces, two here against three after a four-character move, so the column stays aligned. The
  // value is left open.
  EXPECT_TRUE(has(run.out(), "b7b8q  see score: ")) << run.out();
  EXPECT_FALSE(has(run.out(), " +----+"));  // no diagram in XBoard mode
}

TEST(HarnessBoard, DiagramOfTheStartPosition) {
  SuiteRun run({START}, {"-t", "see"});
  const std::string border = "   +----+----+----+----+----+----+----+----+\n";
  // Black's men carry a star and the eighth rank comes first. The diagram is compared as one text
  // together with the listing after it, which is empty because the start position has no captures;
  // a changed space or border anywhere fails the test.
  const std::string expected = border + " 8 | *r | *n | *b | *q | *k | *b | *n | *r |\n" + border +
                               " 7 | *p | *p | *p | *p | *p | *p | *p | *p |\n" + border +
                               " 6 |    |    |    |    |    |    |    |    |\n" + border +
                               " 5 |    |    |    |    |    |    |    |    |\n" + border +
                               " 4 |    |    |    |    |    |    |    |    |\n" + border +
                               " 3 |    |    |    |    |    |    |    |    |\n" + border +
                               " 2 |  p |  p |  p |  p |  p |  p |  p |  p |\n" + border +
                               " 1 |  r |  n |  b |  q |  k |  b |  n |  r |\n" + border +
                               "      a    b    c    d    e    f    g    h\n" +
                               "Total 0 moves generated\n0 total moves were non-losing captures\n";
  EXPECT_TRUE(has(run.out(), expected)) << run.out();
}

}  // namespace
