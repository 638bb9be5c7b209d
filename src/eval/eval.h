// Evaluation: material, lazy exit, piece placement, rooks, pawn structure with its hash
// table, endgames.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace eval {

using board::Key;

constexpr int PHASE_MIDDLEGAME = 2;
constexpr int PHASE_PAWN_ENDING = 3;
constexpr int PHASE_PAWNLESS_ENDING = 4;

constexpr int KNIGHT_VALUE = 300;
constexpr int BISHOP_VALUE = 320;
constexpr int ROOK_VALUE = 500;
constexpr int QUEEN_VALUE = 1000;
constexpr int PAWN_VALUE = 100;

extern int game_phase;   // fixed at the search root from its material
extern int lazy_margin;  // largest positional correction seen since the last set-up
constexpr int INITIAL_LAZY_MARGIN = 100;  // lazy_margin of a new position
extern bool trace;       // print the evaluation trace lines (the eval test mode)

// Score of the position for the side to move; may answer early by the lazy test.
int evaluate(int alpha, int beta);

// Counters of the evaluation, cleared with the search statistics. 64 bits: an analysis of some
// minutes passes 2^31 evaluations.
struct EvalStats {
  int64_t eval_count;       // evaluate calls; the search polls its clock and input by this count
  int64_t full_eval_count;  // evaluations that went on past the lazy exit
  unsigned pawn_hits;       // pawn-structure scores found in the pawn table
  unsigned pawn_misses;     // pawn-structure scores worked out and stored
};
extern EvalStats eval_stats;  // the counters since the search statistics were last cleared
void clear_eval_stats();

// Piece material of a signature, pawns excluded.
int material_value(uint32_t signature);

// Piece material of every signature with at most 3 knights, 3 bishops, 3 rooks and 1 queen,
// indexed by knights | bishops << 2 | rooks << 4 | queens << 6.
struct MaterialTable {
  int32_t value[128];
};
constexpr MaterialTable build_material_table() {
  MaterialTable t{};
  for (int i = 0; i < 128; ++i)
    t.value[i] = KNIGHT_VALUE * (i & 3) + BISHOP_VALUE * ((i >> 2) & 3) + ROOK_VALUE * ((i >> 4) & 3) +
                 QUEEN_VALUE * ((i >> 6) & 1);
  return t;
}
inline constexpr MaterialTable material_table_data = build_material_table();
inline constexpr const int32_t (&material_table)[128] = material_table_data.value;

// Index into material_table for small signatures, else -1.
inline int material_index(uint32_t signature) {
  if (signature & 0xeccc) return -1;
  return int((signature & 0x3) | ((signature >> 2) & 0xc) | ((signature >> 4) & 0x30) |
             ((signature >> 6) & 0x40));
}
// Piece material through an index already computed for the signature.
inline int piece_material(uint32_t signature, int index) {
  return index >= 0 ? material_table[index] : material_value(signature);
}
inline int pawn_material(uint32_t signature) { return int(signature >> 16); }

// material_index of the white and the black signature, set by every evaluate call.
extern int material_index_cache[2];  // material_index of both signatures of the evaluated position

using board::square_table;
using board::SquareTable;

// Pawn score in White's view, with the per-side pawn-file masks and the packed
// weak/passed masks (word 3 of the pawn hash entry).
int evaluate_pawns(uint8_t* white_files, uint8_t* black_files, uint32_t* masks);

// ---------------------------------------------------------------- pawn hash table

struct pawn_entry {
  uint32_t key[2];       // the pawn key: word 0, word 1
  uint32_t word2;        // pawn score + 2048 in bits 0..11, white files in bits 16..23, black in 24..31
  uint32_t word3;        // weak files: white bits 0..7, black 8..15; passed files: white 16..23, black 24..31
  uint32_t unused[2];    // never read: they keep the entry, and the table, the size the log reports
};
static_assert(sizeof(pawn_entry) == 24, "a pawn-table entry is 24 bytes");

constexpr int MIN_PAWN_ENTRIES = 512;    // the smallest pawn table: a failed allocation or "memory" stops there
constexpr int START_PAWN_ENTRIES = 8192; // the pawn table the engine starts with
extern pawn_entry* ptable;         // cached pawn-structure evaluations, from search::allocate_tables
extern uint32_t ptable_sizemask;   // entries - 1; 0 while no table exists

int clear_ptable();
// Puts `table` (2^n entries from malloc or calloc) in the place of the pawn table, whose old
// storage is freed, and clears it (search::allocate_tables).
void install_pawn_table(pawn_entry* table, uint32_t entries);
int ph_probe(Key key, uint32_t* word2, uint32_t* word3);
int ph_store(Key key, uint32_t word2, uint32_t word3);
int Endgame_mat(int alpha, int beta);
int evaluate_bn_mate(int white_pieces, int black_pieces);

}  // namespace eval
