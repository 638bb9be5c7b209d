// Reading Polyglot books: the format's key and move code, the checks made when a file is
// opened, the choice of a move, and positions set up without the en passant square they were
// reached with (in both formats).
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "book/polyglot.h"
#include "book_fixture.h"
#include "frame/frame.h"
#include "search/search.h"

using namespace book_fixture;

namespace {

using Line = std::vector<std::string>;

// An entry as a test writes it: the key, the move in the format's coordinates, the weight.
struct TestEntry {
  uint64_t key;
  std::string move;  // "e1h1", "b7b8q"
  int weight;
};

uint16_t code_of(const std::string& move) {
  auto square = [&](size_t at) { return (move[at + 1] - '1') * 8 + (move[at] - 'a'); };
  const size_t promotion = move.size() > 4 ? std::string("nbrq").find(move[4]) + 1 : 0;
  return uint16_t(square(2) | (square(0) << 6) | (promotion << 12));
}

std::string polyglot_bytes(const std::vector<TestEntry>& entries) {
  std::string bytes;
  for (const TestEntry& e : entries) {
    unsigned char raw[book::polyglot::ENTRY_BYTES];
    book::polyglot::write_entry({e.key, code_of(e.move), uint16_t(e.weight), 0}, raw);
    bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
  }
  return bytes;
}

// The key of the position after `line` from the initial position, or of a FEN.
uint64_t key_after(const Line& line) {
  search::new_position(nullptr);
  for (const auto& m : line) testing_support::play(m);
  return book::polyglot::board_key(book::polyglot::capture_ep_file());
}
uint64_t key_of_fen(const std::string& fen) {
  testing_support::setup(fen);
  return book::polyglot::board_key(book::polyglot::capture_ep_file());
}

class Polyglot : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    frame::settings.flags |= frame::FLAG_BOOK;
    book::polyglot_choice = book::CHOICE_WEIGHTED;
  }
  void TearDown() override {
    book::polyglot_choice = book::CHOICE_WEIGHTED;
    BookTest::TearDown();
  }
  void use_book(const std::vector<TestEntry>& entries) {
    write_file("test.bin", polyglot_bytes(entries));
    ASSERT_EQ(book::open_book("test.bin", &book::book_file), 1);
    ASSERT_EQ(book::book_format, book::BookFormat::POLYGLOT);
  }
  // The root's book moves as "move weight" words, heaviest first.
  std::string listed() { return listed_book_moves(); }
  std::string probe() {
    search::pv[0][0] = board::move_entry{};
    int answer = 0;
    testing_support::capture_stdout([&] { answer = book::book_probe(0, nullptr); });
    char text[8];
    return answer ? board::move_text(search::pv[0][0], text) : "";
  }
};

// The keys the format's description gives for the opening of a game; the en passant file
// counts only where a pawn stands ready to take.
TEST_F(Polyglot, TheKeyIsTheFormatsOwn) {
  const struct {
    const char* fen;
    uint64_t key;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cull},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ull},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ull},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ull},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ull},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ull},
      {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ull},
      {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ull},
      {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ull},
  };
  for (const auto& c : cases) EXPECT_EQ(key_of_fen(c.fen), c.key) << c.fen;
  // The same positions reached by the moves of a game.
  EXPECT_EQ(key_after({"e4"}), 0x823c9b50fd114196ull);
  EXPECT_EQ(key_after({"e4", "d5", "e5", "f5"}), 0x22a48b5a8e47ff78ull);
  EXPECT_EQ(key_after({"a4", "b5", "h4", "b4", "c4", "bxc3", "Ra3"}), 0x5c3f9b829b279560ull);
}

// Castling is written as the king taking its rook, promotions with their piece; the probe
// gives the moves as the board makes them, heaviest first, and a zero weight is never played.
TEST_F(Polyglot, MovesAreReadInTheFormatsCode) {
  const std::string fen = "r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const uint64_t key = key_of_fen(fen);
  use_book({{key, "b7a8n", 1}, {key, "e1a1", 3}, {key, "e1h1", 5}, {key, "b7b8q", 2}, {key, "a1a2", 0}});
  testing_support::setup(fen);
  EXPECT_EQ(listed(), "e1g1 5 e1c1 3 b7b8q 2 b7a8n 1 a1a2 0");
  book::polyglot_choice = book::CHOICE_BEST;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(probe(), "e1g1");
  book::polyglot_choice = book::CHOICE_WEIGHTED;
  std::map<std::string, int> seen;
  for (int i = 0; i < 400; ++i) {
    std::srand(unsigned(i * 7919 + 1));
    ++seen[probe()];
  }
  EXPECT_EQ(seen.count("a1a2"), 0u);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_GT(seen["e1g1"], seen["b7a8n"]);
  // Black's castling from its own side.
  const std::string black = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const uint64_t black_key = key_of_fen(black);
  use_book({{black_key, "e8h8", 2}, {black_key, "e8a8", 1}});
  testing_support::setup(black);
  EXPECT_EQ(listed(), "e8g8 2 e8c8 1");
}

