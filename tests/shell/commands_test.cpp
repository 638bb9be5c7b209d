// The command interpreter: replies, arguments, what each command does while the engine
// is busy, and the error replies with their codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"
#include "support/test_support.h"

namespace {

struct Reply {
  int result;
  std::string out, err;
};

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame::set_defaults();
    frame::search_state = frame::STATE_IDLE;
    frame::stop_search = 0;
    testing_support::setup(board::START_EPD);
    ASSERT_EQ(shell::init_the_game(&shell::the_game), 1);
  }
  void TearDown() override { frame::search_state = frame::STATE_IDLE; }

  // Recognises and runs one input line as the reader does.
  Reply run(const std::string& line) {
    std::snprintf(shell::static_inbuf, sizeof shell::static_inbuf, "%s\n", line.c_str());
    Reply r;
    ::testing::internal::CaptureStderr();
    r.out = testing_support::capture_stdout([&] { r.result = shell::do_command(shell::parse_command(shell::static_inbuf)); });
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
  }
};

TEST_F(CommandTest, ProtoverAnswersTheTwoFeatureLinesFromVersionTwo) {
  Reply r = run("protover 2");
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.out,
            "feature done=0 ping=1 setboard=1 name=1\n"
            "feature myname=\"Morvelin 3.04.pl7 revision 2 QX\" done=1\n");
  EXPECT_EQ(run("protover 1").out, "");
}

TEST_F(CommandTest, PingAnswersPong) {
  EXPECT_EQ(run("ping 7").out, "pong 7\n");
  EXPECT_EQ(run("ping").out, "pong\n");
}

TEST_F(CommandTest, LevelTimeAndOtim) {
  const auto& t = search::time_settings;
  EXPECT_EQ(run("level 40 5 0").result, 1);
  EXPECT_EQ(t.own_clock, 30000);
  EXPECT_EQ(t.base_time, 300);
  EXPECT_EQ(t.moves_per_control, 40);
  EXPECT_EQ(t.increment, 0);
  EXPECT_EQ(t.clock_mode, 1);
  EXPECT_EQ(run("level 0 2 12").result, 1);
  EXPECT_EQ(t.base_time, 120);
  EXPECT_EQ(t.increment, 12);
  EXPECT_EQ(run("level 40 0:30 0").result, 1);
  EXPECT_EQ(t.base_time, 30);
  EXPECT_EQ(t.own_clock, 3000);
  EXPECT_EQ(run("level 40 1:05 3").result, 1);
  EXPECT_EQ(t.base_time, 65);
  EXPECT_EQ(run("time 1234").result, 1);
  EXPECT_EQ(t.own_clock, 1234);
  EXPECT_EQ(run("otim 777").result, 1);
  EXPECT_EQ(t.opp_clock, 777);
  EXPECT_EQ(run("time").result, 1);
  EXPECT_EQ(t.own_clock, 1234) << "no number: the clock keeps its value";
}

TEST_F(CommandTest, IncompleteLevelIsRefusedAndChangesNothing) {
  run("level 40 5 0");
  const search::TimeSettings before = search::time_settings;
  for (const char* line : {"level", "level 40", "level 40 5", "level 40 x 0", "level 40 5:xx 0", "level -1 5 0",
                           "level 40 99999999 0"}) {
    const Reply r = run(line);
    EXPECT_EQ(r.result, -1) << line;
    EXPECT_EQ(r.err, std::string("Error (executing command failed): ") + line + "\n\n") << line;
    EXPECT_EQ(std::memcmp(&before, &search::time_settings, sizeof before), 0) << line;
  }
}

TEST_F(CommandTest, ErrorRepliesByCode) {
  struct Case {
    const char* line;
    const char* err;
  } cases[] = {
      {"frog", "Error (unknown command): frog\n\n"},
      {"b", "Ambiguous command.(b matches at least bd and book)\nError (ambiguous command): b\n\n"},
      {"computer", "Error (command not implemented): computer\n\n"},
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
}

TEST_F(CommandTest, StopRequestStandsEvenWhenRefused) {
  Reply r = run("?");
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.err, "Error (command not legal now): ?\n\n");
  EXPECT_EQ(frame::stop_search, 1);
  frame::stop_search = 0;
  frame::search_state = frame::STATE_THINKING;
  EXPECT_EQ(run("?").result, 1);
  EXPECT_EQ(frame::stop_search, 1);
}

TEST_F(CommandTest, WhatRunsWhileTheEngineIsBusy) {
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
  };
  for (const auto& c : cases) {
    frame::search_state = c.state;
    const unsigned flags = frame::settings.flags;
    EXPECT_EQ(run(c.line).result, c.result) << c.line << " in state " << c.state;
    if (c.result == 0) {
      EXPECT_EQ(frame::settings.flags, flags) << c.line;
    }
    frame::search_state = frame::STATE_IDLE;
  }
  EXPECT_EQ(shell::the_game->count, 0);
}

