// Choosing a book move: candidates, masks, eligibility, strategies, listings, the window of
// plies, and book files that are not what they claim to be.
#include <cstdlib>
#include <random>
#include <regex>
#include <string>

#include "book_fixture.h"
#include "frame/frame.h"
#include "search/search.h"

using namespace book_fixture;

namespace {

using Line = std::vector<std::string>;

// The record's key comes from `line` and `move` together, so one record stands for one move played
// in one position. `count` is its number of games, and `flags` stays 0 unless a test wants marks
// or results.
book::book_record rec(const Line& line, const std::string& move, int count, uint32_t flags = 0) {
  const KeyPair key = key_of(line, move);
  return book::book_record{{key.first, key.second}, flags, count};
}

// The two figures of a game record that a probe reads and writes.
struct GamePlies {
  // Handed to the probe by value, so only a test moves it on. It is independent of the moves on
  // the board.
  int count = 0;
  // Handed over by address: the probe compares it with `count` and overwrites it when it answers.
  int last_book_ply = 0;
};

class Probe : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    frame::settings.flags |= frame::FLAG_BOOK;
    game = GamePlies{};
  }
  // The search state is global and the analysis test changes it, so it goes back to idle before
  // the base class cleans up.
  void TearDown() override {
    frame::search_state = frame::STATE_IDLE;
    BookTest::TearDown();
  }
  // Leaves the board at `position`, counted from the initial position. The moves are played after
  // the book is written and opened, so that the probe starts from there.
  void use_book(const std::vector<book::book_record>& records, const Line& position = {}) {
    write_book("test.bin", records);
    ASSERT_EQ(book::open_book("test.bin", &book::book_file), 1);
    search::new_position(nullptr);
    for (const auto& m : position) testing_support::play(m);
  }
  // Probes once; the chosen move's coordinate text, or "" when the book gave none.
  std::string probe() {
    // Emptied first, so that a move left by an earlier probe cannot pass for this one's answer.
    search::pv[0][0] = board::move_entry{};
    int answer = 0;
    output = testing_support::capture_stdout([&] { answer = book::book_probe(game.count, &game.last_book_ply); });
    if (!answer) return "";
    char text[8];
    return board::move_text(search::pv[0][0], text);
  }
  // How often each move is chosen over many draws.
  std::map<std::string, int> choices(int draws = 300) {
    // A probe without an answer is counted under "", so a result such as {e2e4: 300} also shows
    // that no draw came back empty.
    std::map<std::string, int> seen;
    for (int i = 0; i < draws; ++i) {
      // Each draw has its own fixed seed (1, 7920, 15839 and so on), which varies the draws within
      // a test but repeats them from run to run.
      std::srand(unsigned(i * 7919 + 1));
      ++seen[probe()];
    }
    return seen;
  }
  bool has(const std::string& text) const { return output.find(text) != std::string::npos; }

  GamePlies game;
  std::string output;
};

TEST_F(Probe, StrategiesChooseByTheirWeights) {
  use_book({rec({}, "e4", 90), rec({}, "d4", 10)});
  book::book_strategy = 1;
  EXPECT_EQ(choices(), (std::map<std::string, int>{{"e2e4", 300}}));
  // A quarter of the most played is the bar: 10 * 4 < 90, so d4 gets no weight.
  book::book_strategy = 3;
  EXPECT_EQ(choices(), (std::map<std::string, int>{{"e2e4", 300}}));

  book::book_strategy = 4;
  auto seen = choices();
  EXPECT_EQ(seen.size(), 2u);
  // The play counts stand 9 to 1. Asking only for more than 3 to 1 leaves room for the spread of
  // 300 draws.
  EXPECT_GT(seen["e2e4"], seen["d2d4"] * 3);

  // Weights floor(sqrt(count)) + 1: 10 and 4.
  book::book_strategy = 5;
  seen = choices();
  EXPECT_EQ(seen.size(), 2u);
  // The seed fixes the draw, but which move it gives depends on the C library's rand, so the
  // expected line follows the move chosen.
  std::srand(1);
  const std::string move = probe();
  // The shares are cut, not rounded: 10 of 14 is 71.4 and prints as 71%, 4 of 14 is 28.6 and
  // prints as 28%.
  EXPECT_TRUE(has(move == "e2e4" ? "book   0.0s     71%   e2e4  \n" : "book   0.0s     28%   d2d4  \n")) << output;

  book::book_strategy = 6;
  seen = choices();
  // The counts of 90 and 10 play no part here: both moves have the same weight, and a bar of 100
  // in 300 draws lies well under the expected 150.
  EXPECT_GT(seen["d2d4"], 100);
  EXPECT_GT(seen["e2e4"], 100);
  EXPECT_TRUE(has("    50%   ")) << output;
}