// A file that looks like a Polyglot book but is not a sound one is refused when it is opened
// and the damage named; a move that is not legal where its key stands is found by the probe,
// which then gives no move there, says so once, and goes on with the other positions.
TEST_F(Polyglot, ADamagedBookIsRefusedOrGivesNoMoveWhereItIsDamaged) {
  const uint64_t start = key_after({});
  const uint64_t after_e4 = key_after({"e4"});
  const std::string good = polyglot_bytes({{start, "e2e4", 3}, {start, "d2d4", 1}, {start, "c2c4", 1},
                                           {start, "g1f3", 1}, {after_e4, "e7e5", 2}, {after_e4, "c7c5", 1}});
  std::string unsorted = good.substr(64, 16) + good.substr(0, 64) + good.substr(80);
  std::string no_move = good;
  no_move[8] = char(0x70 | (no_move[8] & 0x0f));  // promotion code 7
  const struct {
    const char* what;
    std::string bytes;
    const char* damage;
  } files[] = {
      {"cut short", good.substr(0, good.size() - 5), "cut short: its size is not a whole number of 16-byte entries"},
      {"unsorted", unsorted, "keys out of order"},
      {"no move", no_move, "an entry codes no move"},
  };
  int number = 0;
  for (const auto& f : files) {
    const std::string name = "bad-" + std::to_string(++number) + ".bin";
    write_file(name, f.bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(book::open_book(name.c_str(), &book::book_file), 0) << f.what;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(book::book_file, nullptr) << f.what;
    EXPECT_EQ(err, "book: " + name + " is a damaged Polyglot book (" + f.damage + "); it is not used.\n") << f.what;
  }

  use_book({{start, "e2e5", 3}, {start, "d2d4", 1}, {after_e4, "e7e5", 2}});
  search::new_position(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(probe(), "");
  EXPECT_EQ(probe(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "book: test.bin is damaged (a move not legal in its position); it gives no moves.\n");
  testing_support::play("e4");
  EXPECT_EQ(probe(), "e7e5");
}

// Front ends send "-" for the en passant square when no capture is possible, or always: the
// position then has another key than the one the book stores for it after the double step.
// The own format's key holds the square after every double step; a Polyglot key only when a
// pawn may take, and then a capture the set-up gave up is left out of the moves found.
TEST_F(Polyglot, APositionSetUpWithoutItsEnPassantSquareFindsItsBookMoves) {
  auto own_rec = [](const Line& line, const std::string& move, int count) {
    const KeyPair key = key_of(line, move);
    return book::book_record{{key.first, key.second}, 0, count};
  };
  write_book("own.bin", {own_rec({"e4"}, "e5", 10), own_rec({"e4"}, "c5", 5),
                         own_rec({"e3", "Nf6", "e4"}, "Nc6", 4)});
  ASSERT_EQ(book::open_book("own.bin", &book::book_file), 1);
  ASSERT_EQ(book::book_format, book::BookFormat::OWN);
  const struct {
    const char* fen;
    const char* moves;
  } own_cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e5 10 c7c5 5"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e7e5 10 c7c5 5"},
      // The other way round: reached by single steps, set up with the square of a double step.
      {"rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2", "b8c6 4"},
      {"rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", "b8c6 4"},
  };
  for (const auto& c : own_cases) {
    testing_support::setup(c.fen);
    EXPECT_EQ(listed(), c.moves) << c.fen;
  }

  const uint64_t key = key_after({"e4", "Nf6", "e5", "d5"});
  use_book({{key, "e5d6", 5}, {key, "e5f6", 3}});
  const std::string reached = "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq ";
  testing_support::setup(reached + "d6 0 3");
  EXPECT_EQ(listed(), "e5d6 5 e5f6 3");
  ::testing::internal::CaptureStderr();
  testing_support::setup(reached + "- 0 3");
  EXPECT_EQ(listed(), "e5f6 3");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(Polyglot, TheStatusListsTheMovesWithWeightsAndShares) {
  const uint64_t start = key_after({});
  use_book({{start, "e2e4", 2}, {start, "d2d4", 1}});
  search::new_position(nullptr);
  const std::string out = testing_support::capture_stdout([] { book::book_status(); });
  EXPECT_EQ(out,
            "\tUsing: test.bin, a Polyglot book of 2 entries\n"
            "\te2e4  weight     2  67%\n"
            "\td2d4  weight     1  33%\n\n");
}

}  // namespace
