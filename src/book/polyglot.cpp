// Reading a Polyglot book: the checks made when it is opened, and the lookup of the root
// position's moves by binary search over its sorted entries.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "search/search.h"

namespace book::polyglot {

namespace {

constexpr int CHECK_CHUNK = 4096;   // entries read at a time by the opening check
constexpr int FIRST_ENTRIES = 64;   // entries that tell a Polyglot book from other files
constexpr int MAX_PROMOTION = 4;    // queen, the highest promotion code
// The share of the first entries that must read as moves for a file to be taken for a
// Polyglot book: three in four.
constexpr long PLAUSIBLE_NUMERATOR = 3;
constexpr long PLAUSIBLE_DENOMINATOR = 4;

unsigned char chunk[CHECK_CHUNK * ENTRY_BYTES];  // a stretch of the file being checked
Found found[board::MAX_MOVES_PER_POSITION];      // the book moves of the probed position

bool read_entry_at(FILE* file, long index, Entry& out) {
  unsigned char bytes[ENTRY_BYTES];
  if (std::fseek(file, index * ENTRY_BYTES, SEEK_SET) != 0 || std::fread(bytes, 1, ENTRY_BYTES, file) != ENTRY_BYTES)
    return false;
  out = read_entry(bytes);
  return true;
}

bool codes_a_move(const Entry& e) { return ((e.move >> 12) & 7) <= MAX_PROMOTION; }

// The index of the first entry whose key is not below `key`; `count` when there is none.
long lower_bound(FILE* file, long count, uint64_t key, bool& failed) {
  long low = 0, high = count;
  while (low < high) {
    const long middle = low + (high - low) / 2;
    Entry e;
    if (!read_entry_at(file, middle, e)) {
      failed = true;
      return count;
    }
    if (e.key < key) low = middle + 1;
    else high = middle;
  }
  return low;
}

// Adds the legal moves the entries of `key` name to `out`; false when one of them names none.
bool collect(FILE* file, long count, uint64_t key, int end, Found* out, int max, int& n, bool& failed) {
  using namespace board;
  bool all_legal = true;
  for (long i = lower_bound(file, count, key, failed); !failed && i < count && n < max; ++i) {
    Entry e;
    if (!read_entry_at(file, i, e)) {
      failed = true;
      break;
    }
    if (e.key != key) break;
    if (e.move == 0) continue;  // a1a1: no move, by the format's own convention
    bool legal = false;
    for (int k = 0; k < end && !legal; ++k) {
      if (move_code(move_stack[k]) != e.move) continue;
      if (make_move(move_stack[k], 0)) {
        legal = true;
        // The same move twice: the first entry speaks for it.
        bool known = false;
        for (int j = 0; j < n; ++j) known = known || same_move(out[j].move, move_stack[k]);
        if (!known) out[n++] = {move_stack[k], e.weight};
      }
      Undo_move(move_stack[k], 0);
    }
    if (!legal) all_legal = false;
  }
  return all_legal;
}

}  // namespace

const char* damage(FILE* file, long size) {
  if (size == 0) return "empty";
  if (size % ENTRY_BYTES) return "cut short: its size is not a whole number of 16-byte entries";
  if (std::fseek(file, 0, SEEK_SET) != 0) return "unreadable";
  const long count = size / ENTRY_BYTES;
  uint64_t previous = 0;
  for (long done = 0; done < count;) {
    const long want = std::min<long>(CHECK_CHUNK, count - done);
    if (std::fread(chunk, ENTRY_BYTES, size_t(want), file) != size_t(want)) return "unreadable";
    for (long i = 0; i < want; ++i) {
      const Entry e = read_entry(chunk + i * ENTRY_BYTES);
      if (e.key < previous) return "keys out of order";
      if (!codes_a_move(e)) return "an entry codes no move";
      previous = e.key;
    }
    done += want;
  }
  return nullptr;
}

bool looks_like_one(FILE* file, long size) {
  const long whole = std::min<long>(size / ENTRY_BYTES, FIRST_ENTRIES);
  if (whole == 0 || std::fseek(file, 0, SEEK_SET) != 0 ||
      std::fread(chunk, ENTRY_BYTES, size_t(whole), file) != size_t(whole))
    return false;
  // Most codes of other files have promotion bits or promote from the wrong rank: a Polyglot
  // book's moves are nearly all plain, and its promotions step from the seventh rank to the last.
  long plausible = 0;
  for (long i = 0; i < whole; ++i) {
    const Entry e = read_entry(chunk + i * ENTRY_BYTES);
    const int promotion = (e.move >> 12) & 7;
    const int from_rank = (e.move >> 9) & 7, to_rank = (e.move >> 3) & 7;
    const bool promotes = (from_rank == 6 && to_rank == 7) || (from_rank == 1 && to_rank == 0);
    const bool moves = (e.move & 0xfff) == 0 || (e.move & 63) != ((e.move >> 6) & 63);
    if ((e.move >> 15) == 0 && moves && (promotion == 0 || (promotion <= MAX_PROMOTION && promotes))) ++plausible;
  }
  return plausible * PLAUSIBLE_DENOMINATOR >= whole * PLAUSIBLE_NUMERATOR;
}

int find_moves(int end, Found* out, int max, int64_t& total) {
  total = 0;
  if (!book_file) return 0;
  FILE* file = book_file;
  const long count = long(book_size) / ENTRY_BYTES;
  bool failed = false;
  int n = 0;
  const bool legal = collect(file, count, board_key(capture_ep_file()), end, out, max, n, failed);
  if (!legal) {
    report_damage("a move not legal in its position");
    return 0;
  }
  // Set up without its en passant square, the position may stand in the book as reached by the
  // double step; a move found there that is not legal here is the capture the set-up gave up.
  if (n == 0 && !board::ply_states[0].ep_sq) {
    const unsigned files = possible_ep_files(true);
    for (int ep_file = 0; ep_file < 8 && n == 0 && !failed; ++ep_file)
      if (files & (1u << ep_file)) collect(file, count, board_key(ep_file), end, out, max, n, failed);
  }
  if (failed) {
    report_damage("unreadable");
    return 0;
  }
  std::stable_sort(out, out + n, [](const Found& a, const Found& b) { return a.weight > b.weight; });
  for (int i = 0; i < n; ++i) total += out[i].weight;
  return n;
}

int probe(int end, bool analysing, bool listings) {
  int64_t total = 0;
  const int n = find_moves(end, found, board::MAX_MOVES_PER_POSITION, total);
  if (n == 0) return 0;
  char move[8];
  if (analysing) {
    size_t len = size_t(std::snprintf(book_text, sizeof book_text, "\tweight %lld, %d different moves.\n",
                                      static_cast<long long>(total), n));
    for (int i = 0; i < n && len < sizeof book_text; ++i)
      len += size_t(std::snprintf(book_text + len, sizeof book_text - len, "\t%-5s %3d%%\n",
                                  board::move_text(found[i].move, move), move_share(found[i].weight, total)));
    return 1;
  }
  if (listings)
    for (int i = 0; i < n; ++i)
      std::printf("%3d%% %-5s {weight %lld}\n", move_share(found[i].weight, total),
                  board::move_text(found[i].move, move), static_cast<long long>(found[i].weight));
  // A weight of 0 keeps a move in the book that is never to be played.
  if (total <= 0) return 0;
  int chosen = 0;
  if (polyglot_choice == CHOICE_WEIGHTED) {
    int64_t left = int64_t(std::rand()) % total;
    for (int i = 0; i < n; ++i) {
      left -= found[i].weight;
      if (left < 0) {
        chosen = i;
        break;
      }
    }
  }
  std::memset(search::pv, 0, sizeof search::pv);
  search::pv_update(0, found[chosen].move);
  if (listings)
    std::printf("               book   0.0s    %3d%%   %s\n", move_share(found[chosen].weight, total),
                board::move_text(found[chosen].move, move));
  return 1;
}

void show_status() {
  std::printf("\tUsing: %s, a Polyglot book of %ld entries\n", book_name, long(book_size) / ENTRY_BYTES);
  const int end = board::gen_moves(board::turn, 0);
  int64_t total = 0;
  const int n = find_moves(end, found, board::MAX_MOVES_PER_POSITION, total);
  board::clear_moves(0, end);
  if (n == 0) std::printf("\tno book moves in this position\n");
  char move[8];
  for (int i = 0; i < n; ++i)
    std::printf("\t%-5s weight %5lld %3d%%\n", board::move_text(found[i].move, move),
                static_cast<long long>(found[i].weight), move_share(found[i].weight, total));
  std::printf("\n");
}

}  // namespace book::polyglot
