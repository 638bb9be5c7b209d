// The command interpreter: replies, arguments, what each command does while the engine
// is busy, and the error replies with their codes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"
#include "support/test_support.h"

namespace {

// Feeds command lines to the interpreter as the reader would and checks the result code, the text
// on both output streams and the change in the engine's global state. run() puts a line in the
// reader's buffer, has it parsed to a command id and executes it; a few tests call handlers or
// game functions directly. Settings, clocks, board and game are global, so the fixture sets
// defaults, the start position and a new game before a test, and tests put back some of what they
// change beyond that. A result of 1 means done and -1 refused or failed; 0 is seen for commands
// that cannot run during a search.
struct Reply {
  int result;
  std::string out, err;
};

// Every row that may run in some search state has its handler (a row that never runs has none:
// the build checks that).
TEST(CommandTable, EveryRowThatRunsHasAHandler) {
  for (const shell::Command& c : shell::command_table) {
    // A command has one rule for each search state; a single RUN among them is enough to need a
    // handler.
    const bool runs = std::any_of(std::begin(c.when.in), std::end(c.when.in), [](shell::Rule r) { return r == shell::RUN; });
    EXPECT_EQ(c.run != nullptr, runs) << c.name;
  }
}

class CommandTest : public ::testing::Test {
 protected:
  // The defaults come first, then an idle search state, the start position and a game begun on it.
  // ASSERT stops the test here if there is no game, since the tests go on to use the_game.
  void SetUp() override {
    frame::set_defaults();
    frame::search_state = frame::STATE_IDLE;
    frame::stop_search = 0;
    testing_support::setup(board::START_EPD);
    ASSERT_EQ(shell::init_the_game(&shell::the_game), 1);
  }
  // Tests pretend to be in a search by setting the state alone; a state left behind would change
  // which commands are legal in later tests.
  void TearDown() override { frame::search_state = frame::STATE_IDLE; }

  // Recognises and runs one input line as the reader does.
  Reply run(const std::string& line) {
    // The line goes into the reader's own buffer with its newline, because error replies quote the
    // line that was typed.
    std::snprintf(shell::static_inbuf, sizeof shell::static_inbuf, "%s\n", line.c_str());
    Reply r;
    ::testing::internal::CaptureStderr();
    // Parsing runs inside the capture too, since an ambiguous word is already reported with text
    // of its own on the error stream.
    r.out = testing_support::capture_stdout([&] { r.result = shell::do_command(shell::parse_command(shell::static_inbuf)); });
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
  }
};

TEST_F(CommandTest, ProtoverAnswersTheFeatureLinesFromVersionTwo) {
  Reply r = run("protover 2");
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.out,
            "feature done=0\nfeature ping=1 setboard=1 name=1 analyze=1 memory=1 sigint=0 sigterm=0 variants=\"normal,fischerandom\"\n"
            "feature exclude=1 option=\"MultiPV -spin 1 1 16\"\n"
            "feature option=\"Style -combo Classic /// Modern\"\n"
            "feature option=\"BookFile -file book.bin\"\n"
            "feature option=\"UCI_LimitStrength -check 0\"\n"
            "feature option=\"UCI_Elo -spin 1500 1000 2500\"\n"
            "feature myname=\"Morvelin 3.04.pl7 revision 2 QX\" done=1\n");
  EXPECT_EQ(shell::protocol_version, 2);
  // Version 1 knows no feature lines, so nothing is printed, but the version is still stored.
  EXPECT_EQ(run("protover 1").out, "");
  EXPECT_EQ(shell::protocol_version, 1);
  shell::protocol_version = 0;
}

TEST_F(CommandTest, PingAnswersPong) {
  EXPECT_EQ(run("ping 7").out, "pong 7\n");
  EXPECT_EQ(run("ping").out, "pong\n");
}

