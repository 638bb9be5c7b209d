// The input reader: command words and prefixes, coordinate moves, legality, reading lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/frame.h"
#include "shell/shell.h"
#include "support/test_support.h"

namespace {

using board::move_entry;

// One line of input with the command id and the value of command_error that parse_command must
// leave for it.
struct CommandCase {
  const char* line;
  int id;
  int error;
};

class InputTest : public ::testing::Test {
 protected:
  // Flags, search state, game record and position are set up afresh for each test, so a test may
  // add FLAG_XBOARD or FLAG_UCI without taking it away again.
  void SetUp() override {
    frame::set_defaults();
    frame::search_state = frame::STATE_IDLE;
    ASSERT_EQ(shell::init_the_game(&shell::the_game), 1);
    testing_support::setup(board::START_EPD);
  }
};

TEST_F(InputTest, CommandWordsExactAndByUniquePrefix) {
  using namespace shell;
  // An exact name wins over a longer one that starts with it: "o-o" is CMD_OO although "o-o-o"
  // also fits. A shorter prefix must fit one name only, so "re" is ambiguous while "rej" is
  // enough. Case counts, which is why "E2E4" is unknown.
  const CommandCase cases[] = {
      {"q\n", CMD_QUIT, ERR_NONE},          {"quit\n", CMD_QUIT, ERR_NONE},
      {"x\n", CMD_XBOARD, ERR_NONE},        {"an\n", CMD_ANALYZE, ERR_NONE},
      {"ex\n", CMD_EXIT, ERR_NONE},         {"bk\n", CMD_BK, ERR_NONE},
      {"book off\n", CMD_BOOK, ERR_NONE},   {"o-o\n", CMD_OO, ERR_NONE},
      {"o-o-o\n", CMD_OOO, ERR_NONE},       {"?\n", CMD_MOVE_NOW, ERR_NONE},
      {".\n", CMD_STATUS, ERR_NONE},        {"  ping 3\n", CMD_PING, ERR_NONE},
      {"b\n", CMD_UNKNOWN, ERR_AMBIGUOUS},  {"o\n", CMD_UNKNOWN, ERR_AMBIGUOUS},
      {"e\n", CMD_UNKNOWN, ERR_AMBIGUOUS},  {"frog\n", CMD_UNKNOWN, ERR_UNKNOWN},
      {"unknown\n", CMD_UNKNOWN, ERR_UNKNOWN}, {"\n", CMD_UNKNOWN, ERR_EMPTY},
      {"   \t \n", CMD_UNKNOWN, ERR_EMPTY}, {"reset\n", CMD_RESET, ERR_NONE},
      {"re\n", CMD_UNKNOWN, ERR_AMBIGUOUS}, {"rej\n", CMD_REJECTED, ERR_NONE},
      {"setb 8/8\n", CMD_SETBOARD, ERR_NONE}, {"E2E4\n", CMD_UNKNOWN, ERR_UNKNOWN},
  };
  ::testing::internal::CaptureStderr();
  // Rows that fail stand before rows that succeed, so this also checks that parse_command puts
  // command_error back to ERR_NONE on success.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_command(c.line), c.id) << c.line;
    EXPECT_EQ(command_error, c.error) << c.line;
  }
  ::testing::internal::GetCapturedStderr();
}