TEST_F(Probe, StrategyTwoPlaysTheBestStaticValue) {
  const Line position = {"e4", "d5"};
  // The two strategies must disagree: exd5 takes a pawn but was played once, Nc3 was played 100
  // times.
  use_book({rec(position, "Nc3", 100), rec(position, "exd5", 1)}, position);
  book::book_strategy = 2;
  EXPECT_EQ(probe(), "e4d5");
  book::book_strategy = 1;
  EXPECT_EQ(probe(), "b1c3");
}

TEST_F(Probe, StrategyZeroShowsTheBookMovesAndLeavesTheChoiceToTheSearch) {
  use_book({rec({}, "e4", 90), rec({}, "d4", 10)});
  book::book_strategy = 0;
  // An empty answer alone could also mean that the book knows nothing here; the printed lists show
  // that its moves were found.
  EXPECT_EQ(probe(), "");
  EXPECT_TRUE(has("              book moves {e2e4  d2d4  }\n              moves considered {e2e4  }\n")) << output;
  EXPECT_EQ(game.last_book_ply, 0);
}

TEST_F(Probe, AnExcellentMoveIsAlwaysChosen) {
  // Nf3 has 1 of 1301 games, about 0.08 %, far below the share asked of an unmarked move, so the
  // mark has to override both the counts and that limit.
  use_book({rec({}, "e4", 1000), rec({}, "d4", 300), rec({}, "Nf3", 1, book::MARK_EXCELLENT)});
  EXPECT_EQ(choices(), (std::map<std::string, int>{{"g1f3", 300}}));
  EXPECT_TRUE(has("              book moves {g1f3  }\n"));
  EXPECT_TRUE(has("               book   0.0s    100%   g1f3  !!\n"));
}

TEST_F(Probe, TheMostPlayedEligibleMoveMustReachItsShareOfTheGames) {
  // The user mark puts d4 alone in the eligible set; 4 of 1000 games is below 0.5 %.
  use_book({rec({}, "e4", 996), rec({}, "d4", 4, 0x200)});
  EXPECT_EQ(probe(), "");
  EXPECT_TRUE(has("              book moves {d2d4  }\n"));
  // 5 of 1000 games is exactly 0.5 %: the limit itself is enough.
  use_book({rec({}, "e4", 995), rec({}, "d4", 5, 0x200)});
  EXPECT_EQ(probe(), "d2d4");
  // Again 0.4 %, but the result flag on the record lifts the requirement.
  use_book({rec({}, "e4", 996), rec({}, "d4", 4, 0x200 | book::WHITE_WON)});
  EXPECT_EQ(probe(), "d2d4");
  // With the limit at 0.1 % the same 0.4 % passes without a result flag.
  book::book_min_fraction = 0.001f;
  use_book({rec({}, "e4", 996), rec({}, "d4", 4, 0x200)});
  EXPECT_EQ(probe(), "d2d4");
}