TEST_F(CommandTest, LevelTimeAndOtim) {
  const auto& t = search::limits;
  // The base time is given in minutes and kept in seconds, the clock in centiseconds: 5 minutes
  // are 300 and 30000.
  EXPECT_EQ(run("level 40 5 0").result, 1);
  EXPECT_EQ(t.own_clock, 30000);
  EXPECT_EQ(t.base_time, 300);
  EXPECT_EQ(t.moves_per_control, 40);
  EXPECT_EQ(t.increment, 0);
  EXPECT_EQ(t.clock_mode, 1);
  // 0 moves means the whole game in one control; the increment of 12 s is kept as 1200
  // centiseconds.
  EXPECT_EQ(run("level 0 2 12").result, 1);
  EXPECT_EQ(t.base_time, 120);
  EXPECT_EQ(t.increment, 1200);
  // With a colon the base time is minutes and seconds: 0:30 is 30 s, 1:05 is 65 s.
  EXPECT_EQ(run("level 40 0:30 0").result, 1);
  EXPECT_EQ(t.base_time, 30);
  EXPECT_EQ(t.own_clock, 3000);
  EXPECT_EQ(run("level 40 1:05 3").result, 1);
  EXPECT_EQ(t.base_time, 65);
  // Already in centiseconds, so the number is stored as it comes.
  EXPECT_EQ(run("time 1234").result, 1);
  EXPECT_EQ(t.own_clock, 1234);
  EXPECT_EQ(run("otim 777").result, 1);
  EXPECT_EQ(t.opp_clock, 777);
  EXPECT_EQ(run("time").result, 1);
  EXPECT_EQ(t.own_clock, 1234) << "no number: the clock keeps its value";
}

TEST_F(CommandTest, IncompleteLevelIsRefusedAndChangesNothing) {
  run("level 40 5 0");
  // A copy of the whole structure, so that a command failing at its last argument is caught if it
  // has already stored the earlier ones.
  const search::Limits before = search::limits;
  // Missing arguments, text where a number belongs, a negative move count, and a base time that is
  // too long: 99999999 minutes are 5999999940 seconds, beyond 32 bits.
  for (const char* line : {"level", "level 40", "level 40 5", "level 40 x 0", "level 40 5:xx 0", "level -1 5 0",
                           "level 40 99999999 0"}) {
    const Reply r = run(line);
    EXPECT_EQ(r.result, -1) << line;
    EXPECT_EQ(r.err, std::string("Error (executing command failed): ") + line + "\n\n") << line;
    EXPECT_EQ(std::memcmp(&before, &search::limits, sizeof before), 0) << line;
  }
}

TEST_F(CommandTest, ErrorRepliesByCode) {
  // The kinds of refusal differ in what they quote: an unimplemented command gives its name
  // without the arguments, as with save. An empty line is refused without any message.
  struct Case {
    const char* line;
    const char* err;
  } cases[] = {
      {"frog", "Error (unknown command): frog\n\n"},
      {"b", "Ambiguous command.(b matches at least bd and book)\nError (ambiguous command): b\n\n"},
      {"material", "Error (command not implemented): material\n\n"},
      {"save game.pgn", "Error (command not implemented): save\n\n"},
      {"exit", "Error (command not legal now): exit\n\n"},
      {".", "Error (command not legal now): .\n\n"},
      {"reset", "Error (command not legal now): reset\n\n"},
      {"o-o", "Error (command not legal now): o-o\n\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const Reply r = run(c.line);
    EXPECT_EQ(r.result, -1) << c.line;
    EXPECT_EQ(r.err, c.err) << c.line;
    EXPECT_EQ(r.out, "") << c.line;
  }
  // The protocol's front ends read the replies on standard output.
  frame::settings.flags |= frame::FLAG_XBOARD;
  for (const char* line : {"frog", "exit"}) {
    const Reply r = run(line);
    EXPECT_EQ(r.err, "") << line;
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // reply begins with the error text.
    EXPECT_EQ(r.out.rfind("Error (", 0), 0u) << line << ": " << r.out;
  }
}

TEST_F(CommandTest, StopRequestStandsEvenWhenRefused) {
  Reply r = run("?");
  // Refused because no search is running, yet the stop flag is set all the same; it has to be
  // cleared by hand before the second half can show anything.
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.err, "Error (command not legal now): ?\n\n");
  EXPECT_EQ(frame::stop_search, 1);
  frame::stop_search = 0;
  frame::search_state = frame::STATE_THINKING;
  EXPECT_EQ(run("?").result, 1);
  EXPECT_EQ(frame::stop_search, 1);
}

