// Building the opening book from PGN games: replaying the games into move records, sorting
// them in runs, and merging the runs into counted records grouped in clusters behind the index.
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
#include "book/runsort.h"
#include "frame/frame.h"
#include "search/search.h"

namespace book {

namespace {

using board::move_entry;
using runs::fail_write;
using runs::make_run_dir;
using runs::merge_next;
using runs::remove_run_files;
using runs::same_key;
using runs::store;

// Everything that lives for one build: the sort's files, the games, what was counted.
struct Build : runs::Sorter {
  pgn::Reader reader;  // the games and what their reading counted
  int max_ply;
  char book_path[runs::PATH_SIZE];  // the new book until it replaces book.bin, empty when not made
  int discarded, unique, longest_cluster, small;
};

int32_t new_index[INDEX_ENTRIES];  // cluster offsets of the book being written

// ---------------------------------------------------------------- storing the games' moves

// The moves of each game up to the max ply, and the captures and promotions that follow it
// without a break, each stored as a record of the new book's key.
class RecordSink : public pgn::MoveSink {
 public:
  explicit RecordSink(Build& build) : b(build) {}
  bool before_move(const move_entry&, uint32_t, int) override { return true; }
  bool after_move(board::Key parent, const move_entry& m, uint32_t flags, int in_game) override {
    using namespace board;
    if (in_game == 1) extension = true;
    if (in_game <= b.max_ply || (extension && is_tactical(m))) {
      const Key child = ply_states[0].hash_key;
      store(b, book_record{{book_key0(key_word0(parent), key_word0(child)), key_word1(child)}, flags, 0});
      return !b.failed;
    }
    ++b.discarded;
    extension = false;
    return true;
  }
  void abandon() override { remove_run_files(b); }

 private:
  Build& b;
  bool extension = true;  // the game's moves have not yet left the book's plies
};

bool parse_games(Build& b) {
  RecordSink sink(b);
  pgn::read_games(b.reader, sink);
  return runs::finish_store(b);
}

// ---------------------------------------------------------------- merging into the book

// Writes 32-bit words at a place in the new book and comes back to its end.
bool write_at(FILE* out, long offset, const void* data, size_t bytes, long end) {
  return std::fseek(out, offset, SEEK_SET) == 0 && std::fwrite(data, 1, bytes, out) == bytes &&
         std::fseek(out, end, SEEK_SET) == 0;
}

// Merges the records of all runs into `out`, with play counts, ORed marks and clusters.
bool write_clusters(Build& b, runs::Merge& m, FILE* out) {
  book_record current;
  if (!merge_next(m, current)) return !m.failed;
  current.count = 1;
  const int32_t placeholder = 0;
  long end = INDEX_BYTES;
  long cluster_start = end;
  int members = 0;
  int merged = 1;
  new_index[index_value(current.key[0])] = int32_t(cluster_start);
  if (std::fseek(out, end, SEEK_SET) != 0 || std::fwrite(&placeholder, 4, 1, out) != 1) return false;
  end += 4;
  for (;;) {
    book_record next;
    const bool more = merge_next(m, next);
    if (m.failed) return false;
    if (more) {
      if (++merged % 10000 == 0) {
        std::printf(".");
        if (merged % 600000 == 0) std::printf("(%d)\n", merged);
        std::fflush(stdout);
      }
      if (same_key(next, current)) {
        ++current.count;
        current.flags |= next.flags;
        continue;
      }
    }
    if (std::fwrite(&current, sizeof current, 1, out) != 1) return false;
    end += long(sizeof current);
    ++b.unique;
    if (++members > b.longest_cluster) b.longest_cluster = members;
    if (current.count < book_min_played) ++b.small;
    if (!more || index_value(next.key[0]) != index_value(current.key[0])) {
      const int32_t n = members;
      if (!write_at(out, cluster_start, &n, 4, end)) return false;
      if (!more) return true;
      if (end > INT32_MAX - 4) {
        std::printf("book_up: the book would be too large.\n");
        return false;
      }
      cluster_start = end;
      new_index[index_value(next.key[0])] = int32_t(cluster_start);
      if (std::fwrite(&placeholder, 4, 1, out) != 1) return false;
      end += 4;
      members = 0;
    }
    current = next;
    current.count = 1;
  }
}

// The new book file next to book.bin, readable like any file the user makes.
FILE* create_new_book(Build& b) {
  std::snprintf(b.book_path, sizeof b.book_path, "book.bin.XXXXXX");
  return runs::create_new_file(b.book_path);
}

bool merge_runs(Build& b) {
  std::printf("<done>\n");
  std::printf("merging sorted files (%d) (10K/dot)\n", b.runs);
  std::fill(new_index, new_index + INDEX_ENTRIES, -1);
  runs::Merge m{};
  bool ok = runs::open_merge(b, m);
  FILE* out = ok ? create_new_book(b) : nullptr;
  if (out) {
    ok = write_clusters(b, m, out);
    ok = ok && std::fseek(out, 0, SEEK_SET) == 0 &&
         std::fwrite(new_index, sizeof new_index, 1, out) == 1 && std::fflush(out) == 0 &&
         fsync(fileno(out)) == 0;
    if (!ok && !m.failed) fail_write(b, b.book_path);
    if (std::fclose(out) != 0 && ok) {
      fail_write(b, b.book_path);
      ok = false;
    }
  } else {
    ok = false;
  }
  runs::close_merge(m);
  return ok;
}

void print_statistics(const Build& b, double seconds) {
  std::printf("\n\nparsed %d moves.\n", b.reader.parsed);
  std::printf("found %d errors during parsing.\n", b.reader.errors);
  std::printf("discarded %d moves (maxply=%d).\n", b.discarded, b.max_ply);
  std::printf("book contains %d unique positions.\n", b.unique);
  std::printf("deepest book line was %d plies.\n", b.reader.deepest);
  std::printf("longest cluster of moves was %d.\n", b.longest_cluster);
  std::printf("%d positions were played less than %d times.\n", b.small, book_min_played);
  std::printf("time used:  %10.3f s\n", seconds);
}

bool found_moves(const Build& b) { return pgn::found_moves(b.reader, b.stored, b.max_ply); }

// Puts the new book in the place of book.bin and makes it the open book.
bool install_book(Build& b) {
  if (std::rename(b.book_path, "book.bin") != 0) {
    frame::err_printf_sys("book_up: cannot rename %s to book.bin", b.book_path);
    return false;
  }
  b.book_path[0] = '\0';
  return open_book("book.bin", &book_file) == 1;
}

}  // namespace

int create_book(FILE* games, bool interactive, int max_ply, bool force) {
  const auto start = std::chrono::steady_clock::now();
  Build b{};
  b.reader.games = games;
  b.reader.interactive = interactive;
  b.max_ply = max_ply;
  bool ok = make_run_dir(b) && parse_games(b) && found_moves(b);
  if (ok) ok = runs::sort_runs(b, b.reader.parsed) && merge_runs(b);
  remove_run_files(b);
  if (ok) {
    const std::chrono::duration<double> used = std::chrono::steady_clock::now() - start;
    print_statistics(b, used.count());
    ok = pgn::sound_games(b.reader, force) && install_book(b);
  }
  if (b.book_path[0]) std::remove(b.book_path);
  if (!ok) std::printf("book.bin was not changed.\n");
  std::fflush(stdout);
  return ok ? 1 : 0;
}

}  // namespace book