TEST_F(InputTest, AmbiguityWarningOnlyOutsideXboardMode) {
  ::testing::internal::CaptureStderr();
  shell::parse_command("b\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Ambiguous command.(b matches at least bd and book)\n");
  frame::settings.flags |= frame::FLAG_XBOARD;
  ::testing::internal::CaptureStderr();
  // Only the warning is dropped under FLAG_XBOARD; the error code is still set, so the caller can
  // tell an ambiguous word from an unknown one.
  EXPECT_EQ(shell::parse_command("b\n"), 0);
  EXPECT_EQ(shell::command_error, shell::ERR_AMBIGUOUS);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Every name is read back as its own command, whatever longer names share its start.
TEST_F(InputTest, EveryCommandNameIsReadAsItself) {
  // Id 0 is left out because it is the value returned when no command matches.
  for (int id = 1; id < shell::COMMAND_COUNT; ++id) {
    const shell::Command& c = shell::command_table[id];
    // A command may carry both console and UCI bits and is then tried in both modes. Each branch
    // sets FLAG_UCI itself, since the round before may have left it either way. The names are
    // passed without a newline, so a word must also end at the closing null.
    if (c.words & (shell::CONSOLE_WORD | shell::CONSOLE_EXACT)) {
      frame::settings.flags &= ~frame::FLAG_UCI;
      EXPECT_EQ(shell::parse_command(c.name), id) << c.name;
    }
    if (c.words & shell::UCI_WORD) {
      frame::settings.flags |= frame::FLAG_UCI;
      EXPECT_EQ(shell::parse_command(c.name), id) << c.name << " in UCI mode";
    }
  }
}

// UCI words are read in full and only in UCI mode, and there every word is read in full; "uci"
// itself is known to the console too, but no prefix of it is.
TEST_F(InputTest, UciWordsByProtocol) {
  using namespace shell;
  // "u" is undo and not ambiguous because "uci" does not take part in prefix matching.
  const CommandCase console[] = {
      {"uci\n", CMD_UCI, ERR_NONE},         {"u\n", CMD_UNDO, ERR_NONE},
      {"go\n", CMD_GO, ERR_NONE},           {"isready\n", CMD_UNKNOWN, ERR_UNKNOWN},
      {"position\n", CMD_UNKNOWN, ERR_UNKNOWN}, {"stop\n", CMD_UNKNOWN, ERR_UNKNOWN},
  };
  // "go" is CMD_GO at the console but CMD_UCI_GO here, so the mode decides between two commands of
  // the same name. "q" fails because prefixes do not count in this mode.
  const CommandCase uci[] = {
      {"go depth 3\n", CMD_UCI_GO, ERR_NONE}, {"quit\n", CMD_QUIT, ERR_NONE},
      {"q\n", CMD_UNKNOWN, ERR_UNKNOWN},      {"isread\n", CMD_UNKNOWN, ERR_UNKNOWN},
      {"new\n", CMD_UNKNOWN, ERR_UNKNOWN},    {"uci\n", CMD_UCI, ERR_NONE},
      {"\n", CMD_UNKNOWN, ERR_EMPTY},
  };
  ::testing::internal::CaptureStderr();
  for (const auto& c : console) {
    EXPECT_EQ(parse_command(c.line), c.id) << c.line;
    EXPECT_EQ(command_error, c.error) << c.line;
  }
  frame::settings.flags |= frame::FLAG_UCI;
  for (const auto& c : uci) {
    EXPECT_EQ(parse_command(c.line), c.id) << c.line;
    EXPECT_EQ(command_error, c.error) << c.line;
  }
  ::testing::internal::GetCapturedStderr();
}

// Squares hold the rank in the high hex digit and the file in the low one, both from 0: e2 is 0x14
// and e4 is 0x34.
struct CoordCase {
  const char* line;
  int recognised;
  int from, to;
  uint32_t kind;
  int promotion;
};

TEST_F(InputTest, CoordinateMovesAndCastlingSpellings) {
  // The parser judges the form and not the legality: e7e8q is recognised although the start
  // position has a black pawn on e7. Promotion letters include the German ones, D, t, l and s for
  // queen, rook, bishop and knight. A lone "a3" is completed to the pawn move a2a3, while "e2"
  // finds no such move.
  const CoordCase cases[] = {
      {"e2e4\n", 1, 0x14, 0x34, board::KIND_NORMAL, 0},
      {"g1f3 extra\n", 1, 0x06, 0x25, board::KIND_NORMAL, 0},
      {"e7e8q\n", 1, 0x64, 0x74, board::KIND_PROMOTION, board::QUEEN},
      {"e7e8D\n", 1, 0x64, 0x74, board::KIND_PROMOTION, board::QUEEN},
      {"a7a8t\n", 1, 0x60, 0x70, board::KIND_PROMOTION, board::ROOK},
      {"a7a8l\n", 1, 0x60, 0x70, board::KIND_PROMOTION, board::BISHOP},
      {"a7a8s\n", 1, 0x60, 0x70, board::KIND_PROMOTION, board::KNIGHT},
      {"e7e8k\n", 0, 0, 0, 0, 0},
      {"E2E4\n", 0, 0, 0, 0, 0},
      {"e2e9\n", 0, 0, 0, 0, 0},
      {"e2\n", 0, 0, 0, 0, 0},
      {"a3\n", 1, 0x10, 0x20, board::KIND_NORMAL, 0},
      {"o-o\n", 1, 0x04, 0x06, board::KIND_CASTLE, 0},
      {"0-0\n", 1, 0x04, 0x06, board::KIND_CASTLE, 0},
      {"O-O-O\n", 1, 0x04, 0x02, board::KIND_CASTLE, 0},
      {"0-0-0\n", 1, 0x04, 0x02, board::KIND_CASTLE, 0},
  };
  for (const auto& c : cases) {
    move_entry m{};
    ASSERT_EQ(shell::parse_coord_move(c.line, m), c.recognised) << c.line;
    if (!c.recognised) continue;
    EXPECT_EQ(board::move_from(m.move), c.from) << c.line;
    EXPECT_EQ(board::move_to(m.move), c.to) << c.line;
    EXPECT_EQ(m.kind, c.kind) << c.line;
    EXPECT_EQ(m.promotion, c.promotion) << c.line;
  }
  // Castling spellings name no squares, so the side to move supplies the rank: e1g1 for White
  // becomes e8g8 for Black.
  board::turn = board::BLACK;
  move_entry m{};
  ASSERT_EQ(shell::parse_coord_move("O-O\n", m), 1);
  EXPECT_EQ(m.move, board::make_move_word(0x74, 0x76));
  board::turn = board::WHITE;
}

TEST_F(InputTest, LegalityAndPromotionWithoutLetter) {
  // The rook on e2 gives check. Parsing still succeeds, and it is match_legal_move that turns the
  // castling down.
  testing_support::setup("4k3/4P3/8/8/8/8/4r3/4K2R w K - 0 1");
  move_entry m{};
  ASSERT_EQ(shell::parse_coord_move("e1g1\n", m), 1);
  EXPECT_EQ(shell::match_legal_move(m, 0), 0) << "castling out of check";
  testing_support::setup("3k4/P7/8/8/8/8/8/4K3 w - - 0 1");
  ASSERT_EQ(shell::parse_coord_move("a7a8\n", m), 1);
  ASSERT_EQ(shell::match_legal_move(m, 0), 1);
  EXPECT_EQ(m.kind, board::KIND_PROMOTION);
  // The first legal promotion in generation order.
  const int end = board::gen_moves(board::turn, 0);
  // Zero stands for "none found yet" and also ends the loop below at the first promotion.
  int first_promotion = 0;
  for (int i = 0; i < end && !first_promotion; ++i)
    if (board::move_stack[i].kind == board::KIND_PROMOTION) first_promotion = board::move_stack[i].promotion;
  board::clear_moves(0, end);
  EXPECT_EQ(m.promotion, first_promotion);
  // With a letter the named piece is kept, whatever promotion is generated first.
  ASSERT_EQ(shell::parse_coord_move("a7a8n\n", m), 1);
  ASSERT_EQ(shell::match_legal_move(m, 0), 1);
  EXPECT_EQ(m.promotion, board::KNIGHT);
  // A pinned knight may not move.
  testing_support::setup("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  ASSERT_EQ(shell::parse_coord_move("e2c3\n", m), 1);
  EXPECT_EQ(shell::match_legal_move(m, 0), 0);
}

// Runs fread_input over the given input text.
int read_from(const std::string& text, move_entry& m, std::string* err = nullptr) {
  // The stream reads the bytes of text in place, so text must outlive it. The text must also hold
  // something that makes fread_input return, a move or a command for the caller, because reaching
  // the end of input exits the program.
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ::testing::internal::CaptureStderr();
  const int r = shell::fread_input(f, m);
  const std::string e = ::testing::internal::GetCapturedStderr();
  if (err) *err = e;
  std::fclose(f);
  return r;
}

TEST_F(InputTest, ReaderSkipsCommandsAndIllegalMovesUntilAMove) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  move_entry m{};
  std::string err;
  std::string out = testing_support::capture_stdout([&] {
    // The empty line is passed over without a reply, and ping is answered inside the reader. Only
    // Nf3, the first legal move for White, ends the call, with 0.
    EXPECT_EQ(read_from("\nfrog\ne2e5\nNf6\nping 4\nNf3\n", m, &err), 0);
  });
  EXPECT_EQ(m.move, board::make_move_word(0x06, 0x25));
  // Under the protocol the replies go where the front end reads.
  EXPECT_EQ(out, "Error (unknown command): frog\n\nIllegal move: e2e5\nIllegal move: Nf6\npong 4\n");
  EXPECT_EQ(err, "");
  EXPECT_EQ(read_from("e7e5\ng1f3\n", m), 0);
  EXPECT_EQ(m.move, board::make_move_word(0x06, 0x25));
  // "force" is dealt with inside the reader, while "go" is handed back as its id. The move left
  // from the call before must be cleared to 0.
  EXPECT_EQ(read_from("force\ngo\n", m), shell::CMD_GO);
  EXPECT_EQ(m.move, 0u);
}

TEST_F(InputTest, MovesInAlgebraicFormThatNameNoLegalMove) {
  // Knights on b1 and f3 both reach d2, so "Nd2" is ambiguous and "Nbd2" is not. Castling is
  // reported as e1g1 because it is read as a coordinate move.
  testing_support::setup("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
  struct Case {
    const char* line;
    const char* err;
  } cases[] = {
      {"Nf6", "Illegal move: Nf6\n"},
      {"e4", "Illegal move: e4\n"},
      {"Nd2", "Error (ambiguous move): Nd2\n"},
      {"Qxd8+", "Illegal move: Qxd8+\n"},
      {"O-O", "Illegal move: e1g1\n"},
  };
  for (const Case& c : cases) {
    move_entry m{};
    std::string err;
    // Nbd2 follows each bad line so that the reader has a legal move to stop at. The captured
    // output is dropped, as the console prompt is printed there.
    testing_support::capture_stdout([&] { EXPECT_EQ(read_from(std::string(c.line) + "\nNbd2\n", m, &err), 0); });
    EXPECT_EQ(err, c.err) << c.line;
    EXPECT_EQ(m.move, board::make_move_word(0x01, 0x13)) << "Nbd2 is read after " << c.line;
  }
}

TEST_F(InputTest, PromptAndEchoAtTheConsole) {
  move_entry m{};
  std::string out = testing_support::capture_stdout([&] { read_from("bogus\ne2e4\n", m); });
  // The prompt appears once for each line read, hence twice here, and the accepted move is echoed
  // after the second.
  EXPECT_EQ(out, "white:white:e2e4   \n");
}

// A line that does not fit the buffer is refused whole, its first word named; a line that just
// fits is read as usual, and so is the line after a refused one.
TEST_F(InputTest, OverlongLinesAreRefusedWhole) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  move_entry m{};
  std::string err;
  // The two places taken off are for the newline and the closing null.
  const size_t longest = shell::INPUT_LINE_SIZE - 2;  // characters of the longest line, before its newline
  // Five characters, longest - 6 zeros and the 7 make exactly longest; ping reads the number past
  // its leading zeros and answers 7.
  const std::string fits = "ping " + std::string(longest - 6, '0') + "7";
  // This is longest + 2 characters and begins with a legal move, so a reader that used the part
  // that fits would stop at e2e4 instead of going on to d2d4.
  const std::string too_long = "e2e4" + std::string(longest - 3, ' ') + "x";
  std::string out = testing_support::capture_stdout([&] {
    EXPECT_EQ(read_from(fits + "\n" + too_long + "\n" + std::string(300, 'z') + "\nd2d4\n", m, &err), 0);
  });
  EXPECT_EQ(m.move, board::make_move_word(0x13, 0x33)) << "the move of the over-long line was not made";
  // Under the protocol the replies go to standard output.
  EXPECT_EQ(out, "pong 7\nError (line too long): e2e4\n\nError (line too long): " + std::string(32, 'z') + "\n\n");
  EXPECT_EQ(err, "");
}

TEST_F(InputTest, CommandsThatMustWaitArePutAside) {
  frame::settings.flags |= frame::FLAG_XBOARD;
  frame::search_state = frame::STATE_ANALYSING;
  move_entry m{};
  // The reader returns at once after putting the command aside. The 0 is the same as for a move,
  // so saved_command is what tells the two apart.
  EXPECT_EQ(read_from("undo\n", m), 0) << "put aside";
  EXPECT_EQ(frame::saved_command, shell::CMD_UNDO);
  // These are globals, put back so that the pending command does not reach a later test.
  frame::saved_command = 0;
  frame::search_state = frame::STATE_IDLE;
}

TEST(InputDeathTest, EndOfInputEndsTheProgram) {
  // The statement runs in a child process, so neither the exit nor the flag change touches the
  // test run. Ping is answered first, and the next read meets the end of input; the message goes
  // to standard error even under FLAG_XBOARD.
  EXPECT_EXIT(
      {
        frame::settings.flags |= frame::FLAG_XBOARD;
        move_entry m{};
        std::FILE* f = fmemopen(const_cast<char*>("ping 1\n"), 7, "r");
        shell::fread_input(f, m);
      },
      ::testing::ExitedWithCode(1), "EOF encountered while reading input.");
}

}  // namespace