TEST_F(Probe, RejectedMarksAreLeftOutUntilAccepted) {
  use_book({rec({}, "e4", 50, book::MARK_DUBIOUS)});
  EXPECT_EQ(probe(), "");
  EXPECT_EQ(output, "");
  EXPECT_EQ(admin("mask accept ?\n"), "");
  EXPECT_EQ(book::book_accept_mask, book::MARK_DUBIOUS);
  // Accepting a mark also takes it out of the reject mask, where only the blunder mark remains.
  // The open book needs no reloading for the next probe.
  EXPECT_EQ(book::book_reject_mask, book::MARK_BLUNDER);
  EXPECT_EQ(probe(), "e2e4");
  EXPECT_TRUE(has("               book   0.0s    100%   e2e4  ?\n")) << output;
}

TEST_F(Probe, TheListingShowsShareValueMarksAndCounts) {
  book::book_min_played = 2;
  // 3 + 1 + 0 games make the shares 75, 25 and 0 %. With a minimum of 2 only e4 is eligible, and
  // the others are tagged (<2). The bits 0x600 print as /12, while the result flags leave no trace
  // in the listing.
  use_book({rec({}, "e4", 3, book::MARK_GOOD | book::WHITE_WON), rec({}, "d4", 1, 0x600 | book::DRAWN),
            rec({}, "c4", 0, 0)});
  EXPECT_EQ(probe(), "e2e4");
  const std::regex listing(
      " 75% -?\\d+ e2e4  !  \\{played 3 times\\}\n"
      " 25% -?\\d+ d2d4    /12 \\{played 1 times\\} \\(<2\\)\n"
      "  0% -?\\d+ c2c4     \\{played 0 times\\} \\(<2\\)\n"
      "              book moves \\{e2e4  \\}\n"
      "               book   0.0s    100%   e2e4  !\n");
  // regex_match needs the whole output to fit, so an extra line fails too. The static values may
  // be any integer, which keeps the test independent of the evaluation.
  EXPECT_TRUE(std::regex_match(output, listing)) << output;
}

TEST_F(Probe, TheBookIsAskedUpToTenPliesAfterItsLastAnswer) {
  use_book({rec({}, "e4", 10)});
  game.count = 14;
  game.last_book_ply = 4;
  EXPECT_EQ(probe(), "e2e4");
  EXPECT_EQ(game.last_book_ply, 14);
  // 25 - 14 is 11 plies, one too many: the probe stays silent and keeps the old ply, so that 24,
  // at a distance of 10, is still answered afterwards.
  game.count = 25;
  EXPECT_EQ(probe(), "");
  EXPECT_EQ(output, "");
  EXPECT_EQ(game.last_book_ply, 14);
  game.count = 24;
  EXPECT_EQ(probe(), "e2e4");
}

TEST_F(Probe, AnalysisModeOnlyWritesTheSummary) {
  use_book({rec({}, "e4", 90), rec({}, "d4", 10)});
  game.count = 3;
  frame::search_state = frame::STATE_ANALYSING;
  int answer = 0;
  output = testing_support::capture_stdout([&] { answer = book::book_probe(game.count, &game.last_book_ply); });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(output, "");
  // While analysing, the summary goes into this buffer instead of standard output, and the status
  // command prints it from there.
  EXPECT_STREQ(book::book_text, "\t100 games, 2 different moves.\n\te2e4    90%\n\td2d4    10%\n");
  // The answer is recorded as in a game, although nothing was printed.
  EXPECT_EQ(game.last_book_ply, 3);
  output = testing_support::capture_stdout([] { book::book_status(); });
  EXPECT_EQ(output, "\tUsing: test.bin, size " + std::to_string(book::book_size) + " (about " +
                        std::to_string((book::book_size - 131072) / 16) + " positions)\n" + book::book_text + "\n");
}

TEST_F(Probe, WithoutABookOrWithTheBookOffThereIsNoMove) {
  EXPECT_EQ(probe(), "");
  EXPECT_EQ(output, "no book.bin file\n");
  use_book({rec({}, "e4", 10)});
  frame::settings.flags &= ~frame::FLAG_BOOK;
  EXPECT_EQ(probe(), "");
  EXPECT_EQ(output, "");
  output = testing_support::capture_stdout([] { book::book_status(); });
  EXPECT_EQ(output, "\tbook is off.\n");
  // With the book switched off the probe puts no candidate on the move stack.
  EXPECT_EQ(board::move_stack[0].move, 0u);
}

