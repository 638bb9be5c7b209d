// The transposition table: direct-mapped, one entry per slot, a store always replaces.
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"

namespace search {

// Remembers search results by position key, so that a position reached again need not be searched
// afresh. The low bits of the key's first word pick a slot, and tt_probe accepts it only if both
// key words match what tt_store wrote there. Sizing goes from resize_tables, which splits a memory
// budget, to allocate_tables, which replaces this table and the pawn table together. The pointer
// and its mask change together, since probing, storing and clearing all rely on the pair.
tt_entry* ttable = nullptr;     // 2^n entries, allocated once at start-up
uint32_t sizemask = 0;          // entries - 1; 0 while no table exists

namespace {

// What "memory" and Hash give the pawn table: 1/PAWN_SHARE of the memory, from
// eval::MIN_PAWN_ENTRIES to MAX_PAWN_ENTRIES entries.
constexpr size_t PAWN_SHARE = 16;

// The most entries, a power of two from `least` to `most`, that `bytes` hold; 0 when not `least`.
size_t entries_within(size_t bytes, size_t entry_size, size_t least, size_t most) {
  if (bytes / entry_size < least) return 0;
  // Doubles while the next size still fits: 1000 bytes of 16-byte entries, from 4 up to 1024, go
  // 4, 8, 16, 32 and stop, as 64 would need 1024 bytes.
  size_t n = least;
  while (n * 2 <= most && n * 2 * entry_size <= bytes) n *= 2;
  return n;
}

inline bool is_mate_score(int score) { return score > MATE_THRESHOLD || score < -MATE_THRESHOLD; }

// `entries` empty records of `size` bytes; with `halve`, as many as can be had down to `least`
// (each refusal logged with the table's `name`); nullptr when none can.
void* table_storage(size_t& entries, size_t size, size_t least, bool halve, const char* name) {
  // The count is halved in the caller's variable, which therefore holds the size really obtained.
  for (;;) {
    if (void* table = std::calloc(entries, size)) return table;
    if (!halve) return nullptr;
    frame::log_printf("transref: Shrinking requested %s size of %zu\n", name, entries);
    entries /= 2;
    if (entries < least) return nullptr;
  }
}

}  // namespace

// Exponent 0 means no main table, only a pawn table. Both new blocks are obtained before the old
// table is freed, so a failure leaves the current tables in use, but old and new briefly need
// memory together.
bool allocate_tables(int exponent, size_t pawn_entries, bool halve) {
  if (exponent != 0 && (exponent > MAX_HASH_EXPONENT || exponent < MIN_HASH_EXPONENT)) {
    frame::log_printf("transref: init_transref_table - reverting to default size.\n");
    exponent = frame::DEFAULT_HASH_EXPONENT;
  }
  size_t tt_entries = exponent ? size_t(1) << exponent : 0;
  tt_entry* table = nullptr;
  if (tt_entries) {
    table = static_cast<tt_entry*>(
        table_storage(tt_entries, sizeof(tt_entry), size_t(1) << MIN_HASH_EXPONENT, halve, "ttable"));
    if (!table) {
      if (halve) frame::err_printf("Error shrinking main hash table (%zu).\n", tt_entries);
      return false;
    }
  }
  auto* pawns = static_cast<eval::pawn_entry*>(
      table_storage(pawn_entries, sizeof(eval::pawn_entry), eval::MIN_PAWN_ENTRIES, halve, "ptable"));
  if (!pawns) {
    if (halve) frame::err_printf("Error shrinking ptable (%zu).\n", pawn_entries);
    std::free(table);
    return false;
  }
  std::free(ttable);
  ttable = table;
  // A power of two less one makes a bit mask: 2^20 entries give 0xfffff.
  sizemask = tt_entries ? uint32_t(tt_entries - 1) : 0;
  if (table)
    frame::log_printf("transref: ttsize %zu bytes (0x%08zx entries of size %d), sizemask %08x\n",
                      tt_entries * sizeof(tt_entry), tt_entries, int(sizeof(tt_entry)), sizemask);
  eval::install_pawn_table(pawns, uint32_t(pawn_entries));
  return true;
}

bool resize_tables(int megabytes) {
  if (megabytes < 1) return false;
  const size_t bytes = size_t(megabytes) << 20;
  const size_t pawn_entries =
      entries_within(bytes / PAWN_SHARE, sizeof(eval::pawn_entry), size_t(eval::MIN_PAWN_ENTRIES), MAX_PAWN_ENTRIES);
  // The main table may use whatever the pawn table left, including what rounding down to a power
  // of two saved.
  const size_t tt_entries = entries_within(bytes - pawn_entries * sizeof(eval::pawn_entry), sizeof(tt_entry),
                                           size_t(1) << MIN_HASH_EXPONENT, size_t(1) << MAX_HASH_EXPONENT);
  if (pawn_entries == 0 || tt_entries == 0) return false;
  int exponent = 0;
  while ((size_t(1) << exponent) < tt_entries) ++exponent;
  if (!allocate_tables(exponent, pawn_entries, false)) {
    frame::log_printf("transref: no room for tables of %d MB; the old ones stay.\n", megabytes);
    return false;
  }
  // Set only on success; the "hash" command reads 0 here as having no table to toggle.
  frame::settings.hash_exponent = exponent;
  frame::log_printf("transref: the tables for %d MB\n", megabytes);
  return true;
}

void clear_tables() {
  // Widening before adding 1 keeps a full 32-bit mask from wrapping to zero.
  if (ttable) std::memset(ttable, 0, (size_t(sizemask) + 1) * sizeof(tt_entry));
  eval::clear_ptable();
}

int clear_ttable() {
  if (frame::flag(frame::FLAG_TRANSREF) && ttable)
    std::memset(ttable, 0, (size_t(sizemask) + 1) * sizeof(tt_entry));
  return 1;
}

// Returns -1 when the table is off or absent, 0 on a miss and 1 on a hit; move and score are
// written only on a hit.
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
  // Undoes the ply shift of tt_store: an exact winning mate score S stored at ply 3 is kept as S+3
  // and read at ply 5 as S-2. Other bounds come back as stored.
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
  // Depth takes the low 16 bits, so a bound may use only the high 16.
  e.depth_bound = (uint32_t(depth) & 0xffff) | bound;
}

}  // namespace search
