// The transposition table: direct-mapped, one entry per slot, a store always replaces.
#include <cstdlib>
#include <cstring>

#include "frame/frame.h"
#include "search/search.h"

namespace search {

tt_entry* ttable = nullptr;     // 2^n entries, allocated once at start-up
uint32_t sizemask = 0;          // entries - 1; 0 while no table exists

namespace {

// Sizes a table may be asked for: 2^10 to 2^23 entries.
constexpr int MIN_EXPONENT = 10;
constexpr int MAX_EXPONENT = 23;
constexpr int MIN_ENTRIES = 1024;  // the smallest table a failed allocation may shrink to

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
