// The transposition table: mate scores relative to the node, bounds, misses, the switched-off
// table and the table sizes with their messages.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/frame.h"
#include "search/search.h"
#include "support/test_support.h"

using namespace search;

namespace {

// Stores entries in the global transposition table and reads them back through probe(), then
// resizes the table and checks the mask, the log and the settings that result. The fields start
// with values that no test stores, so a miss can be seen to leave move and score alone while it
// sets depth and bound. Table, ply and flags are shared by all tests: the fixture resets ply and
// flag, and the tests that resize put the old size back themselves. The last test runs in a
// process of its own under a memory limit.
struct Probe {
  int result;
  uint32_t move = 0xdeadbeef;
  int score = -12345;
  int depth = 99;
  uint32_t bound = 0xbad;
};

Probe probe(Key key) {
  Probe p{};
  p.result = tt_probe(key, &p.move, &p.score, &p.depth, &p.bound);
  return p;
}

// The low bits of the first key word choose the slot, so this reads the raw entry without the
// score correction or the key check of a probe.
const tt_entry& slot_of(Key key) { return ttable[board::key_word0(key) & sizemask]; }

class Transref : public ::testing::Test {
 protected:
  void TearDown() override {
    board::ply = 0;
    frame::settings.flags |= frame::FLAG_TRANSREF;
  }
};

TEST_F(Transref, MateScoresAreKeptRelativeToTheNode) {
  const Key key = board::make_key(0x1234, 0x5678);
  struct Case {
    uint32_t bound;
    int score;
    int stored;    // written at ply 3
    int returned;  // read at ply 5
  };
  // An exact mate score is stored as seen from the node: 29995 at ply 3 becomes 29995 + 3 = 29998,
  // and read at ply 5 it is 29998 - 5 = 29993. Bounds pass through unchanged.
  const Case cases[] = {
      {EXACT_VALUE, 29995, 29998, 29993},
      {EXACT_VALUE, -29995, -29998, -29993},
      {EXACT_VALUE, 29800, 29800, 29800},  // the threshold itself is no mate score
      {EXACT_VALUE, -29800, -29800, -29800},
      {LOWER_BOUND, 29995, 29995, 29995},
      {UPPER_BOUND, -29995, -29995, -29995},
      {EXACT_VALUE, 37, 37, 37},
  };
  for (const Case& c : cases) {
    board::ply = 3;
    tt_store(key, 0x3424, c.score, 7, c.bound);
    EXPECT_EQ(slot_of(key).score, c.stored) << c.score;
    board::ply = 5;
    const Probe p = probe(key);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.score, c.returned) << c.score;
    EXPECT_EQ(p.move, 0x3424u);
    EXPECT_EQ(p.depth, 7);
    EXPECT_EQ(p.bound, c.bound);
  }
}

TEST_F(Transref, BothKeyWordsMustMatchAndAStoreReplaces) {
  // The same first word puts both keys in one slot; the second word alone tells them apart.
  const Key first = board::make_key(0x40, 1);
  const Key second = board::make_key(0x40, 2);
  tt_store(first, 0x1111, 10, 3, LOWER_BOUND);
  Probe p = probe(second);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.depth, -1);
  EXPECT_EQ(p.bound, EMPTY);
  EXPECT_EQ(p.move, 0xdeadbeefu);
  EXPECT_EQ(p.score, -12345);
  tt_store(second, 0, -20, 65535, UPPER_BOUND);
  EXPECT_EQ(probe(first).result, 0);
  p = probe(second);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.depth, 65535);  // sixteen bits, read back without sign
  EXPECT_EQ(p.bound, UPPER_BOUND);
}

TEST_F(Transref, SwitchedOffTableAnswersNothingAndIsNotCleared) {
  const Key key = board::make_key(0x77, 0x99);
  tt_store(key, 0x2222, 55, 4, EXACT_VALUE);
  frame::settings.flags &= ~frame::FLAG_TRANSREF;
  const Probe p = probe(key);
  // -1 means the table is off, 0 that it was asked and had no match.
  EXPECT_EQ(p.result, -1);
  EXPECT_EQ(p.depth, -1);
  EXPECT_EQ(p.bound, EMPTY);
  EXPECT_EQ(p.move, 0xdeadbeefu);
  EXPECT_EQ(p.score, -12345);
  // Reports success although it clears nothing; the score found once the flag is back proves the
  // entry survived.
  EXPECT_EQ(clear_ttable(), 1);
  frame::settings.flags |= frame::FLAG_TRANSREF;
  EXPECT_EQ(probe(key).score, 55);
  EXPECT_EQ(clear_ttable(), 1);
  EXPECT_EQ(probe(key).result, 0);
}

