// Building a Polyglot book from PGN games: every move of the games stored with the position's
// key, sorted by key and order of play, then counted into weighted entries by position.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>

#include "board/board.h"
#include "book/book.h"
#include "book/pgnread.h"
#include "book/polyglot.h"
#include "book/runsort.h"
#include "frame/frame.h"

namespace book::polyglot {

namespace {

using board::move_entry;

// A move's score for the side that made it: 2 for a won game, 1 for a drawn one or one
// without a result, 0 for a lost one; a move's weight is the sum of its scores.
constexpr int WIN_SCORE = 2;
constexpr int DRAW_SCORE = 1;
// A move that reaches this many games halves the counts and the weights of every move of its
// position, so that they stay within the weight's 16 bits.
constexpr int HALVING_GAMES = 16384;
constexpr int MAX_POSITION_MOVES = 256;  // distinct moves kept for one key; a position has fewer

// A stored move rides in the sort's record: the key in its two words, the order of play in
// the third (so a position's moves come back in the order they were played), the move code
// and the score in the fourth.
book_record record_of(uint64_t key, uint32_t order, uint16_t move, int score) {
  return {{uint32_t(key >> 32), uint32_t(key)}, order, int32_t(uint32_t(move) | (uint32_t(score) << 16))};
}
uint64_t key_of(const book_record& r) { return (uint64_t(r.key[0]) << 32) | r.key[1]; }
uint16_t move_of(const book_record& r) { return uint16_t(uint32_t(r.count) & 0xffff); }
int score_of(const book_record& r) { return int(uint32_t(r.count) >> 16); }

// Everything that lives for one build.
struct Build : runs::Sorter {
  pgn::Reader reader;  // the games and what their reading counted
  PolyglotOptions options;
  const char* out_name;
  char out_path[runs::PATH_SIZE];  // the new book until it replaces out_name, empty when not made
  int beyond_ply;    // moves past the max ply
  int other_side;    // moves of the side left out
  long entries;      // entries written
  long positions;    // positions with an entry
};

class EntrySink : public pgn::MoveSink {
 public:
  explicit EntrySink(Build& build) : b(build) {}
  bool before_move(const move_entry& m, uint32_t flags, int in_game) override {
    using namespace board;
    if (in_game > b.options.max_ply) {
      ++b.beyond_ply;
      return true;
    }
    if ((turn == WHITE && b.options.only_black) || (turn == BLACK && b.options.only_white)) {
      ++b.other_side;
      return true;
    }
    const uint32_t won = turn == WHITE ? WHITE_WON : BLACK_WON;
    const uint32_t lost = turn == WHITE ? BLACK_WON : WHITE_WON;
    const int score = (flags & won) ? WIN_SCORE : (flags & lost) ? 0 : DRAW_SCORE;
    runs::store(b, record_of(board_key(capture_ep_file()), uint32_t(b.stored), move_code(m), score));
    return !b.failed && b.stored < INT_MAX;
  }
  bool after_move(board::Key, const move_entry&, uint32_t, int) override { return true; }
  void abandon() override { runs::remove_run_files(b); }

 private:
  Build& b;
};

// The moves of one position as they are counted.
struct Counted {
  uint16_t move;
  int games;   // how often it was played, halved with the weights
  int weight;  // the sum of its scores, halved when a move of the position reaches HALVING_GAMES
};
Counted counted[MAX_POSITION_MOVES];

bool write_position(Build& b, FILE* out, uint64_t key, int n) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const Counted& c = counted[i];
    if (c.games < b.options.min_games || c.weight <= 0) continue;
    counted[kept++] = c;
  }
  if (b.options.uniform)
    for (int i = 0; i < kept; ++i) counted[i].weight = 1;
  // The heaviest first; moves of equal weight in the order they were first played.
  std::stable_sort(counted, counted + kept, [](const Counted& x, const Counted& y) { return x.weight > y.weight; });
  for (int i = 0; i < kept; ++i) {
    unsigned char bytes[ENTRY_BYTES];
    write_entry({key, counted[i].move, uint16_t(counted[i].weight), 0}, bytes);
    if (std::fwrite(bytes, 1, ENTRY_BYTES, out) != size_t(ENTRY_BYTES)) return false;
  }
  b.entries += kept;
  if (kept) ++b.positions;
  return true;
}

