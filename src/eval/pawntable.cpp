// The pawn hash table: pawn-structure evaluations by pawn key, direct-mapped, one entry per
// slot, a store always replaces.
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "frame/frame.h"

namespace eval {

pawn_entry* ptable = nullptr;
uint32_t ptable_sizemask = 0;

int clear_ptable() {
  if (ptable_sizemask == 0) return 0;
  std::memset(ptable, 0, (size_t(ptable_sizemask) + 1) * sizeof(pawn_entry));
  // A pawnless position has pawn key 0 and would match a cleared slot 0.
  ptable[0].key[1] = 0xffffffffu;
  return 1;
}

void install_pawn_table(pawn_entry* table, uint32_t entries) {
  std::free(ptable);
  ptable = table;
  ptable_sizemask = entries - 1;
  clear_ptable();
  frame::log_printf("Pawn table: %zu bytes (0x%08x entries of size %d), sizemask %08x\n",
                    size_t(entries) * sizeof(pawn_entry), entries, int(sizeof(pawn_entry)), ptable_sizemask);
}

int ph_probe(Key key, uint32_t* word2, uint32_t* word3) {
  const pawn_entry& e = ptable[board::key_word0(key) & ptable_sizemask];
  if (e.key[0] == board::key_word0(key) && e.key[1] == board::key_word1(key)) {
    *word2 = e.word2;
    *word3 = e.word3;
    return 1;
  }
  *word2 = 0;
  *word3 = 0;
  return 0;
}

int ph_store(Key key, uint32_t word2, uint32_t word3) {
  pawn_entry& e = ptable[board::key_word0(key) & ptable_sizemask];
  e.key[0] = board::key_word0(key);
  e.key[1] = board::key_word1(key);
  e.word2 = word2;
  e.word3 = word3;
  return 1;
}

}  // namespace eval
