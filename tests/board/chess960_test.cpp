// Chess960 on the board: numbered start positions, castling fields, castling made and taken
// back, keys by rook file, notation, and perft against a table of known counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "frame/frame.h"
#include "support/test_support.h"

using namespace board;
using testing_support::setup;

namespace {

constexpr int B1 = 0x01, B8 = 0x71;

// Every test here plays Chess960; the standard game is put back afterwards.
class Chess960 : public ::testing::Test {
 protected:
  void SetUp() override { chess960 = true; }
  void TearDown() override {
    chess960 = false;
    frame::settings.flags &= ~frame::FLAG_UCI;
    setup(START_EPD);
  }
};

std::string start_fen(int number) {
  char text[96];
  EXPECT_TRUE(chess960_start_fen(number, text, sizeof text)) << number;
  return text;
}

// The castling move of the side to move on the wing, as generated, or a zero record.
move_entry castling(bool king_side) {
  const int end = gen_moves(turn, 0);
  move_entry found{};
  for (int i = 0; i < end; ++i)
    if (move_stack[i].kind == KIND_CASTLE && king_side_right(castling_right_of(move_stack[i].move)) == king_side)
      found = move_stack[i];
  clear_moves(0, end);
  return found;
}

TEST_F(Chess960, StartPositionsFollowTheStandardNumbering) {
  EXPECT_EQ(start_fen(0), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1");
  EXPECT_EQ(start_fen(518), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
  EXPECT_EQ(start_fen(959), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1");
  char text[96];
  EXPECT_FALSE(chess960_start_fen(-1, text, sizeof text));
  EXPECT_FALSE(chess960_start_fen(960, text, sizeof text));
  // All 960 differ, with bishops on both colours and the king between the rooks.
  std::set<std::string> ranks;
  for (int n = 0; n < 960; ++n) {
    const std::string rank = start_fen(n).substr(0, 8);
    ranks.insert(rank);
    const size_t b1 = rank.find('b'), b2 = rank.rfind('b'), k = rank.find('k');
    EXPECT_EQ((b1 + b2) % 2, 1u) << n;
    EXPECT_TRUE(rank.find('r') < k && k < rank.rfind('r')) << n;
  }
  EXPECT_EQ(ranks.size(), 960u);
}

TEST_F(Chess960, CastlingFieldsInBothForms) {
  struct Case {
    const char* fen;
    int rights;
    int rooks[4];  // the rook square of each right held
  } cases[] = {
      // X-FEN: K and Q are the outermost rooks, a file letter the inner one.
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KQkq - 0 1", 15, {SQ_G1, SQ_A1, SQ_H8, B8}},
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w GBgb - 0 1", 15, {SQ_G1, B1, SQ_G8, B8}},
      {"rk4r1/8/8/8/8/8/8/RK4R1 w GAga - 0 1", 15, {SQ_G1, SQ_A1, SQ_G8, SQ_A8}},
      {"rk4r1/8/8/8/8/8/8/RK4R1 w Ag - 0 1", WHITE_OOO | BLACK_OO, {0, SQ_A1, SQ_G8, 0}},
  };
  for (const Case& c : cases) {
    setup(c.fen);
    EXPECT_EQ(ply_states[0].castling, c.rights) << c.fen;
    for (int i = 0; i < 4; ++i)
      if (c.rights & (1 << i)) {
        EXPECT_EQ(castling_starts.rook[i], c.rooks[i]) << c.fen << " right " << i;
      }
  }
  const char* refused[] = {
      "4k3/8/8/8/8/8/8/4K2R w KX - 0 1",      // not a castling letter
      "4k3/8/8/8/8/8/8/4K2R w G - 0 1",       // no rook on that file
      "4k3/8/8/8/8/8/8/4KR2 w Q - 0 1",       // no rook on that wing
      "4k3/8/8/8/8/8/4K3/7R w K - 0 1",       // the king is off its first rank
      "4k3/8/8/8/8/8/8/4KRR1 w FG - 0 1",     // two rooks for one wing
  };
  char why[96];
  for (const char* fen : refused) EXPECT_EQ(check_position_text(fen, why, sizeof why), 0) << fen;
  EXPECT_EQ(check_position_text("4k3/8/8/8/8/8/8/4KRR1 w G - 0 1", why, sizeof why), 1) << why;
}

TEST_F(Chess960, StandardStartKeepsTheStandardKeys) {
  chess960 = false;
  setup(START_EPD);
  const Key standard = ply_states[0].hash_key;
  chess960 = true;
  setup(start_fen(518));
  EXPECT_EQ(ply_states[0].hash_key, standard);
  EXPECT_TRUE(castling_starts.standard_start);
  // The same men with the rights of other rook files have other keys.
  setup("1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KQkq - 0 1");
  const Key outer = ply_states[0].hash_key;
  setup("1r2k1rr/8/8/8/8/8/8/RR2K1R1 w GBgb - 0 1");
  EXPECT_NE(ply_states[0].hash_key, outer);
  EXPECT_FALSE(castling_starts.standard_start);
}

// Castling leaves king and rook on the standard squares, whatever their start; the key made
// move by move is the key of the position set up afresh, and taking back restores all.
TEST_F(Chess960, CastlingMovesKingAndRookToTheirSquares) {
  struct Case {
    const char* fen;
    bool king_side;
    const char* after;  // the position after castling
  } cases[] = {
      // The king lands on its rook's square and the rook on the king's.
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", true, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1"},
      // The king stays where it is.
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", true, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1"},
      // Queen side from b1: the king steps right, the rook jumps over it.
      {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", false, "4k3/8/8/8/8/8/8/2KR4 b - - 0 1"},
      // The other wing's right is lost with it, Black keeps its own.
      {"r1k1r3/8/8/8/8/8/8/1R1K1R2 w BFea - 0 1", false, "r1k1r3/8/8/8/8/8/8/2KR1R2 b ea - 0 1"},
  };
  for (const Case& c : cases) {
    setup(c.after);
    const Key expected = ply_states[0].hash_key;
    setup(c.fen);
    move_entry m = castling(c.king_side);
    ASSERT_NE(m.move, 0u) << c.fen;
    const Key before = ply_states[0].hash_key;
    ASSERT_EQ(make_move(m, 0), 1) << c.fen;
    EXPECT_EQ(ply_states[1].hash_key, expected) << c.fen;
    EXPECT_EQ(ply_states[1].plies_since_conversion, 0);
    Undo_move(m, 0);
    char why[128];
    EXPECT_TRUE(position_consistent(why, sizeof why)) << c.fen << ": " << why;
    EXPECT_EQ(compute_hash_key(), before);
  }
}

TEST_F(Chess960, CastlingNeedsAnEmptyAndSafeWay) {
  struct Case {
    const char* fen;
    bool king_side;
    bool generated;
    int legal;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/RN1K4 w A - 0 1", false, false, 0},   // a man on the rook's way
      {"4k3/8/8/8/8/8/8/1KNR4 w D - 0 1", true, false, 0},    // a man on the king's way
      {"k5r1/8/8/8/8/8/8/1K2R3 w E - 0 1", true, true, 0},   // the king's last square attacked
      {"4k3/8/8/8/8/8/8/rR1K4 w B - 0 1", false, true, 0},    // the rook leaves its king's square open
      {"4k3/8/8/8/8/8/8/1R1K3r w B - 0 1", false, true, 0},   // in check
      {"1r2k3/8/8/8/8/8/8/R1K5 w A - 0 1", false, true, 1},  // only the rook crosses an attacked square
  };
  for (const Case& c : cases) {
    setup(c.fen);
    move_entry m = castling(c.king_side);
    EXPECT_EQ(m.move != 0, c.generated) << c.fen;
    if (!m.move) continue;
    EXPECT_EQ(make_move(m, 0), c.legal) << c.fen;
    Undo_move(m, 0);
  }
}

TEST_F(Chess960, RookMovesAndCapturesTakeTheirRightOnly) {
  setup("r1k1r3/8/8/8/8/8/8/1R1K1R1q b BFea - 0 1");
  testing_support::play("Qxf1");
  EXPECT_EQ(ply_states[0].castling, WHITE_OOO | BLACK_OO | BLACK_OOO);
  setup("r1k1r3/8/8/8/8/8/8/1R1K1R2 b BFea - 0 1");
  testing_support::play("Re7");
  EXPECT_EQ(ply_states[0].castling, WHITE_OO | WHITE_OOO | BLACK_OOO);
  setup("r1k1r3/8/8/8/8/8/8/1R1K1R2 b BFea - 0 1");
  testing_support::play("Kd7");
  EXPECT_EQ(ply_states[0].castling, WHITE_OO | WHITE_OOO);
}

TEST_F(Chess960, CastlingIsWrittenAsTheProtocolAsks) {
  setup("r1k4r/8/8/8/8/8/8/1R1K3R w BHha - 0 1");
  char text[6];
  move_entry m{};
  ASSERT_EQ(read_san_move("O-O-O", m), SAN_LEGAL);
  EXPECT_STREQ(move_text(m, text), "O-O-O");
  ASSERT_EQ(read_san_move("0-0", m), SAN_LEGAL);
  EXPECT_STREQ(move_text(m, text), "O-O");
  frame::settings.flags |= frame::FLAG_UCI;
  EXPECT_STREQ(move_text(m, text), "d1h1");
  // Under UCI the king takes its own rook.
  setup("r1k4r/8/8/8/8/8/8/1R1K3R b BHha - 0 1");
  EXPECT_EQ(read_san_move("O-O", m), SAN_LEGAL);
  EXPECT_STREQ(move_text(m, text), "c8h8");
}

// The perft table: start positions and middlegames with castling rights, counted by another
// program. The sample: every line under SMALL_COUNT nodes (the middlegames at a low depth)
// and one in SAMPLE_EVERY of the start positions; MORVELIN_FULL_PERFT=1 runs every line.
TEST_F(Chess960, PerftMatchesTheTable) {
  std::ifstream table(MORVELIN_SOURCE_DIR "/data/chess960-perft.tsv");
  ASSERT_TRUE(table) << "data/chess960-perft.tsv";
  const bool full = std::getenv("MORVELIN_FULL_PERFT") != nullptr;
  constexpr uint64_t SMALL_COUNT = 100000;
  constexpr int SAMPLE_EVERY = 64;
  constexpr int START_DEPTH = 4;
  std::string line;
  int row = 0, compared = 0;
  uint64_t total = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string fen;
    int depth;
    uint64_t nodes;
    ASSERT_TRUE(std::getline(fields, fen, '\t') && fields >> depth >> nodes) << line;
    // The four fields of the position; the move counters are not the board's.
    std::istringstream words(fen);
    std::string board_field, side, rights, ep;
    words >> board_field >> side >> rights >> ep;
    fen = board_field + " " + side + " " + rights + " " + ep;
    const bool sampled = nodes < SMALL_COUNT || (depth <= START_DEPTH && row++ % SAMPLE_EVERY == 0);
    if (!full && !sampled) continue;
    setup(fen);
    EXPECT_EQ(testing_support::perft(depth), nodes) << fen << " depth " << depth;
    total += nodes;
    ++compared;
  }
  EXPECT_GT(compared, 0);
  std::printf("%d positions compared, %llu nodes\n", compared, static_cast<unsigned long long>(total));
}

}  // namespace