// A file whose size or index cannot be a book's is refused when it is opened; damage inside a
// cluster shows only when the probe reads it. Both are reported on standard error (and in the
// log), the second once per book.
TEST_F(Probe, ADamagedBookIsRefusedOrGivesNoMoveAndIsReportedOnce) {
  write_book("good.bin", {rec({}, "e4", 90), rec({}, "d4", 10), rec({"e4"}, "e5", 5)});
  const std::string good = read_file("good.bin");
  // Holds only moves of the initial position, so cutting its last bytes damages the very cluster
  // that the probe reads.
  write_book("one-cluster.bin", {rec({}, "e4", 90), rec({}, "d4", 10)});
  const std::string one_cluster = read_file("one-cluster.bin");
  // Byte offset of the index entry for the root position, four bytes to an entry. The board must
  // stand at the initial position here and in the probes below.
  const uint32_t start_entry = 4 * uint32_t(book::index_value(board::key_word0(board::ply_states[0].hash_key)));
  // Changes one word in a copy of the good book, so each case has a single fault.
  auto with_word = [&](uint32_t at, uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  uint32_t cluster = 0;
  // The entry holds the offset of the position's cluster, whose first word is the record count
  // that the last two cases overwrite.
  std::memcpy(&cluster, good.data() + start_entry, 4);
  std::mt19937 random(12345);
  // Longer than the index, so the noise is refused for its offsets and not for its length.
  std::string noise(200000, '\0');
  for (char& c : noise) c = char(random());
  struct Case {
    const char* what;
    std::string bytes;
    const char* damage;  // the reason reported
    bool opens;          // the damage lies inside a cluster, beyond what the opening checks
  };
  // Offset 64 lies inside the file but within the index, so testing against the file's end alone
  // would let it through. 0x80000000 is negative as a signed count and must not slip under an
  // upper limit.
  const Case files[] = {
      {"empty", "", "shorter than its index", false},
      {"shorter than the index", good.substr(0, 1000), "shorter than its index", false},
      {"random bytes", noise, "cluster offset outside the file", false},
      {"offset beyond the end", with_word(start_entry, uint32_t(good.size()) + 100),
       "cluster offset outside the file", false},
      {"offset inside the index", with_word(start_entry, 64), "cluster offset outside the file", false},
      {"cut inside a cluster", one_cluster.substr(0, one_cluster.size() - 8), "cluster longer than the file", true},
      {"huge count", with_word(cluster, 0x7fffffff), "cluster longer than the file", true},
      {"negative count", with_word(cluster, 0x80000000), "cluster longer than the file", true},
  };
  int number = 0;
  for (const Case& c : files) {
    // A name of its own keeps the log from folding the report into the one before.
    const std::string name = "bad-" + std::to_string(++number) + ".bin";
    write_file(name, c.bytes);
    ::testing::internal::CaptureStderr();
    const int opened = book::open_book(name.c_str(), &book::book_file);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(opened, c.opens ? 1 : 0) << c.what;
    if (c.opens) {
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(probe(), "") << c.what;
      // The second probe must add nothing: the captured text is compared as a whole, so a repeated
      // report would fail.
      EXPECT_EQ(probe(), "") << c.what;
      err = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(err, "book: " + name + " is damaged (" + c.damage + "); it gives no moves.\n") << c.what;
    } else {
      EXPECT_EQ(book::book_file, nullptr) << c.what;
      EXPECT_EQ(err, "book: " + name + " is damaged (" + c.damage + "); it is not used.\n") << c.what;
    }
    // The log must hold the same text, word for word, as standard error.
    EXPECT_NE(read_file("morv.log").find(err), std::string::npos) << c.what;
  }
  // Play counts of zero add up to nothing to choose by.
  use_book({rec({}, "e4", 0), rec({}, "d4", 0)});
  EXPECT_EQ(probe(), "");
}

}  // namespace