TEST_F(CommandTest, WhatRunsWhileTheEngineIsBusy) {
  // Results: 1 is run at once, beside the search; -1 is refused with an error; 0 is neither, and
  // the command has not been carried out. The same word may differ by state: bk is refused while
  // thinking, runs while pondering and gives 0 while analysing.
  struct Case {
    int state;
    const char* line;
    int result;
  } cases[] = {
      {frame::STATE_THINKING, "undo", 0},     {frame::STATE_THINKING, "new", 0},
      {frame::STATE_THINKING, "quit", 0},     {frame::STATE_THINKING, "setboard 8/8", 0},
      {frame::STATE_THINKING, "force", 0},    {frame::STATE_THINKING, "bd", 0},
      {frame::STATE_THINKING, "go", -1},      {frame::STATE_THINKING, "bench", -1},
      {frame::STATE_THINKING, "analyze", 0},  {frame::STATE_THINKING, "post", 1},
      {frame::STATE_THINKING, "time 500", 1}, {frame::STATE_THINKING, "ping 2", 1},
      {frame::STATE_THINKING, "easy", 1},     {frame::STATE_PONDERING, "go", 0},
      {frame::STATE_PONDERING, "easy", 0},    {frame::STATE_PONDERING, "hard", 1},
      {frame::STATE_PONDERING, "book", 0},    {frame::STATE_ANALYSING, "go", -1},
      {frame::STATE_ANALYSING, "analyze", -1}, {frame::STATE_ANALYSING, "undo", 0},
      {frame::STATE_THINKING, "exit", -1},    {frame::STATE_PONDERING, "white", 0},
      {frame::STATE_THINKING, "bk", -1},      {frame::STATE_PONDERING, "bk", 1},
      {frame::STATE_ANALYSING, "bk", 0},      {frame::STATE_THINKING, "memory 8", 0},
      {frame::STATE_THINKING, "st 3", 1},     {frame::STATE_PONDERING, "cores 2", 1},
  };
  for (const auto& c : cases) {
    frame::search_state = c.state;
    const unsigned flags = frame::settings.flags;
    EXPECT_EQ(run(c.line).result, c.result) << c.line << " in state " << c.state;
    // A 0 must have had no effect, or a command carried out later would act twice; a toggle, for
    // example, would cancel itself.
    if (c.result == 0) {
      EXPECT_EQ(frame::settings.flags, flags) << c.line;
    }
    // The state is set afresh for each row, so a row cannot depend on what the command before it
    // did to the state.
    frame::search_state = frame::STATE_IDLE;
  }
  // No command of the table may have added a move to the game.
  EXPECT_EQ(shell::the_game->count, 0);
}