TEST_F(CommandTest, FlagsAndSidesChangedByCommands) {
  using frame::settings;
  run("nopost");
  EXPECT_FALSE(frame::flag(frame::FLAG_POST));
  run("xboard");
  EXPECT_TRUE(frame::flag(frame::FLAG_XBOARD) && frame::flag(frame::FLAG_POST));
  run("easy");
  EXPECT_FALSE(frame::flag(frame::FLAG_PONDER));
  run("hard");
  EXPECT_TRUE(frame::flag(frame::FLAG_PONDER));
  run("ponder");
  EXPECT_FALSE(frame::flag(frame::FLAG_PONDER));
  run("ponder off");
  EXPECT_FALSE(frame::flag(frame::FLAG_PONDER)) << "an argument changes nothing";
  run("hash");
  EXPECT_FALSE(frame::flag(frame::FLAG_TRANSREF));
  run("hash");
  EXPECT_TRUE(frame::flag(frame::FLAG_TRANSREF));
  run("depth 4");
  EXPECT_EQ(settings.max_depth, 4);
  run("force");
  EXPECT_TRUE(frame::flag(frame::FLAG_FORCE));
  EXPECT_EQ(board::computer_color, board::BLACK);
  run("white");
  EXPECT_EQ(board::computer_color, board::WHITE);
  EXPECT_EQ(run("switch").out, "computer is now playing BLACK.\n");
  EXPECT_EQ(board::computer_color, board::BLACK);
  run("go");
  EXPECT_EQ(board::computer_color, board::WHITE) << "go lets the engine play the side to move";
  EXPECT_FALSE(frame::flag(frame::FLAG_FORCE));
  run("fritz");
  EXPECT_TRUE(frame::flag(frame::FLAG_KEEP_TABLES));
  EXPECT_EQ(run("reset").result, 1);
  run("new");
  EXPECT_EQ(settings.max_depth, 35);
  EXPECT_EQ(board::computer_color, board::BLACK);
}

TEST_F(CommandTest, HashWithoutTableIsNotLegal) {
  frame::settings.hash_exponent = 0;
  Reply r = run("hash");
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.err, "Error (command not legal now): hash\n\n");
  EXPECT_TRUE(frame::flag(frame::FLAG_TRANSREF));
}

TEST_F(CommandTest, NameRatingAndResult) {
  run("name Frog Engine");
  EXPECT_STREQ(shell::the_game->opponent_name, "Frog");
  run("rating 2105 1850");
  EXPECT_EQ(shell::the_game->engine_rating, 2105);
  EXPECT_EQ(shell::the_game->opponent_rating, 1850);
  EXPECT_EQ(run("result 1-0 {White mates}").result, 1);
  EXPECT_FALSE(frame::flag(frame::FLAG_PONDER));
}

TEST_F(CommandTest, SetboardSetsUpOrRefusesKeepingThePosition) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  ASSERT_EQ(run("setboard 4k3/8/8/8/8/8/8/R3K3 b Q - 0 1").result, 1);
  EXPECT_EQ(board::turn, board::BLACK);
  EXPECT_EQ(board::computer_color, board::WHITE);
  const board::Key key = board::ply_states[0].hash_key;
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
    EXPECT_NE(r.err.find(reply), std::string::npos) << line << ": " << r.err;
    EXPECT_EQ(board::ply_states[0].hash_key, key) << line;
  }
}

TEST_F(CommandTest, SetboardKeepsALevelControlAndNewDropsIt) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  run("level 40 5 0");
  run("time 12345");
  run("setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  EXPECT_EQ(search::time_settings.own_clock, 12345);
  EXPECT_EQ(search::time_settings.clock_mode, 1);
  run("new");
  EXPECT_EQ(search::time_settings.clock_mode, 0);
  EXPECT_EQ(search::time_settings.own_clock, 30000);
}

TEST_F(CommandTest, BoardDiagram) {
  const std::string out = run("bd").out;
  const std::string rule = " +----+----+----+----+----+----+----+----+\n";
  const std::string expected = rule + " | *r | *n | *b | *q | *k | *b | *n | *r |\n" + rule +
                               " | *p | *p | *p | *p | *p | *p | *p | *p |\n" + rule;
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  EXPECT_NE(out.find(" |  r |  n |  b |  q |  k |  b |  n |  r |\n" + rule), std::string::npos);
  EXPECT_EQ(out.size(), rule.size() * 9 + 8 * std::string(" |    |    |    |    |    |    |    |    |\n").size());
  frame::settings.flags |= frame::FLAG_XBOARD;
  EXPECT_EQ(run("bd").out, "");
}

TEST_F(CommandTest, HelpTextIsComplete) {
  const std::string out = run("help").out;
  EXPECT_EQ(out.rfind("commands:\nxboard [Set xboard compatibility]\nbd [Show board]\n", 0), 0u);
  EXPECT_NE(out.find("\nbook [admin | on | off | status | <book_file>]\n"), std::string::npos);
  EXPECT_NE(out.find("\nhard [Permanent brain ON ]\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 47), "setup [Set position up from FEN or EPD String]\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 35);
}

TEST_F(CommandTest, UndoAndRemove) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  board::move_entry m{};
  for (const char* t : {"e4\n", "e5\n", "Nf3\n"}) {
    ASSERT_EQ(board::parse_san_move(t, m), 1);
    ASSERT_EQ(shell::make_user_move(shell::the_game, m), 1);
  }
  run("remove");
  EXPECT_EQ(shell::the_game->count, 1);
  EXPECT_EQ(board::turn, board::BLACK);
  run("undo");
  EXPECT_EQ(shell::the_game->count, 0);
  const Reply r = run("undo");
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.err, "can't go back further!\n");
}

TEST_F(CommandTest, BookWordsWithoutABook) {
  run("book off");
  EXPECT_EQ(run("book on").out, "No book loaded.\n");
  EXPECT_FALSE(frame::flag(frame::FLAG_BOOK));
  Reply r = run("book nosuch.bin");
  EXPECT_EQ(r.result, 1);
  EXPECT_FALSE(frame::flag(frame::FLAG_BOOK));
  EXPECT_NE(r.err.find("nosuch.bin"), std::string::npos);
}

TEST_F(CommandTest, Bogomips) {
  const std::string out = run("bogomips").out;
  EXPECT_EQ(out.rfind("Calculating bogomips number..ok - ", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.size() - 10), " BogoMips\n");
}

}  // namespace
