// The "bench" command: the benchmark runs inside a game and leaves the game as it was; a
// command that must wait for it ends it and is carried out after it.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

TEST(HarnessBench, CommandLeavesPositionRecordAndClockAsTheyWere) {
  EngineProcess engine({"--time", "0.5"});
  engine.send("force");
  engine.send("e2e4");
  engine.send("e7e5");
  engine.send("bench");
  // One "?" stops the search of one benchmark position at its first look at the input.
  for (int i = 0; i < 6; ++i) engine.send("?");
  EXPECT_NE(engine.expect("Morv2: Running speed benchmark."), "");
  const std::string report = engine.expect(" nps]\n", 60);
  ASSERT_NE(report, "") << engine.out();
  EXPECT_TRUE(has(report, "nodes: ")) << report;

  engine.send("bd");
  const std::string board = engine.expect(" |  r |  n |  b |  q |  k |  b |  n |  r |\n");
  EXPECT_TRUE(has(board, " | *p | *p | *p | *p |    | *p | *p | *p |\n")) << board;
  EXPECT_TRUE(has(board, " |    |    |    |    | *p |    |    |    |\n")) << board;
  EXPECT_TRUE(has(board, " |    |    |    |    |  p |    |    |    |\n")) << board;

  engine.send("list");
  engine.send("ping 1");
  const std::string list = engine.expect("pong 1\n");
  EXPECT_TRUE(has(list, "1.e2e4 ")) << list;
  EXPECT_TRUE(has(list, "2.e7e5 ")) << list;

  // Half a second per move again, not the benchmark's thirty.
  engine.send("go");
  EXPECT_NE(engine.expect("\n2. ", 10), "") << engine.out();  // White's second move
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

// "quit" during the benchmark ends the benchmark and then the engine, once the benchmark has
// reported, as it ends the engine after a search.
TEST(HarnessBench, QuitDuringTheBenchmarkExits) {
  EngineProcess engine;
  engine.send("bench");
  EXPECT_NE(engine.expect("Morv2: Running speed benchmark."), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(60), 0) << engine.out();
  EXPECT_TRUE(has(engine.out(), "Benchmark stopped after 1 of 6 positions.\nnodes: ")) << engine.out();
  EXPECT_TRUE(has(engine.read_file("morv.log"), "Will exit after finishing search..."));
}

}  // namespace
