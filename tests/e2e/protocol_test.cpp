// The engine's replies to protocol and console commands, its error replies, edit mode,
// a refused set-up and the end of its input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

// Everything on standard error once the engine has answered a ping sent after `lines`.
std::string errors_after(EngineProcess& engine, const std::vector<std::string>& lines) {
  // The replies are not read one by one; the lines go out together and the ping marks their end.
  for (const auto& l : lines) engine.send(l);
  engine.send("ping 99");
  EXPECT_NE(engine.expect("pong 99\n"), "");
  // The pong comes on standard output, a separate stream, so error text may still be on its way
  // and gets a moment to arrive.
  engine.drain(0.2);
  return engine.err();
}

TEST(Protocol, ProtoverAndPing) {
  EngineProcess engine;
  engine.send("xboard");
  engine.send("protover 2");
  // One unbroken string, so the order of the features counts as well as their text: done=0 comes
  // first and done=1 closes the list.
  EXPECT_NE(engine.expect("\nfeature done=0\n"
                          "feature ping=1 setboard=1 name=1 analyze=1 memory=1 sigint=0 sigterm=0 variants=\"normal,fischerandom\"\n"
                          "feature exclude=1 option=\"MultiPV -spin 1 1 16\"\n"
                          "feature option=\"Style -combo Classic /// Modern\"\n"
                          "feature option=\"BookFile -file book.bin\"\n"
                          "feature option=\"UCI_LimitStrength -check 0\"\n"
                          "feature option=\"UCI_Elo -spin 1500 1000 2500\"\n"
                          "feature myname=\"Morvelin 3.04.pl7 revision 2 QX\" done=1\n"),
            "");
  engine.send("protover 1");
  engine.send("ping 7");
  // The returned text starts where the last match ended, right after done=1, so comparing all of
  // it shows any output from protover 1.
  EXPECT_EQ(engine.expect("pong 7\n"), "pong 7\n") << "protover 1 answers nothing, and no prompt in xboard mode";
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(Protocol, ErrorRepliesOnStandardOutputUnderXboard) {
  EngineProcess engine;
  // The returned error text is not needed here, as the checks read both streams from the engine.
  // Neither an analysis nor a search is running, which makes exit and ? illegal now.
  errors_after(engine, {"xboard", "frog", "b", "exit", "material", "?", "e2e5", "E2E4", "Nf6"});
  const std::string& out = engine.out();
  EXPECT_FALSE(has(engine.err(), "Error (") || has(engine.err(), "Illegal move"))
      << "the front end reads its replies on standard output: " << engine.err();
  EXPECT_TRUE(has(out, "Error (unknown command): frog\n\n"));
  EXPECT_FALSE(has(out, "Ambiguous command.")) << "no warning in xboard mode";
  EXPECT_TRUE(has(out, "Error (ambiguous command): b\n\n"));
  EXPECT_TRUE(has(out, "Error (command not legal now): exit\n\n"));
  EXPECT_TRUE(has(out, "Error (command not implemented): material\n\n"));
  EXPECT_TRUE(has(out, "Error (command not legal now): ?\n\n"));
  EXPECT_TRUE(has(out, "Illegal move: e2e5\n"));
  // Capitals do not make a coordinate move: E2E4 is treated as a command word, while e2e5 above is
  // read as a move and refused.
  EXPECT_TRUE(has(out, "Error (unknown command): E2E4\n\n"));
  EXPECT_TRUE(has(out, "Illegal move: Nf6\n"));
}

TEST(Protocol, ErrorRepliesOnStandardErrorAtTheConsole) {
  EngineProcess engine;
  const std::string err = errors_after(engine, {"frog", "e2e5", "Nf6"});
  EXPECT_TRUE(has(err, "Error (unknown command): frog\n\n"));
  EXPECT_TRUE(has(err, "Illegal move: e2e5\n"));
  EXPECT_TRUE(has(err, "Illegal move: Nf6\n")) << "a move in algebraic form, not an unknown command";
  EXPECT_FALSE(has(engine.out(), "Illegal move"));
}

TEST(Protocol, AmbiguityWarningAtTheConsole) {
  EngineProcess engine;
  const std::string err = errors_after(engine, {"b"});
  // Warning and error are matched as one string, so the warning must come directly before the
  // error.
  EXPECT_NE(err.find("Ambiguous command.(b matches at least bd and book)\nError (ambiguous command): b\n\n"),
            std::string::npos);
}

// The line between two ranks of the printed board; joined to a rank's text, it fixes where in the
// board that rank stands.
const char* const RULE = "   +----+----+----+----+----+----+----+----+\n";

TEST(Protocol, EditModeBuildsThePositionText) {
  EngineProcess engine;
  // Pieces are White's until c changes the side, so Ke8 sets the black king; the full stop ends
  // the editing.
  for (const char* l : {"edit", "Ke1", "Ra1", "c", "Ke8", "."}) engine.send(l);
  EXPECT_NE(engine.expect("edit mode: Nc3 , c (change side), . (end editing) are valid cmds\n"), "");
  // Only Q appears, because the one rook stands on a1 with its king on e1.
  EXPECT_NE(engine.expect("tmp: 4k3/8/8/8/8/8/8/R3K3 w Q - 0 0 \n"), "");
  engine.send("bd");
  // Waiting for the first rank and the rule below it returns the board down to its bottom edge, so
  // the eighth rank can be looked up in it. A star marks Black's pieces.
  const std::string board = engine.expect(std::string(" 1 |  r |    |    |    |  k |    |    |    |\n") + RULE);
  EXPECT_NE(board, "");
  EXPECT_NE(board.find(" |    |    |    |    | *k |    |    |    |\n"), std::string::npos);
  // Castling works: the right came from king and rook on their squares.
  engine.send("force");
  engine.send("o-o-o");
  // Castling is reported as the king's own move, e1 to c1.
  EXPECT_NE(engine.expect("e1c1   \n"), "");
}

TEST(Protocol, EditModeRefusesAPositionWithoutBlackKing) {
  EngineProcess engine;
  const std::string err = errors_after(engine, {"edit", "Ke1", ".", "bd"});
  // The position text is printed even though the position is then refused.
  EXPECT_NE(engine.out().find("tmp: 8/8/8/8/8/8/8/4K3 w - - 0 0 \n"), std::string::npos);
  // The error names edit, the command that opened the mode, not the full stop that ended it.
  EXPECT_NE(err.find("Error (executing command failed): edit\n\n"), std::string::npos);
  EXPECT_NE(engine.out().find(std::string(" | *r | *n | *b | *q | *k | *b | *n | *r |\n")), std::string::npos)
      << "the start position stays";
}

TEST(Protocol, RefusedSetboardKeepsThePosition) {
  EngineProcess engine;
  // In force mode the engine does not reply to e4, so the pawn move is the only change to the
  // board.
  engine.send("force");
  engine.send("e4");
  // Three kinds of refusal: White to move with the black king already in check from a8, a board of
  // only two ranks, and no position at all.
  const std::string err = errors_after(engine, {"setboard R3k3/8/8/8/8/8/8/4K3 w - - 0 1", "setboard 8/8 w",
                                                "setboard", "bd"});
  EXPECT_NE(err.find("Error (executing command failed): setboard R3k3/8/8/8/8/8/8/4K3 w - - 0 1\n\n"),
            std::string::npos);
  EXPECT_NE(err.find("Error (executing command failed): setboard 8/8 w\n\n"), std::string::npos);
  EXPECT_NE(err.find("Error (executing command failed): setboard\n\n"), std::string::npos);
  // Finds the top of the last board printed; the search for the pawn starts there, so an earlier
  // board cannot satisfy it.
  const size_t last_board = engine.out().rfind(RULE + std::string(" 8 | *r |"));
  ASSERT_NE(last_board, std::string::npos);
  EXPECT_NE(engine.out().find(" |    |    |    |    |  p |    |    |    |\n", last_board), std::string::npos)
      << "the game position after e4 is still there";
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(Protocol, EndOfInputEndsWithStatusOne) {
  EngineProcess engine;
  engine.send("xboard");
  engine.close_input();
  // Status 1 sets a lost input apart from quit, which ends with 0.
  EXPECT_EQ(engine.wait_exit(), 1);
  engine.drain(0.2);
  // This message goes to standard error even in xboard mode, unlike the command errors.
  EXPECT_NE(engine.err().find("EOF encountered while reading input.\n"), std::string::npos);
}

}  // namespace
