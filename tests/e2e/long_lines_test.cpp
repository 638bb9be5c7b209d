// Input lines longer than the reader's buffer: each is refused as a whole, with an error reply
// naming its command, wherever it arrives; nothing of it runs, and the next line is read as usual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

// The reader keeps 127 characters of a line, its newline included.
constexpr size_t LONGEST = 126;

// "name " and 122 letters, then "quit": read in pieces, the last piece once quit the engine.
const std::string NAME_THEN_QUIT = "name " + std::string(122, 'a') + "quit";
// In pieces, the second one was the move e2e4.
const std::string RESULT_THEN_MOVE = "result 1-0 {" + std::string(115, 'b') + "e2e4}";

TEST(LongLines, TheIssuesReproductionsRunNothing) {
  EngineProcess e;
  for (const char* line : {"xboard", "new", "force"}) e.send(line);
  e.send(NAME_THEN_QUIT);
  e.send(RESULT_THEN_MOVE);
  e.send("ping 1");
  ASSERT_NE(e.expect("pong 1\n"), "") << "the engine quit: " << e.err();
  e.send("list");
  e.send("ping 2");
  const std::string listed = e.expect("pong 2\n");
  EXPECT_EQ(listed, "pong 2\n") << "no move was played";
  // Under the protocol the replies go to standard output.
  EXPECT_TRUE(has(e.out(), "Error (line too long): name\n\nError (line too long): result\n\n")) << e.out();
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

// The longest lines the protocol sends still fit: a set-up with a long FEN, a long name, and a
// line of exactly the longest length.
TEST(LongLines, TheLongestProtocolLinesStillWork) {
  EngineProcess e;
  const std::string fen = "r1b1k1n1/p1p1p1p1/1p1p1p1p/8/8/P1P1P1P1/1P1P1P1P/R1B1K1N1 w Qq - 0 150";
  const std::string name = "name " + std::string(LONGEST - 5, 'n');
  ASSERT_EQ(name.size(), LONGEST);
  for (const std::string& line : {std::string("xboard"), "setboard " + fen, name, std::string("force")})
    e.send(line);
  e.send("a3a4");  // legal only in the position set up
  e.send("ping 1");
  ASSERT_NE(e.expect("pong 1\n"), "");
  EXPECT_FALSE(has(e.out() + e.err(), "Error (")) << e.out() << e.err();
  EXPECT_FALSE(has(e.out() + e.err(), "Illegal move")) << e.out() << e.err();
  EXPECT_TRUE(has(e.read_file("morv.log"), name + "\n"));
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

// While the engine thinks, ponders or analyses the reader is the search's: an over-long line is
// refused there too, and the search goes on.
TEST(LongLines, AreRefusedDuringASearch) {
  const std::vector<std::vector<std::string>> starts = {
      {"xboard", "new", "level 40 60 0", "e2e4"},  // thinking, with a long budget
      {"xboard", "new", "analyze"},                // analysing
  };
  for (const auto& start : starts) {
    EngineProcess e;
    for (const auto& line : start) e.send(line);
    e.drain(0.5);  // the search is under way
    e.send(NAME_THEN_QUIT);
    e.send("ping 1");
    ASSERT_NE(e.expect("pong 1\n", 10), "") << start.back();
    EXPECT_TRUE(has(e.out(), "Error (line too long): name\n\n")) << e.out();
    e.send("quit");
    EXPECT_EQ(e.wait_exit(15), 0);
  }
}

TEST(LongLines, AreRefusedInEditMode) {
  EngineProcess e;
  for (const std::string& line : {std::string("edit"), "Ke1" + std::string(200, 'x'), std::string("Ke1"),
                                  std::string("c"), std::string("Ke8"), std::string(".")})
    e.send(line);
  EXPECT_NE(e.expect("tmp: 4k3/8/8/8/8/8/8/4K3 w - - 0 0 \n"), "") << e.out() << e.err();
  EXPECT_TRUE(has(e.err(), "Error (line too long): Ke1" + std::string(29, 'x') + "\n\n")) << e.err();
  EXPECT_FALSE(has(e.out(), "unrecognized: x")) << "no piece of the long line was read";
}

}  // namespace