TEST_F(CommandTest, FlagsAndSidesChangedByCommands) {
  using frame::settings;
  run("nopost");
  EXPECT_FALSE(frame::flag(frame::FLAG_POST));
  run("xboard");
  EXPECT_TRUE(frame::flag(frame::FLAG_XBOARD) && frame::flag(frame::FLAG_POST));
  // easy and hard set the flag to a fixed value, while ponder without an argument flips it. After
  // hard it is on, so ponder turns it off.
  run("easy");
  EXPECT_FALSE(frame::flag(frame::FLAG_PONDER));
  run("hard");
  EXPECT_TRUE(frame::flag(frame::FLAG_PONDER));
  run("ponder");
  EXPECT_FALSE(frame::flag(frame::FLAG_PONDER));
  run("ponder off");
  EXPECT_FALSE(frame::flag(frame::FLAG_PONDER)) << "an argument changes nothing";
  // Also a toggle: the first call turns the table off, the second on again.
  run("hash");
  EXPECT_FALSE(frame::flag(frame::FLAG_TRANSREF));
  run("hash");
  EXPECT_TRUE(frame::flag(frame::FLAG_TRANSREF));
  run("depth 4");
  EXPECT_EQ(settings.max_depth, 4);
  run("force");
  EXPECT_TRUE(frame::flag(frame::FLAG_FORCE));
  // force stops the engine from moving but leaves its colour alone; Black is the default.
  EXPECT_EQ(board::computer_color, board::BLACK);
  run("white");
  EXPECT_EQ(board::computer_color, board::WHITE);
  EXPECT_EQ(run("switch").out, "computer is now playing BLACK.\n");
  EXPECT_EQ(board::computer_color, board::BLACK);
  // White is to move in the start position, so the engine changes from Black to White, and go ends
  // force mode as well.
  run("go");
  EXPECT_EQ(board::computer_color, board::WHITE) << "go lets the engine play the side to move";
  EXPECT_FALSE(frame::flag(frame::FLAG_FORCE));
  run("fritz");
  EXPECT_TRUE(frame::flag(frame::FLAG_KEEP_TABLES));
  EXPECT_EQ(run("reset").result, 1);
  // Undoes the depth of 4 set above and gives the engine Black again.
  run("new");
  EXPECT_EQ(settings.max_depth, 35);
  EXPECT_EQ(board::computer_color, board::BLACK);
}

TEST_F(CommandTest, HashWithoutTableIsNotLegal) {
  // An exponent of 0 stands for having no table, and then there is nothing to switch. The command
  // is refused before it touches the flag.
  frame::settings.hash_exponent = 0;
  Reply r = run("hash");
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.err, "Error (command not legal now): hash\n\n");
  EXPECT_TRUE(frame::flag(frame::FLAG_TRANSREF));
}

TEST_F(CommandTest, NameRatingAndResult) {
  run("name Frog Engine");
  // The name ends at the first blank.
  EXPECT_STREQ(shell::the_game->opponent_name, "Frog");
  run("rating 2105 1850");
  // The engine's own rating comes first, the opponent's second.
  EXPECT_EQ(shell::the_game->engine_rating, 2105);
  EXPECT_EQ(shell::the_game->opponent_rating, 1850);
  EXPECT_EQ(run("result 1-0 {White mates}").result, 1);
  // The game is over, so there is no opponent's time left to think on.
  EXPECT_FALSE(frame::flag(frame::FLAG_PONDER));
}

