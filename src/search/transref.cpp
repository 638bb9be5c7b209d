// The transposition table: direct-mapped, one entry per slot, a store always replaces.
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"

namespace search {

tt_entry* ttable = nullptr;     // 2^n entries, allocated once at start-up
uint32_t sizemask = 0;          // entries - 1; 0 while no table exists

namespace {

// Sizes a table may be asked for: 2^10 to 2^23 entries.
constexpr int MIN_EXPONENT = 10;
constexpr int MAX_EXPONENT = 23;
constexpr int MIN_ENTRIES = 1 << MIN_EXPONENT;  // the smallest table a failed allocation may shrink to

// What "memory" gives the pawn table: 1/PAWN_SHARE of the memory, from eval::MIN_PAWN_ENTRIES
// to MAX_PAWN_ENTRIES entries.
constexpr size_t PAWN_SHARE = 16;
constexpr size_t MAX_PAWN_ENTRIES = 65536;

// The most entries, a power of two from `least` to `most`, that `bytes` hold; 0 when not `least`.
size_t entries_within(size_t bytes, size_t entry_size, size_t least, size_t most) {
  if (bytes / entry_size < least) return 0;
  size_t n = least;
  while (n * 2 <= most && n * 2 * entry_size <= bytes) n *= 2;
  return n;
}

inline bool is_mate_score(int score) { return score > MATE_THRESHOLD || score < -MATE_THRESHOLD; }

}  // namespace

int init_transref_table(int exponent) {
  if (exponent > MAX_EXPONENT || exponent < MIN_EXPONENT) {
    frame::log_printf("transref: init_transref_table - reverting to default size.\n");
    exponent = frame::DEFAULT_HASH_EXPONENT;
  }
  int entries = 1 << exponent;
  tt_entry* table;
  while (!(table = static_cast<tt_entry*>(std::malloc(size_t(entries) * sizeof(tt_entry))))) {
    frame::log_printf("transref: Shrinking requested ttable size of %d\n", entries);
    entries /= 2;
    if (entries < MIN_ENTRIES) {
      frame::err_printf("Error shrinking main hash table (%d).\n", entries);
      return -1;
    }
  }
  ttable = table;
  sizemask = uint32_t(entries - 1);
  const int ttsize = entries * int(sizeof(tt_entry));
  frame::log_printf("transref: ttsize %d bytes (0x%08x entries of size %d), sizemask %08x\n", ttsize,
                    entries, int(sizeof(tt_entry)), sizemask);
  return 0;
}

int resize_tables(int megabytes) {
  if (megabytes < 1) return 0;
  const size_t bytes = size_t(megabytes) << 20;
  const size_t pawn_entries =
      entries_within(bytes / PAWN_SHARE, sizeof(eval::pawn_entry), size_t(eval::MIN_PAWN_ENTRIES), MAX_PAWN_ENTRIES);
  const size_t tt_entries = entries_within(bytes - pawn_entries * sizeof(eval::pawn_entry), sizeof(tt_entry),
                                           size_t(1) << MIN_EXPONENT, size_t(1) << MAX_EXPONENT);
  if (pawn_entries == 0 || tt_entries == 0) return 0;
  auto* table = static_cast<tt_entry*>(std::calloc(tt_entries, sizeof(tt_entry)));
  auto* pawns = static_cast<eval::pawn_entry*>(std::calloc(pawn_entries, sizeof(eval::pawn_entry)));
  if (!table || !pawns) {
    std::free(table);
    std::free(pawns);
    frame::log_printf("transref: no room for tables of %d MB; the old ones stay.\n", megabytes);
    return 0;
  }
  std::free(ttable);
  ttable = table;
  sizemask = uint32_t(tt_entries - 1);
  int exponent = 0;
  while ((size_t(1) << exponent) < tt_entries) ++exponent;
  frame::settings.hash_exponent = exponent;
  frame::log_printf("transref: ttsize %zu bytes (0x%08zx entries of size %d), sizemask %08x, for %d MB\n",
                    tt_entries * sizeof(tt_entry), tt_entries, int(sizeof(tt_entry)), sizemask, megabytes);
  eval::install_pawn_table(pawns, uint32_t(pawn_entries));
  return 1;
}

int clear_ttable() {
  if (frame::flag(frame::FLAG_TRANSREF) && ttable)
    std::memset(ttable, 0, (size_t(sizemask) + 1) * sizeof(tt_entry));
  return 1;
}

int tt_probe(Key key, uint32_t* move, int* score, int* depth, uint32_t* bound) {
  if (!frame::flag(frame::FLAG_TRANSREF) || !ttable) {
    *depth = -1;
    *bound = EMPTY;
    return -1;
  }
  const tt_entry& e = ttable[board::key_word0(key) & sizemask];
  if (e.key[0] != board::key_word0(key) || e.key[1] != board::key_word1(key)) {
    *depth = -1;
    *bound = EMPTY;
    return 0;
  }
  *move = e.move;
  *depth = int(e.depth_bound & 0xffff);
  *bound = e.depth_bound & 0xffff0000u;
  int s = e.score;
  if (*bound == EXACT_VALUE) {
    if (s > MATE_THRESHOLD)
      s -= board::ply;
    else if (s < -MATE_THRESHOLD)
      s += board::ply;
  }
  *score = s;
  return 1;
}

void tt_store(Key key, uint32_t move, int score, int depth, uint32_t bound) {
  if (!ttable) return;
  if (bound == EXACT_VALUE && is_mate_score(score)) score += score > 0 ? board::ply : -board::ply;
  tt_entry& e = ttable[board::key_word0(key) & sizemask];
  e.key[0] = board::key_word0(key);
  e.key[1] = board::key_word1(key);
  e.move = move;
  e.score = score;
  e.depth_bound = (uint32_t(depth) & 0xffff) | bound;
}

}  // namespace search
