// Chess960 through the protocols: UCI_Chess960 with castling as the king's move to its rook,
// xboard's variant fischerandom with O-O-O both ways and while pondering, refused castling
// fields, and the console's numbered start positions.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

// Castling queen side mates: the rook lands on d1 (d8), and nothing blocks the file.
constexpr const char* WHITE_MATES = "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1";
constexpr const char* BLACK_MATES = "rk6/8/8/8/8/8/2P1P3/2RKR3 b a - 0 1";

TEST(Chess960, UciCastlesAsTheKingTakingItsRook) {
  EngineProcess engine;
  engine.send("uci");
  const std::string hello = engine.expect("uciok\n");
  EXPECT_TRUE(has(hello, "option name UCI_Chess960 type check default false\n")) << hello;
  engine.send("setoption name OwnBook value false");
  engine.send("setoption name UCI_Chess960 value true");
  engine.send(std::string("position fen ") + WHITE_MATES);
  engine.send("go depth 3");
  EXPECT_TRUE(has(engine.expect("bestmove "), "info ")) << "it searched";
  EXPECT_EQ(engine.expect("\n"), "b1a1\n");
  // The castling read back: the position after it is mate. The standard start keeps its own
  // rooks, so castling there is e1h1.
  for (const std::string& line : {std::string("position fen ") + WHITE_MATES + " moves b1a1",
                                 std::string("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1")}) {
    engine.send(line);
    engine.send("isready");
    const std::string out = engine.expect("readyok\n");
    EXPECT_FALSE(has(out, "info string")) << line << ": " << out;
  }
  engine.send(std::string("position fen ") + WHITE_MATES + " moves b1a1");
  engine.send("go depth 3");
  engine.expect("bestmove ");
  EXPECT_EQ(engine.expect("\n"), "0000\n");
  // A castling field that names no rook is refused like any bad FEN.
  engine.send("position fen 4k3/8/8/8/8/8/8/4K2R w G - 0 1");
  engine.send("isready");
  EXPECT_TRUE(has(engine.expect("readyok\n"), "info string position refused: bad FEN (castling field"));
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(Chess960, XboardFischerandomCastlesAsOOO) {
  EngineProcess engine;
  engine.send("xboard");
  engine.send("protover 2");
  engine.send("new");
  engine.send("variant fischerandom");
  engine.send(std::string("setboard ") + BLACK_MATES);
  engine.send("sd 3");
  engine.send("go");
  EXPECT_NE(engine.expect("move O-O-O\n", 30), "");
  // The opponent's castling, read as O-O-O, mates the engine.
  engine.send("new");
  engine.send("variant fischerandom");
  engine.send(std::string("setboard ") + WHITE_MATES);
  engine.send("O-O-O");
  EXPECT_NE(engine.expect("White mates", 30), "");
  // After new the game is standard chess again: its castling fields are read as before.
  engine.send("new");
  engine.send("variant");
  EXPECT_NE(engine.expect("variant normal\n"), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

// O-O sent while the engine ponders is the opponent's castling, hit or miss.
TEST(Chess960, CastlingWhilePonderingIsTheOpponents) {
  EngineProcess engine;
  for (const char* line : {"xboard", "protover 2", "new", "variant fischerandom", "level 40 1 0", "time 400",
                           "otim 400", "hard", "force", "setboard 4k3/pppppppp/8/8/8/8/PPPPPPPP/1KR5 b C - 0 1",
                           "go"})
    engine.send(line);
  ASSERT_NE(engine.expect("move "), "");
  engine.drain(0.3);
  engine.send("O-O");
  ASSERT_NE(engine.expect("move ", 10), "") << engine.out();
  engine.send("list");
  engine.send("ping 9");
  const std::string listing = engine.expect("pong 9");
  EXPECT_TRUE(has(listing, "O-O")) << listing;
  EXPECT_FALSE(has(engine.out(), "Illegal move")) << engine.out();
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(Chess960, ConsoleSetsStartPositionsByNumber) {
  EngineProcess engine;
  engine.send("variant fischerandom 0");
  engine.send("variant");
  EXPECT_NE(engine.expect("variant fischerandom\n"), "");
  engine.send("variant fischerandom 960");
  engine.send("ping 1");
  EXPECT_NE(engine.expect("pong 1\n"), "");
  engine.drain(0.2);
  EXPECT_TRUE(has(engine.err(), "Error (executing command failed): variant fischerandom 960")) << engine.err();
  // Start position 0: bishops on a1 and b1, the king on g1 between rooks on f1 and h1.
  engine.send("variant fischerandom 0");
  EXPECT_NE(engine.expect(" 1 |  b |  b |  q |  n |  n |  r |  k |  r |\n"), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

}  // namespace