// A handler works on the argument text it is given, not on the line the reader holds: both
// protocols' handlers, called on strings with another command's line in the reader.
TEST_F(CommandTest, HandlersTakeTheirArgumentText) {
  // Two decoys: a handler that read either buffer instead of its argument would see bd or isready
  // and give a wrong answer.
  std::snprintf(shell::static_inbuf, sizeof shell::static_inbuf, "bd\n");
  std::snprintf(shell::uci_line, sizeof shell::uci_line, "isready");
  const auto call = [](shell::CommandId id, const char* args) {
    int result = 0;
    // Command ids index the table directly, and the handler is passed its own id. This skips the
    // parser and the check of the search state.
    const std::string out = testing_support::capture_stdout([&] { result = shell::command_table[id].run(id, args); });
    EXPECT_EQ(result, 1) << shell::command_table[id].name << " " << args;
    return out;
  };
  // Arguments may or may not end with a newline; both forms occur in these calls.
  EXPECT_EQ(call(shell::CMD_PING, "41\n"), "pong 41\n");
  call(shell::CMD_LEVEL, "40 1:05 3");
  // 1:05 is 65 s, kept as 6500 centiseconds.
  EXPECT_EQ(search::limits.own_clock, 6500);
  EXPECT_EQ(search::limits.increment, 300);
  call(shell::CMD_SD, "7");
  EXPECT_EQ(frame::settings.max_depth, 7);
  call(shell::CMD_NAME, "Frog Engine\n");
  EXPECT_STREQ(shell::the_game->opponent_name, "Frog");
  call(shell::CMD_POSITION, "startpos moves e2e4 e7e5");
  // One move by each side has been played, so White is to move again and the game holds two moves.
  EXPECT_EQ(board::turn, board::WHITE);
  EXPECT_EQ(shell::the_game->count, 2);
  EXPECT_EQ(call(shell::CMD_DEBUG, "on"), "info string debug on\n");
  EXPECT_TRUE(shell::uci_debug);
  call(shell::CMD_DEBUG, "off");
  // The level command changed the global limits; later tests should find the defaults.
  search::time_defaults();
}

TEST_F(CommandTest, SetboardSetsUpOrRefusesKeepingThePosition) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  ASSERT_EQ(run("setboard 4k3/8/8/8/8/8/8/R3K3 b Q - 0 1").result, 1);
  EXPECT_EQ(board::turn, board::BLACK);
  // The engine takes the side that is not to move, so the user can make the first move.
  EXPECT_EQ(board::computer_color, board::WHITE);
  // The key of the accepted position; each refused line below must leave it as it is.
  const board::Key key = board::ply_states[0].hash_key;
  // In order: no position at all, no white king, an unknown piece letter, no black king, two white
  // kings, a pawn on the first rank, and a black king in check with White to move.
  const char* bad[] = {
      "setboard",
      "setboard 4k3/8/8/8/8/8/8/R3K2 w - - 0 1",
      "setboard 4k3/8/8/8/8/8/8/R3X3 w - - 0 1",
      "setboard 8/8/8/8/8/8/8/R3K3 w - - 0 1",
      "setboard 4k3/8/8/8/8/8/8/K3K3 w - - 0 1",
      "setboard 4k3/8/8/8/8/8/8/P3K3 w - - 0 1",
      "setboard R3k3/8/8/8/8/8/8/4K3 w - - 0 1",
  };
  for (const char* line : bad) {
    const Reply r = run(line);
    EXPECT_EQ(r.result, -1) << line;
    const std::string reply = std::string("Error (executing command failed): ") + line + "\n\n";
    // In XBoard mode the reply is on standard output; the error stream is shown just to explain a
    // failure.
    EXPECT_EQ(r.out, reply) << line << ": " << r.err;
    EXPECT_EQ(board::ply_states[0].hash_key, key) << line;
  }
}

TEST_F(CommandTest, SetboardKeepsALevelControlAndNewDropsIt) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  run("level 40 5 0");
  run("time 12345");
  run("setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  // The clock keeps the 12345 of the time command, not the 30000 of the level, so setboard leaves
  // the running control alone.
  EXPECT_EQ(search::limits.own_clock, 12345);
  EXPECT_EQ(search::limits.clock_mode, 1);
  run("new");
  // new goes back to a fixed time per move and the default clock.
  EXPECT_EQ(search::limits.clock_mode, 0);
  EXPECT_EQ(search::limits.own_clock, 30000);
}

