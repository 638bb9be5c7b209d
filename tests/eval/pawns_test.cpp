// Pawn structure: every term with its amount, both colours, the file and weak/passed masks,
// and the pawn hash with its packed score and its poisoned slot 0.
#include <gtest/gtest.h>

#include <string>

#include "eval/eval.h"
#include "support/test_support.h"

using testing_support::setup;

namespace {

struct PawnResult {
  // From White's view whoever is to move, unlike the result of eval::evaluate.
  int score;
  // One bit per file, bit 0 for the a-file, set where that side has a pawn: d5, e4 and f5 give
  // 0x08 + 0x10 + 0x20 = 0x38.
  unsigned white_files;
  unsigned black_files;
  // Four file sets of one byte each. 0x00200810 reads, from the low byte up, as white weak e,
  // black weak d, white passed f and no black passer.
  uint32_t masks;
};

// Evaluates the pawns of the board as it stands, so setup() has to come first. The answer may be
// computed or come from the pawn table, and callers tell the two apart by the counters or the
// trace.
PawnResult pawns_of_current() {
  uint8_t white_files = 0, black_files = 0;
  uint32_t masks = 0;
  const int score = eval::evaluate_pawns(&white_files, &black_files, &masks);
  return {score, white_files, black_files, masks};
}

// Returns a reference into the live table, so a later store to the same slot changes what the
// caller sees. The slot holds the current pawns once they have been evaluated.
const eval::pawn_entry& slot_of_current() {
  const board::Key key = board::ply_states[board::ply].pawn_key;
  return eval::ptable[board::key_word0(key) & eval::ptable_sizemask];
}

struct PawnCase {
  const char* fen;
  PawnResult expected;
  const char* what;
};

// masks: white weak | black weak << 8 | white passed << 16 | black passed << 24
const PawnCase pawn_cases[] = {
    {board::START_EPD, {0, 0xff, 0xff, 0}, "start position: placement -2 a side"},
    {"4k3/8/8/8/8/P7/P7/4K3 w - -", {-39, 0x01, 0, 0x00010001},
     "a2 a3: doubled 5, both isolated 20 on a half-open file, both passed 2 + 4"},
    {"4k3/p7/p7/8/8/8/8/4K3 w - -", {39, 0, 0x01, 0x01000100}, "a7 a6 for Black"},
    {"4k3/8/8/3P1P2/4P3/8/8/4K3 w - -", {117, 0x38, 0, 0x00380010},
     "e4 weak +3, lightly backward -2, half-open -10; d5 f5 protected passers; two connected pairs"},
    {"4k3/8/8/4p3/3p1p2/8/8/4K3 w - -", {-117, 0, 0x38, 0x38001000}, "the same for Black"},
    {"4k3/8/3p4/3P1P2/4P3/8/8/4K3 w - -", {35, 0x38, 0x08, 0x00200810},
     "d6 fixes e4: lightly backward -5; d6 isolated, not half-open"},
    {"4k3/8/8/3P4/8/4P3/8/4K3 w - -", {20, 0x18, 0, 0x00180010},
     "e3 weak +2, backward -8, half-open -10, passed 4; d/e connected at rank 3: 12"},
    {"4k3/8/8/3P1p2/8/4P3/8/4K3 w - -", {22, 0x18, 0x20, 0x00082010},
     "f5 fixes e3: backward -10; f5 isolated on a half-open file"},
    {"4k3/8/4p3/8/3p1P2/8/8/4K3 w - -", {-22, 0x20, 0x18, 0x08001020}, "the same for Black"},
    {"4k3/4P3/3P4/8/8/8/8/4K3 w - -", {257, 0x18, 0, 0x00180008},
     "e7 passed and protected 64 + 64, d6 passed 32 (and weak), connected at rank 6: 96"},
    {"4k3/8/8/8/8/3p4/4p3/4K3 w - -", {-257, 0, 0x18, 0x18000800}, "the same for Black"},
    {"4k3/2P5/8/8/8/8/2p5/4K3 w - -", {-10, 0x04, 0x04, 0x04040404}, "c7 is worth 5, c2 15; both isolated and passed"},
};

// Mirrored rows swap the colours, so the score changes sign and the white and black bytes trade
// places. For a2 and a3 the sum is -5 - 2 * 20 + 2 + 4 = -39.
TEST(Pawns, StructureTermsAndMasks) {
  for (const PawnCase& c : pawn_cases) {
    setup(c.fen);
    const PawnResult r = pawns_of_current();
    EXPECT_EQ(r.score, c.expected.score) << c.what;
    EXPECT_EQ(r.white_files, c.expected.white_files) << c.what;
    EXPECT_EQ(r.black_files, c.expected.black_files) << c.what;
    EXPECT_EQ(r.masks, c.expected.masks) << std::hex << c.what;
  }
}

TEST(Pawns, SamePawnsComeFromTheHashWithoutTrace) {
  setup(board::START_EPD);
  const PawnResult first = pawns_of_current();
  EXPECT_EQ(eval::eval_stats.pawn_misses, 1u);
  EXPECT_EQ(eval::eval_stats.pawn_hits, 0u);
  // A knight move leaves the pawn key unchanged, so the next call must find the stored entry.
  testing_support::play("Nf3");
  // Switched on so that a recomputation would betray itself by printing.
  eval::trace = true;
  PawnResult second{};
  const std::string out = testing_support::capture_stdout([&] { second = pawns_of_current(); });
  eval::trace = false;
  EXPECT_EQ(out, "");
  EXPECT_EQ(eval::eval_stats.pawn_hits, 1u);
  EXPECT_EQ(second.score, first.score);
  // The file sets are unpacked from the entry too, not just the score.
  EXPECT_EQ(second.white_files, 0xffu);
  EXPECT_EQ(second.black_files, 0xffu);
}

TEST(Pawns, NegativeScoreIsPackedIntoTwelveBits) {
  setup("4k3/8/8/8/8/8/P2P4/4K3 w - -");
  EXPECT_EQ(pawns_of_current().score, -37);
  const eval::pawn_entry& e = slot_of_current();
  // The score is stored with 2048 added, which keeps it non-negative: -37 + 2048 = 2011.
  EXPECT_EQ(e.word2 & 0xfff, 2011u);
  EXPECT_EQ(e.word2 & 0xf000, 0u);
  // The upper half holds the white files in its low byte and the black ones above: a and d give
  // 0x01 + 0x08 = 0x09, with no black pawns.
  EXPECT_EQ(e.word2 >> 16, 0x0009u);
  // The second call reads the entry back and has to undo the offset.
  EXPECT_EQ(pawns_of_current().score, -37);
  EXPECT_EQ(eval::eval_stats.pawn_hits, 1u);
}

TEST(Pawns, StoredScoresAtTheEndsOfTheRangeComeBack) {
  setup("4k3/8/8/8/8/8/P7/4K3 w - -");
  const board::Key key = board::ply_states[board::ply].pawn_key;
  // With the offset these become 0, 4095 and 2048, the two ends of the twelve-bit field and its
  // middle.
  for (int score : {-2048, 2047, 0}) {
    // Planted values that do not fit the single pawn on a2, so getting them back shows that the
    // table was read and nothing recomputed. Each pass overwrites the entry of the one before.
    eval::ph_store(key, uint32_t(score + 2048) | (0x40u << 16) | (0x81u << 24), 0x12345678);
    const PawnResult r = pawns_of_current();
    EXPECT_EQ(r.score, score);
    EXPECT_EQ(r.white_files, 0x40u);
    EXPECT_EQ(r.black_files, 0x81u);
    EXPECT_EQ(r.masks, 0x12345678u);
  }
}

TEST(PawnTable, KeyZeroMissesAfterClearing) {
  // Starts at 7 so that the zeros written by a miss are visible.
  uint32_t word2 = 7, word3 = 7;
  ASSERT_EQ(eval::clear_ptable(), 1);
  EXPECT_EQ(eval::ptable[0].key[0], 0u);
  // An all-zero slot would match key 0 and pass for a stored entry; the set second word prevents
  // that until something is really stored there.
  EXPECT_EQ(eval::ptable[0].key[1], 0xffffffffu);
  EXPECT_EQ(eval::ph_probe(0, &word2, &word3), 0);
  EXPECT_EQ(word2, 0u);
  EXPECT_EQ(word3, 0u);
  EXPECT_EQ(eval::ph_store(0, 0x12, 0x34), 1);
  EXPECT_EQ(eval::ph_probe(0, &word2, &word3), 1);
  EXPECT_EQ(word2, 0x12u);
  EXPECT_EQ(word3, 0x34u);
  // Keys sharing word 0 replace each other.
  const board::Key other = board::make_key(0, 5);
  eval::ph_store(other, 1, 2);
  // A slot holds one entry and the whole key is compared, so key 0 now misses although it maps to
  // the same slot.
  EXPECT_EQ(eval::ph_probe(0, &word2, &word3), 0);
  EXPECT_EQ(eval::ph_probe(other, &word2, &word3), 1);

  // A size mask of 0 makes clear_ptable() refuse. The mask is global, so it is saved and put back
  // before the final clearing, which also drops the entry stored above.
  const uint32_t mask = eval::ptable_sizemask;
  eval::ptable_sizemask = 0;
  EXPECT_EQ(eval::clear_ptable(), 0);  // no table yet
  eval::ptable_sizemask = mask;
  eval::clear_ptable();
}

TEST(Pawns, TraceOfAMiss) {
  // These lines appear on a miss alone. Each pawn loses 10 + 10, the doubling costs 5 and the
  // passers return 4 + 2, which makes -0.39 in pawns.
  setup("4k3/8/8/8/8/P7/P7/4K3 w - -");
  eval::trace = true;
  const std::string out = testing_support::capture_stdout([] { pawns_of_current(); });
  // These tests have no fixture to reset the trace, so it is switched off by hand.
  eval::trace = false;
  EXPECT_EQ(out,
            "static pawn score: 0\n"
            "Doubled white pawn on a-file, penalty: 5\n"
            "w pawn on a3 isolated [-10]\n"
            "w isolated pawn half-open a3 [-10]\n"
            "white passed pawn on a3, bonus 4\n"
            "w pawn on a2 isolated [-10]\n"
            "w isolated pawn half-open a2 [-10]\n"
            "white passed pawn on a2, bonus 2\n"
            "white pawn mask 00010000 00000001 00000000 00000000\n"
            "black pawn mask 00000000 00000000 00000000 00000000\n"
            "half open files w: 01 b: 00\n"
            "*******************\n"
            "Pawn score: -0.39\n");
}

}  // namespace
