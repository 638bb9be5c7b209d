// A careless or hostile front end: control bytes in its lines, a log that is a FIFO, and the
// input closed while the engine runs its benchmark.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

// Whether `text` holds nothing a terminal or a front end would take for anything but text.
bool only_printable_lines(const std::string& text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
  return true;
}

// Each error reply shows the line with its control bytes written out and ends with its empty
// line, a NUL byte in the line or no newline after it.
TEST(HostileInput, ControlBytesAreEscapedAndEveryErrorReplyEndsAlike) {
  EngineProcess engine;
  engine.send("xboard");
  engine.send("ping 0");
  ASSERT_NE(engine.expect("pong 0\n"), "");
  const struct {
    std::string line, reply;
  } cases[] = {
      {"frog\x01x", "Error (unknown command): frog\\x01x\n\n"},
      {std::string("zz\0og", 5), "Error (unknown command): zz\\x00og\n\n"},
      {"\x7f", "Error (unknown command): \\x7f\n\n"},
      {"frog\r", "Error (unknown command): frog\n\n"},  // a "\r\n" line end is no part of the line
      {"setboard \x1b[2J", "Error (executing command failed): setboard \\x1b[2J\n\n"},
      {std::string(200, '\x02'), "Error (line too long): " + [] {
         std::string word;
         for (int i = 0; i < 32; ++i) word += "\\x02";
         return word;
       }() + "\n\n"},
  };
  for (const auto& c : cases) {
    engine.send(c.line);
    engine.send("ping 1");
    const std::string got = engine.expect("pong 1\n");
    EXPECT_EQ(got, c.reply + "pong 1\n");
  }
  // Edit mode names the bytes it ignores the same way.
  for (const char* line : {"edit", "\x01x", "K", "."}) engine.send(line);
  engine.send("ping 2");
  const std::string edit = engine.expect("pong 2\n");
  EXPECT_TRUE(has(edit, "ignoring: \\x01\nunexpected: inbuf[1]: \n inbuf[2]: \n")) << edit;
  // The input's last line, without its newline.
  engine.send_bytes("frog\x03");
  engine.close_input();
  EXPECT_EQ(engine.wait_exit(), 1);
  EXPECT_TRUE(has(engine.out(), "pong 2\nError (unknown command): frog\\x03\n\n")) << engine.out();
  EXPECT_TRUE(only_printable_lines(engine.out())) << engine.out();
}

// UCI's replies are info strings: the front end's words come back in them escaped the same way.
TEST(HostileInput, UciInfoStringsEscapeControlBytes) {
  EngineProcess engine;
  engine.send("uci");
  engine.send(std::string("fr\0og\x01", 6));
  engine.send("setoption name Hash value 1\x1b");
  engine.send("setoption name Fr\x05og");
  engine.send("position fen \x7f");
  engine.send("isready");
  const std::string out = engine.expect("readyok\n");
  ASSERT_NE(out, "");
  EXPECT_TRUE(has(out, "info string unknown command: fr\n")) << out;  // the rest of the line is gone
  EXPECT_TRUE(has(out, "info string Hash 1\\x1b refused:")) << out;
  EXPECT_TRUE(has(out, "info string unknown option: Fr\\x05og\n")) << out;
  EXPECT_TRUE(has(out, "\\x7f")) << out;
  EXPECT_TRUE(only_printable_lines(out)) << out;
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

// Numbers beyond any range in go: bounded before the search works with them (a mate in a
// billion moves once overflowed its count of plies). Each search answers isready, then stop.
TEST(HostileInput, GoLimitsOfAnySizeAreBounded) {
  EngineProcess engine;
  engine.send("uci");
  engine.send("position startpos moves e2e4");
  const std::string huge = "99999999999999999999";
  for (const std::string& go : std::vector<std::string>{
           "go mate 1073741824", "go mate " + huge, "go depth " + huge, "go nodes " + huge,
           "go wtime " + huge + " btime -" + huge + " winc " + huge + " binc -1 movestogo " + huge,
           "go movetime " + huge, "go infinite mate 2147483647"}) {
    // A search that runs out of its clock at once answers by itself: stop then finds none.
    for (const char* line : {go.c_str(), "isready", "stop", "isready"}) engine.send(line);
    const std::string first = engine.expect("readyok\n", 30);
    const std::string answers = first + engine.expect("readyok\n", 30);
    EXPECT_NE(first, "") << go << "\n" << engine.err();
    EXPECT_EQ(answers.find("bestmove "), answers.rfind("bestmove ")) << go << "\n" << answers;
    EXPECT_TRUE(has(answers, "bestmove ")) << go << "\n" << answers << engine.err();
  }
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(30), 0) << engine.err();
}

// A FIFO for the log, with nobody reading it or with a reader: the engine says so and plays on
// without a log, where opening it for writing would block it for ever.
TEST(HostileInput, AFifoForTheLogIsRefused) {
  for (const bool with_reader : {false, true}) {
    const std::string dir = testing_support::make_temp_dir();
    const std::string fifo = dir + "/morv.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = with_reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    EngineProcess engine({}, dir);
    engine.send("xboard");
    engine.send("ping 1");
    EXPECT_NE(engine.expect("pong 1\n"), "") << "reader " << with_reader << ": " << engine.err();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
    EXPECT_TRUE(has(engine.err(), "Could not open log file morv.log: not a regular file\n")) << engine.err();
    if (reader >= 0) {
      char buf[64];
      EXPECT_LE(read(reader, buf, sizeof buf), 0) << "nothing was written to the FIFO";
      close(reader);
    }
  }
}

// The end of the input stops the benchmark as it stops any search in play: the benchmark says
// what it has, and the engine leaves as it leaves at any end of its input.
TEST(HostileInput, EndOfInputStopsTheBenchmark) {
  EngineProcess engine;
  engine.send("xboard");
  engine.send("bench");
  ASSERT_NE(engine.expect("Morv2: Running speed benchmark."), "");
  ASSERT_NE(engine.expect("\n3 "), "") << "the first search is under way";
  engine.close_input();
  // Each of the six searches runs for 30 s: a generous margin, far below the benchmark's time.
  EXPECT_EQ(engine.wait_exit(20), 1) << engine.out();
  EXPECT_TRUE(has(engine.out(), "Benchmark stopped after 1 of 6 positions.\nnodes: ")) << engine.out();
  EXPECT_TRUE(has(engine.err(), "EOF encountered while reading input.\n")) << engine.err();
}

}  // namespace