TEST_F(CommandTest, BoardDiagram) {
  const std::string out = run("bd").out;
  const std::string rule = "   +----+----+----+----+----+----+----+----+\n";
  // Black's pieces carry a star; the letters are lower case for both sides.
  const std::string expected = rule + " 8 | *r | *n | *b | *q | *k | *b | *n | *r |\n" + rule +
                               " 7 | *p | *p | *p | *p | *p | *p | *p | *p |\n" + rule;
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  const std::string files = "      a    b    c    d    e    f    g    h\n";
  const std::string rank1 = " 1 |  r |  n |  b |  q |  k |  b |  n |  r |\n";
  // Cuts off the last three lines by their lengths and compares them: the first rank, the closing
  // rule and the file letters.
  EXPECT_EQ(out.substr(out.size() - rule.size() - files.size() - rank1.size()), rank1 + rule + files);
  // Nine rules around eight ranks, plus the file letters; a rank has the same length whether its
  // squares are empty or not.
  EXPECT_EQ(out.size(), rule.size() * 9 + 8 * std::string(" 1 |    |    |    |    |    |    |    |    |\n").size() +
                            files.size());
  frame::settings.flags |= frame::FLAG_XBOARD;
  // A front end draws its own board, so the diagram would be noise in the protocol.
  EXPECT_EQ(run("bd").out, "");
}

TEST_F(CommandTest, HelpListsTheCommandsThatWork) {
  const std::string out = run("help").out;
  ASSERT_EQ(out.rfind("commands:\nxboard [Set xboard compatibility]\n", 0), 0u);
  std::vector<std::string> listed;
  // Skips the heading line; from here on each line is one command.
  size_t at = out.find('\n') + 1;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    // The name reaches up to the first blank.
    listed.push_back(out.substr(at, out.find(' ', at) - at));
    at = end + 1;
  }
  for (const std::string& word : listed) {
    const int id = shell::parse_command((word + "\n").c_str());
    ASSERT_NE(id, shell::CMD_UNKNOWN) << word;
    // The parser may accept a shortened word, so finding a command is not enough: the name has to
    // be the same.
    EXPECT_EQ(word, shell::command_table[id].name) << "each line begins with the command's full name";
  }
  // Known words that must be in the list, since the loop above would also pass on a list that is
  // too short.
  for (const char* missing : {"setboard", "analyze", "bench", "bk", "exit", "hint", "st", "sd", "memory", "ping"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), missing), listed.end()) << missing;
  for (const char* none : {"save", "material", "reverse", "both", "clock", "get", "ics", "pause", "resume", "setup"})
    EXPECT_EQ(std::find(listed.begin(), listed.end(), none), listed.end()) << none << " does not work: not listed";
  // These are known words without a working handler, so the answer differs from that to an unknown
  // command.
  for (const char* none : {"material", "reverse", "both", "clock", "get", "save"})
    EXPECT_NE(run(none).err.find("not implemented"), std::string::npos) << none;
}

TEST_F(CommandTest, FixedTimeAndDepthFromTheFrontEnd) {
  auto& t = search::limits;
  // Puts a level control in force first, so that st has something to replace.
  run("level 40 5 0");
  EXPECT_EQ(run("st 2").result, 1);
  // Kept in tenths of a second: 2 s are 20 and 0.5 s are 5.
  EXPECT_EQ(t.move_time, 20);
  EXPECT_EQ(t.clock_mode, 0) << "a fixed time per move replaces the level";
  EXPECT_EQ(run("st 0.5").result, 1);
  EXPECT_EQ(t.move_time, 5);
  // Missing, zero, negative or non-numeric values are refused, and so is a number with text behind
  // it, such as 2x.
  for (const char* bad : {"st", "st 0", "st -3", "st x", "st 2x", "sd", "sd 0", "sd x"}) {
    const Reply r = run(bad);
    EXPECT_EQ(r.result, -1) << bad;
    EXPECT_NE(r.err.find("Error (executing command failed): "), std::string::npos) << bad;
  }
  // Still the value of st 0.5: none of the refused commands has stored anything.
  EXPECT_EQ(t.move_time, 5);
  EXPECT_EQ(run("sd 6").result, 1);
  EXPECT_EQ(frame::settings.max_depth, 6);
  run("new");
  EXPECT_EQ(frame::settings.max_depth, 35) << "new restores the depth of the game";
  EXPECT_EQ(t.move_time, 5) << "the fixed time stays for the next game";
  // new takes its depth from new_depth, while sd changes just max_depth; that is why 9 gives way
  // to 3.
  frame::settings.new_depth = 3;  // --maxdepth 3
  run("sd 9");
  run("new");
  EXPECT_EQ(frame::settings.max_depth, 3) << "--maxdepth survives new";
  // new leaves the fixed time alone, so the default of 10 s is put back by hand.
  t.move_time = 100;
}

