// Set-up from FEN and EPD: fields, operations, messages and the positions it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/test_support.h"

using namespace board;
using testing_support::setup;

namespace {

// Returns what the set-up wrote to stderr and leaves the position on the board, so callers go on
// to inspect it. It suits only texts that setup accepts, because a refused one ends the program.
std::string stderr_of(const std::string& fen) {
  ::testing::internal::CaptureStderr();
  setup(fen);
  return ::testing::internal::GetCapturedStderr();
}

TEST(SetUp, DefaultPositionAndOperands) {
  // A null text selects the start position together with its own EPD operands, which the checks
  // below read back.
  board::SetUpBoard(nullptr);
  const ply_state& r = ply_states[0];
  EXPECT_EQ(turn, WHITE);
  EXPECT_EQ(computer_color, BLACK);
  EXPECT_EQ(r.castling, 15);
  // Zero means no en passant square; it is the number of a1, which can never be one.
  EXPECT_EQ(r.ep_sq, 0);
  EXPECT_EQ(r.material[0], 0x03201222u);
  EXPECT_EQ(r.material[1], 0x03201222u);
  EXPECT_EQ(r.king_sq[0], 0x04);
  EXPECT_EQ(r.king_sq[1], 0x74);
  EXPECT_STREQ(board::epd_bm, "e4");
  EXPECT_STREQ(board::epd_id, "start");
  EXPECT_STREQ(board::epd_am, "none");
  // White's pieces of the first rank in FEN order, then Black's of the eighth.
  const int types[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
  // White's pieces fill slots from 0 and Black's from 32, both in file order: i = 4 is the king,
  // on 0x04 in slot 4 and on 0x74 in slot 36.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(piece_list[i], make_entry(types[i], i));
    EXPECT_EQ(piece_list[32 + i], make_entry(types[i], 0x70 + i));
  }
  // An end is the index past the last slot in use, so pieces in slots 0 to 7 give 8.
  EXPECT_EQ(white_pieces_end, 8);
  EXPECT_EQ(white_pawns_end, 24);
  // The root key is entered in the repetition list of the side to move, here White's; the test
  // with Black to move finds it in Black's.
  EXPECT_EQ(rep_white_top, 1);
  EXPECT_EQ(rep_list_white[0], r.hash_key);
  EXPECT_EQ(ply_states[1].castling, -1);  // the other records hold all-one bytes
}

// With one king each the ends are 1 and 33, one past slots 0 and 32.
TEST(SetUp, BareKingsWithBlackToMove) {
  setup("8/8/8/8/8/8/8/K6k b - -");
  EXPECT_EQ(turn, BLACK);
  EXPECT_EQ(computer_color, WHITE);
  EXPECT_EQ(ply_states[0].castling, 0);
  EXPECT_EQ(white_pieces_end, 1);
  EXPECT_EQ(black_pieces_end, 33);
  EXPECT_EQ(piece_list[0], make_entry(KING, 0x00));
  EXPECT_EQ(piece_list[32], make_entry(KING, 0x07));
  EXPECT_EQ(rep_black_top, 1);
}

// The square is kept when the side that just moved has a pawn right beyond it, even if no enemy
// pawn can capture there: e6 (0x54) stands with the black pawn on e5. Otherwise it is reported by
// its hex number and set to 0.
TEST(SetUp, EnPassantFieldIsCheckedAgainstTheLastDoubleStep) {
  setup("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 2");
  EXPECT_EQ(ply_states[0].ep_sq, 0x54);
  setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(ply_states[0].ep_sq, 0x24);
  EXPECT_NE(stderr_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 1")
                .find("correcting invalid ep_sq: 0x34"),
            std::string::npos);
  EXPECT_EQ(ply_states[0].ep_sq, 0);
  // e3 with White to move, or without the pawn that stepped past it, is dropped too.
  EXPECT_NE(stderr_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1").find("0x24"),
            std::string::npos);
  EXPECT_EQ(ply_states[0].ep_sq, 0);
  EXPECT_NE(stderr_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1").find("0x24"), std::string::npos);
  EXPECT_EQ(ply_states[0].ep_sq, 0);
}

TEST(SetUp, HalfmoveClockIsReportedAndIgnored) {
  EXPECT_NE(stderr_of("4k3/8/8/8/8/8/8/4K3 w - - 5 20").find("bug: cannot use the plies_since_conversion number yet"),
            std::string::npos);
  EXPECT_EQ(ply_states[0].plies_since_conversion, 0);
  // Zero is the one clock value shown to pass in silence; the empty output also means that nothing
  // else in this text drew a warning.
  EXPECT_EQ(stderr_of("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), "");
}

TEST(SetUp, MissingFieldsAreAssumed) {
  // Only the board field is given, hence the count of 1. White is assumed to move, and no castling
  // right is inferred although king and rook stand on e1 and h1.
  const std::string err = stderr_of("4k3/8/8/8/8/8/8/4K2R");
  EXPECT_NE(err.find("warning: sscanf has wrong number of arguments (1)"), std::string::npos);
  EXPECT_EQ(turn, WHITE);
  EXPECT_EQ(ply_states[0].castling, 0);
}

TEST(SetUp, OperationsAfterTheFields) {
  // A semicolon ends each operation, so both best moves stay together in one string, and an
  // operation that is not given reads none.
  setup("4k3/8/8/8/8/8/8/4K1N1 w - - bm Nf3 Nh3; id pos17;");
  EXPECT_STREQ(board::epd_bm, "Nf3 Nh3");
  EXPECT_STREQ(board::epd_id, "pos17");
  EXPECT_STREQ(board::epd_am, "none");
  setup("4k3/8/8/8/8/8/8/4K1N1 w - - am " + std::string(200, 'x') + ";");
  // An operand of 200 characters is cut to 63.
  EXPECT_EQ(std::strlen(board::epd_am), 63u);
}

TEST(SetUp, CastlingFieldCharacters) {
  // In the standard game an unknown letter is reported and skipped, and the four rights before it
  // stand. The Chess960 check refuses such a field instead.
  const std::string err = stderr_of("r3k2r/8/8/8/8/8/8/R3K2R w KQkqX -");
  EXPECT_NE(err.find("castling flag - unexpected char:(X)"), std::string::npos);
  EXPECT_EQ(ply_states[0].castling, 15);
  // A right whose rook is not at home is dropped.
  EXPECT_NE(stderr_of("r3k3/8/8/8/8/8/8/R3K2R w KQkq -").find("dropped"), std::string::npos);
  // h8 is empty, so only Black's king-side right goes and the other three stay.
  EXPECT_EQ(ply_states[0].castling, WHITE_OO | WHITE_OOO | BLACK_OOO);
}

// Reasons are matched as parts of the message, so the wording around them may change.
// check_position_text returns 0 and explains itself in why, where setup would end the program.
TEST(SetUp, RefusesPositionsTheEngineCannotPlay) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "empty"},
      {"   ", "empty"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRX w KQkq -", "char: X unexpected"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -", "8 ranks"},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "char: 9"},
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "8 ranks"},
      {"rnbqkbnr/pppppppp/7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "8 ranks"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -", "8 ranks"},
      {"8/8/8/8/8/8/8/K7 w - -", "one king"},
      {"kk6/8/8/8/8/8/8/K7 w - -", "one king"},
      {"k7/8/8/8/8/8/8/K6P w - -", "first or last rank"},
      {"kP6/8/8/8/8/8/8/K7 w - -", "first or last rank"},
      {"k7/8/8/8/8/8/8/RK6 w - -", "in check"},
      {"k7/8/8/8/8/8/1q6/K7 b - -", "in check"},
      {"k7/pppppppp/p7/8/8/8/8/K7 w - -", "more than"},
      {"QQQQQQQQ/QQQQQQQQ/Q7/8/8/8/8/K6k w - -", "more than"},
  };
  for (const auto& c : cases) {
    char why[128] = "";
    EXPECT_EQ(check_position_text(c.text, why, sizeof why), 0) << c.text;
    // In the last case the queen on h7 also attacks the black king on h1 with White to move, yet
    // the expected reason is the number of men, so that one must be reported.
    EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.text << ": " << why;
  }
  char why[128];
  // The same men were refused above with White to move: only the side that is not to move may not
  // stand in check.
  EXPECT_EQ(check_position_text("k7/8/8/8/8/8/8/RK6 b - -", why, sizeof why), 1) << why;
  EXPECT_EQ(check_position_text(START_EPD, why, sizeof why), 1) << why;
}

// Each statement runs in a child process, so the exit neither ends the test run nor touches the
// board here. The last argument is matched against what the child wrote to stderr, so both the
// exit code and the message are checked.
TEST(SetUpDeathTest, FailedSetUpEndsTheProgram) {
  EXPECT_EXIT(setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRX w KQkq -"), ::testing::ExitedWithCode(1),
              "setup_from_fen");
  EXPECT_EXIT(setup(""), ::testing::ExitedWithCode(1), "SetUpBoard failed");
  EXPECT_EXIT(setup("8/8/8/8/8/8/8/K7 w - -"), ::testing::ExitedWithCode(1), "one king");
  EXPECT_EXIT(setup(std::string(1000, '8') + " w - -"), ::testing::ExitedWithCode(1), "too long");
}

}  // namespace
