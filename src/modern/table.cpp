// The Modern transposition table: buckets of four entries in one cache line, three kept by
// depth (an entry of an older search gives way first) and one that always takes the newest.
#include <cstring>

#include "modern/searchnode.h"

namespace modern {

namespace {

constexpr uint8_t BOUND_BITS = 3;
constexpr uint8_t GENERATION_STEP = 4;  // the generation lives above the bound bits
constexpr int ALWAYS_SLOT = BUCKET_ENTRIES - 1;
// How much depth an entry of an older search is worth less per generation it lags.
constexpr int AGE_WEIGHT = 4;
constexpr int FULLNESS_SAMPLE = 250;  // buckets looked at for the fullness figure

TableBucket& bucket_of(const Table& t, Key key) {
  // The low word picks the bucket with a multiply, so that any bucket count is used evenly.
  return t.buckets[(uint64_t(board::key_word0(key)) * t.count) >> 32];
}

// Mates are stored relative to the node, so that they mean the same wherever the position recurs.
int score_to_table(int score, int ply) {
  if (score > MATE_BOUND) return score + ply;
  if (score < -MATE_BOUND) return score - ply;
  return score;
}
int score_from_table(int score, int ply) {
  if (score > MATE_BOUND) return score - ply;
  if (score < -MATE_BOUND) return score + ply;
  return score;
}

// Generations an entry lags the current search, 0..63.
int age_of(const Table& t, const TableEntry& e) {
  return ((t.generation - (e.bound & ~BOUND_BITS)) & 0xff) / GENERATION_STEP;
}

}  // namespace

void table_attach(Table& t, void* room, size_t bytes) {
  t.generation = 0;
  // The room's start is rounded up to a cache line.
  const uintptr_t at = reinterpret_cast<uintptr_t>(room);
  const uintptr_t aligned = (at + alignof(TableBucket) - 1) & ~uintptr_t(alignof(TableBucket) - 1);
  const size_t lost = room ? size_t(aligned - at) : 0;
  const uint64_t count = room && bytes > lost ? (bytes - lost) / sizeof(TableBucket) : 0;
  // The bucket index is a 32-bit multiply: at most 2^32 buckets.
  t.count = count > (uint64_t(1) << 32) ? (uint64_t(1) << 32) : count;
  t.buckets = t.count ? reinterpret_cast<TableBucket*>(aligned) : nullptr;
  table_clear(t);
}

void table_prefetch(const Table& t, Key key) {
  if (t.buckets) __builtin_prefetch(&bucket_of(t, key));
}

void table_clear(Table& t) {
  if (t.buckets) std::memset(static_cast<void*>(t.buckets), 0, t.count * sizeof(TableBucket));
  t.generation = 0;
}

void table_new_search(Table& t) { t.generation = uint8_t(t.generation + GENERATION_STEP); }

bool table_probe(const Table& t, Key key, int ply, Probe& out) {
  out.hit = false;
  if (!t.buckets) return false;
  const uint32_t check = board::key_word1(key);
  TableBucket& b = bucket_of(t, key);
  for (TableEntry& e : b.entry) {
    if (e.check != check || (e.bound & BOUND_BITS) == BOUND_NONE) continue;
    // Found: the entry belongs to this search again, so that replacement keeps it.
    if ((e.bound & ~BOUND_BITS) != t.generation) e.bound = uint8_t(t.generation | (e.bound & BOUND_BITS));
    out.hit = true;
    out.move = move_entry{};
    out.move.move = e.move;
    out.move.promotion = e.promotion;
    out.score = score_from_table(e.score, ply);
    out.eval = e.eval;
    out.depth = e.depth;
    out.bound = e.bound & BOUND_BITS;
    return true;
  }
  return false;
}

void table_store(Table& t, Key key, int ply, const move_entry* move, int score, int eval, int depth, uint8_t bound) {
  if (!t.buckets) return;
  const uint32_t check = board::key_word1(key);
  TableBucket& b = bucket_of(t, key);
  TableEntry* slot = nullptr;
  for (TableEntry& e : b.entry)
    if (e.check == check && (e.bound & BOUND_BITS) != BOUND_NONE) {
      slot = &e;
      break;
    }
  if (slot) {
    // The same position: a shallower non-exact result does not replace a deeper one of this search.
    if (bound != BOUND_EXACT && depth + 2 < slot->depth && age_of(t, *slot) == 0) return;
  } else {
    // The depth-preferred slot of least worth, if the new result is worth more; else the always slot.
    int least = 1 << 30;
    for (int i = 0; i < ALWAYS_SLOT; ++i) {
      const TableEntry& e = b.entry[i];
      const int worth = (e.bound & BOUND_BITS) == BOUND_NONE ? -1000 : e.depth - AGE_WEIGHT * age_of(t, e);
      if (worth < least) {
        least = worth;
        slot = &b.entry[i];
      }
    }
    if (depth < least) slot = &b.entry[ALWAYS_SLOT];
  }
  // A result without a move keeps the move the position had.
  const bool same = slot->check == check;
  if (move && move->move) {
    slot->move = uint16_t(move->move);
    slot->promotion = move->promotion;
  } else if (!same) {
    slot->move = 0;
    slot->promotion = 0;
  }
  slot->check = check;
  slot->depth = uint8_t(depth < 0 ? 0 : depth > 255 ? 255 : depth);
  slot->score = int16_t(score_to_table(score, ply));
  slot->eval = int16_t(eval);
  slot->bound = uint8_t(t.generation | bound);
}

int table_fullness(const Table& t) {
  if (!t.buckets) return 0;
  const uint64_t n = t.count < FULLNESS_SAMPLE ? t.count : FULLNESS_SAMPLE;
  int used = 0;
  for (uint64_t i = 0; i < n; ++i)
    for (const TableEntry& e : t.buckets[i].entry)
      if ((e.bound & BOUND_BITS) != BOUND_NONE && age_of(t, e) == 0) ++used;
  return int(used * 1000 / (n * BUCKET_ENTRIES));
}

}  // namespace modern