TEST_F(CommandTest, MemoryResizesBothTablesOrKeepsThem) {
  ASSERT_EQ(run("memory 16").result, 1);
  const uint32_t entries = search::sizemask + 1;
  // 2^19 entries take 10 MB, 2^20 would take 20 MB.
  EXPECT_EQ(entries, 1u << 19) << "2^19 entries of 20 bytes fit 16 MB beside the pawn table; 2^20 do not";
  EXPECT_EQ(frame::settings.hash_exponent, 19);
  // The limit covers both tables together. The casts to size_t keep the sums out of 32-bit
  // arithmetic.
  EXPECT_LE(size_t(entries) * sizeof(search::tt_entry) + (size_t(eval::ptable_sizemask) + 1) * sizeof(eval::pawn_entry),
            size_t(16) << 20);
  EXPECT_EQ(eval::ptable_sizemask + 1, 32768u);
  for (const char* bad : {"memory", "memory 0", "memory -5"}) {
    const Reply r = run(bad);
    EXPECT_EQ(r.result, -1) << bad;
    EXPECT_EQ(r.err, std::string("Error (executing command failed): ") + bad + "\n\n");
    EXPECT_EQ(search::sizemask + 1, entries) << bad << ": the old tables stay";
  }
  // A request beyond the largest table succeeds and is cut down to 2^23 entries, 160 MB, rather
  // than being refused.
  ASSERT_EQ(run("memory 2000000").result, 1);
  EXPECT_EQ(search::sizemask + 1, 1u << 23) << "the largest main table";
  // 2^15 entries take 655360 bytes; 2^16 would take 1310720, more than the 1048576 of one MB. The
  // pawn table shrinks as well.
  ASSERT_EQ(run("memory 1").result, 1);
  EXPECT_EQ(search::sizemask + 1, 1u << 15);
  EXPECT_EQ(eval::ptable_sizemask + 1, 2048u);
  ASSERT_EQ(run("memory 5").result, 1);  // the size the engine starts with
  // 2^18 entries would fill the 5 MB to the last byte and leave nothing for the pawn table, so it
  // is 2^17.
  EXPECT_EQ(search::sizemask + 1, 1u << 17);
}

#ifndef __SANITIZE_ADDRESS__
// Leaves the process room for some 60 MB more than it has; false when that cannot be set.
bool limit_address_space() {
  long pages = 0;
  // The first number of statm is the size of the address space in pages; if it cannot be read,
  // pages is 0 and the function returns false.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  rlimit r;
  // The limit counts from what is already mapped, since a fixed figure could lie below it. Soft
  // and hard limit are the same, so the process cannot raise it again.
  r.rlim_cur = r.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(60) << 20);
  return pages > 0 && setrlimit(RLIMIT_AS, &r) == 0;
}