// Counts the sorted records position by position into the new book.
bool write_entries(Build& b, runs::Merge& m, FILE* out) {
  book_record r;
  bool more = runs::merge_next(m, r);
  while (more) {
    const uint64_t key = key_of(r);
    int n = 0;
    for (; more && key_of(r) == key; more = runs::merge_next(m, r)) {
      int i = 0;
      while (i < n && counted[i].move != move_of(r)) ++i;
      if (i == n) {
        if (n == MAX_POSITION_MOVES) continue;
        counted[n++] = {move_of(r), 0, 0};
      }
      ++counted[i].games;
      counted[i].weight += score_of(r);
      if (counted[i].games >= HALVING_GAMES)
        for (int k = 0; k < n; ++k) {
          counted[k].games = (counted[k].games + 1) / 2;
          counted[k].weight = (counted[k].weight + 1) / 2;
        }
    }
    if (m.failed || !write_position(b, out, key, n)) return false;
  }
  return !m.failed;
}

// The new book beside the one it replaces, so that the rename cannot cross file systems.
FILE* create_new_book(Build& b) {
  if (std::snprintf(b.out_path, sizeof b.out_path, "%s.XXXXXX", b.out_name) >= int(sizeof b.out_path)) {
    std::printf("book file name %s is too long.\n", b.out_name);
    b.out_path[0] = '\0';
    return nullptr;
  }
  return runs::create_new_file(b.out_path);
}

bool merge_into_book(Build& b) {
  std::printf("<done>\n");
  std::printf("counting sorted files (%d)\n", b.runs);
  runs::Merge m{};
  bool ok = runs::open_merge(b, m);
  FILE* out = ok ? create_new_book(b) : nullptr;
  if (out) {
    ok = write_entries(b, m, out) && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    if (!ok && !m.failed) runs::fail_write(b, b.out_path);
    if (std::fclose(out) != 0 && ok) {
      runs::fail_write(b, b.out_path);
      ok = false;
    }
  } else {
    ok = false;
  }
  runs::close_merge(m);
  return ok;
}

bool found_moves(const Build& b) { return pgn::found_moves(b.reader, b.stored, b.options.max_ply); }

void print_statistics(const Build& b, double seconds) {
  std::printf("\n\nparsed %d moves.\n", b.reader.parsed);
  std::printf("found %d errors during parsing.\n", b.reader.errors);
  std::printf("discarded %d moves (maxply=%d).\n", b.beyond_ply, b.options.max_ply);
  if (b.options.only_white || b.options.only_black)
    std::printf("left out %d moves of %s.\n", b.other_side, b.options.only_white ? "Black" : "White");
  std::printf("book contains %ld entries for %ld positions (min-game %d%s).\n", b.entries, b.positions,
              b.options.min_games, b.options.uniform ? ", uniform weights" : "");
  std::printf("deepest book line was %d plies.\n", b.reader.deepest);
  std::printf("time used:  %10.3f s\n", seconds);
}

}  // namespace

int build_book(FILE* games, const char* out_name, const PolyglotOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  Build b{};
  b.reader.games = games;
  b.options = options;
  b.out_name = out_name;
  bool ok = runs::make_run_dir(b);
  if (ok) {
    EntrySink sink(b);
    pgn::read_games(b.reader, sink);
    ok = runs::finish_store(b) && found_moves(b);
  }
  if (ok) ok = runs::sort_runs(b, b.reader.parsed) && merge_into_book(b);
  runs::remove_run_files(b);
  if (ok) {
    const std::chrono::duration<double> used = std::chrono::steady_clock::now() - start;
    print_statistics(b, used.count());
    if (b.entries == 0) {
      frame::err_printf("book_up: no move was played often enough (min-game %d) with a weight.", options.min_games);
      ok = false;
    }
  }
  if (ok && std::rename(b.out_path, out_name) != 0) {
    frame::err_printf_sys("book_up: cannot rename %s to %s", b.out_path, out_name);
    ok = false;
  }
  if (ok) b.out_path[0] = '\0';
  if (b.out_path[0]) std::remove(b.out_path);
  if (!ok) std::printf("%s was not changed.\n", out_name);
  std::fflush(stdout);
  return ok ? 1 : 0;
}

}  // namespace book::polyglot