TEST_F(Transref, ExponentRangeAndDefault) {
  // The mask is a power of two less one, so the trailing zeros of mask + 1 give the exponent to
  // restore.
  const int saved_exponent = __builtin_ctz(sizemask + 1);
  struct Case {
    int exponent;
    uint32_t mask;
    bool reverted;
  };
  // 10 to 23 is the accepted range; 9 and 24 just outside it fall back to 2^18 entries.
  const Case cases[] = {{9, 0x3ffff, true}, {24, 0x3ffff, true}, {10, 0x3ff, false}, {23, 0x7fffff, false}};
  for (const Case& c : cases) {
    // The log keeps growing, so only the text added by this call is searched.
    const size_t before = testing_support::log_text().size();
    ASSERT_TRUE(allocate_tables(c.exponent, eval::START_PAWN_ENTRIES, true));
    EXPECT_EQ(sizemask, c.mask) << c.exponent;
    const std::string added = testing_support::log_text().substr(before);
    EXPECT_EQ(added.find("transref: init_transref_table - reverting to default size.\n") != std::string::npos,
              c.reverted)
        << c.exponent;
    char line[128];
    std::snprintf(line, sizeof line, "transref: ttsize %u bytes (0x%08x entries of size 20), sizemask %08x\n",
                  (c.mask + 1) * 20, c.mask + 1, c.mask);
    EXPECT_NE(added.find(line), std::string::npos) << c.exponent;
  }
  ASSERT_TRUE(allocate_tables(saved_exponent, eval::START_PAWN_ENTRIES, true));
}

// The Hash option's bounds are worked out from the entry sizes: its default gives the start-up
// main table, its maximum the largest, and a failed size keeps the tables there are.
TEST_F(Transref, HashBoundsGiveTheTablesTheyStandFor) {
  const int saved_exponent = __builtin_ctz(sizemask + 1);
  const int saved_setting = frame::settings.hash_exponent;
  struct Case {
    int megabytes;
    bool done;
    // The rows depend on their order: the refused size 0 must leave the mask of the row before it.
    uint32_t mask;
  } cases[] = {
      {HASH_DEFAULT_MB, true, (1u << frame::DEFAULT_HASH_EXPONENT) - 1},
      {HASH_DEFAULT_MB - 1, true, (1u << (frame::DEFAULT_HASH_EXPONENT - 1)) - 1},
      {HASH_MAX_MB, true, (1u << MAX_HASH_EXPONENT) - 1},
      {HASH_MAX_MB - 1, true, (1u << (MAX_HASH_EXPONENT - 1)) - 1},
      {0, false, (1u << (MAX_HASH_EXPONENT - 1)) - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resize_tables(c.megabytes), c.done) << c.megabytes;
    EXPECT_EQ(sizemask, c.mask) << c.megabytes;
  }
  // The setting follows the last size that succeeded, not the refused 0.
  EXPECT_EQ(frame::settings.hash_exponent, MAX_HASH_EXPONENT - 1);
  frame::settings.hash_exponent = saved_setting;
  ASSERT_TRUE(allocate_tables(saved_exponent, eval::START_PAWN_ENTRIES, true));
}

TEST(TransrefDeathTest, ShrinksByHalvingWhenMemoryIsShort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit cannot be combined with the address sanitizer";
#else
  // A fresh process, so that no freed memory of earlier tests can serve the request.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto shrink = [] {
    // Room for a table of 2^18 entries (5 MB) but not for 2^19 (10 MB).
    long pages = 0;
    // The first number in statm is the process's whole address space in pages.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    // 8 MB more than now: 2^20 entries need 20 MB and 2^19 need 10 MB, so two halvings are due
    // before 2^18 fits.
    const rlim_t limit = rlim_t(pages) * 4096 + (8u << 20);
    const rlimit r{limit, limit};
    // Each failure has its own exit code, so a failed run tells which step went wrong.
    if (pages == 0 || setrlimit(RLIMIT_AS, &r) != 0) std::exit(3);
    if (!allocate_tables(20, eval::START_PAWN_ENTRIES, true)) std::exit(4);
    if (sizemask != 0x3ffff) std::exit(5);
    const std::string log = testing_support::log_text();
    const size_t first = log.find("transref: Shrinking requested ttable size of 1048576\n");
    if (first == std::string::npos) std::exit(6);
    // Searching on from the first message also checks the order of the two.
    const size_t second = log.find("transref: Shrinking requested ttable size of 524288\n", first);
    if (second == std::string::npos) std::exit(7);
    if (log.find("(0x00040000 entries of size 20), sizemask 0003ffff\n", second) == std::string::npos) std::exit(8);
    std::exit(0);
  };
  EXPECT_EXIT(shrink(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