// The address sanitizer reserves far more address space than such a limit leaves.
TEST_F(CommandTest, MemoryThatCannotBeHadKeepsTheOldTables) {
  // The limit cannot be taken back, so the body runs in a child process. Exit code 2 means the
  // limit could not be set, 1 that the command succeeded or changed the table, 0 that it failed
  // and kept the old one. The pattern checks the error reply on the child's error stream.
  EXPECT_EXIT(
      {
        if (!limit_address_space()) _exit(2);
        const uint32_t before = search::sizemask;
        std::snprintf(shell::static_inbuf, sizeof shell::static_inbuf, "memory 400\n");  // 160 MB do not fit
        const int result = shell::do_command(shell::parse_command(shell::static_inbuf));
        _exit(result == -1 && search::sizemask == before ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "Error \\(executing command failed\\): memory 400");
}
#endif

TEST_F(CommandTest, ProtocolSettingsWithoutUseAreAccepted) {
  // A front end may send these unasked, so they must succeed without any text it could take for a
  // reply.
  for (const char* line : {"cores 4", "egtpath syzygy /tmp/tb", "computer", "random"}) {
    const Reply r = run(line);
    EXPECT_EQ(r.result, 1) << line;
    EXPECT_EQ(r.out + r.err, "") << line;
  }
  // What cores has to say goes to the log instead of the output.
  EXPECT_NE(testing_support::log_text().find("cores: the engine searches with one thread"), std::string::npos);
}

TEST_F(CommandTest, HintIsTheExpectedReply) {
  // No hint is still a success with no text, not an error.
  EXPECT_EQ(run("hint").out, "") << "no move expected yet";
  board::move_entry reply{};
  reply.move = board::make_move_word(0x64, 0x44);  // e7e5
  // The hint is tied to the position it was remembered in, here the start position.
  shell::remember_hint(reply);
  EXPECT_EQ(run("hint").out, "Hint: e7e5\n");
  frame::search_state = frame::STATE_THINKING;
  EXPECT_EQ(run("hint").out, "") << "the engine is on move";
  frame::search_state = frame::STATE_IDLE;
  board::move_entry m{};
  // The SAN text is given with a newline, as it would arrive from the reader.
  ASSERT_EQ(board::parse_san_move("d4\n", m), 1);
  ASSERT_EQ(shell::make_user_move(shell::the_game, m), 1);
  // The remembered move is still there, but the board has changed, so it must not be offered.
  EXPECT_EQ(run("hint").out, "") << "another position";
  // Clears the remembered move, which outlives this test's game otherwise.
  shell::forget_hint();
}

TEST_F(CommandTest, UndoAndRemove) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  board::move_entry m{};
  for (const char* t : {"e4\n", "e5\n", "Nf3\n"}) {
    ASSERT_EQ(board::parse_san_move(t, m), 1);
    ASSERT_EQ(shell::make_user_move(shell::the_game, m), 1);
  }
  // Takes back two half-moves, one of each side, so of three moves one is left and Black is to
  // move.
  run("remove");
  EXPECT_EQ(shell::the_game->count, 1);
  EXPECT_EQ(board::turn, board::BLACK);
  // Takes back a single half-move, the last one there is.
  run("undo");
  EXPECT_EQ(shell::the_game->count, 0);
  const Reply r = run("undo");
  // Going back from the start is no failure: the command returns 1 and just prints a note.
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.err, "can't go back further!\n");
}

TEST_F(CommandTest, BookWordsWithoutABook) {
  run("book off");
  EXPECT_EQ(run("book on").out, "No book loaded.\n");
  // Asking for the book without one loaded must not leave the flag on, or the engine would believe
  // it has a book to consult.
  EXPECT_FALSE(frame::flag(frame::FLAG_BOOK));
  Reply r = run("book nosuch.bin");
  // A file that cannot be opened still counts as a command carried out; the error stream names the
  // file and the flag stays off.
  EXPECT_EQ(r.result, 1);
  EXPECT_FALSE(frame::flag(frame::FLAG_BOOK));
  EXPECT_NE(r.err.find("nosuch.bin"), std::string::npos);
}

TEST_F(CommandTest, Bogomips) {
  const std::string out = run("bogomips").out;
  // The number depends on the machine, so just the fixed text before and after it is compared; the
  // ending is ten characters with its newline.
  EXPECT_EQ(out.rfind("Calculating bogomips number..ok - ", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.size() - 10), " BogoMips\n");
}

}  // namespace
