// The layout of Modern's weight table: every term's place in one array of middlegame and
// endgame values, and the names the trace and the tuner give the blocks.
#pragma once

#include <cstdint>

namespace modern {

// A term's value in the middlegame and in the endgame, in centipawns.
struct Weight {
  int16_t mg;  // with all the pieces on the board
  int16_t eg;  // with none but kings and pawns
};

// Piece kinds in the weight table's own order, pawn first.
constexpr int KIND_PAWN = 0, KIND_KNIGHT = 1, KIND_BISHOP = 2, KIND_ROOK = 3, KIND_QUEEN = 4,
              KIND_KING = 5;
constexpr int KINDS = 6;

// Sizes of the blocks that hold a value per count or per rank.
constexpr int KNIGHT_MOBILITY = 9, BISHOP_MOBILITY = 14, ROOK_MOBILITY = 15, QUEEN_MOBILITY = 28;
constexpr int MAX_KING_ATTACKERS = 7;  // attacker counts above it count as it

// The first entry of each block; a block's size is the distance to the next one.
enum WeightIndex : int {
  W_MATERIAL = 0,                                    // pawn, knight, bishop, rook, queen
  W_PST = W_MATERIAL + 5,                            // by kind and square (file + 8 * rank, White's view)
  W_BISHOP_PAIR = W_PST + KINDS * 64,                // both bishops
  W_MOB_KNIGHT = W_BISHOP_PAIR + 1,                  // by the number of safe squares a knight reaches
  W_MOB_BISHOP = W_MOB_KNIGHT + KNIGHT_MOBILITY,     // the same for a bishop
  W_MOB_ROOK = W_MOB_BISHOP + BISHOP_MOBILITY,       // for a rook
  W_MOB_QUEEN = W_MOB_ROOK + ROOK_MOBILITY,          // for a queen
  W_KING_ATTACKERS = W_MOB_QUEEN + QUEEN_MOBILITY,   // by the number of men attacking the zone (1..7)
  W_KING_ZONE_HITS = W_KING_ATTACKERS + MAX_KING_ATTACKERS,  // per zone square hit, by the hitter's kind (N..Q)
  W_SAFE_CHECK = W_KING_ZONE_HITS + 4,               // per square a kind (N..Q) could give a safe check from
  W_KING_SHIELD = W_SAFE_CHECK + 4,                  // by the relative rank of the nearest own pawn of a file
                                                     // in front of the king (0: none)
  W_KING_STORM = W_KING_SHIELD + 8,                  // by the relative rank (from the king's side) of the
                                                     // nearest enemy pawn of such a file (0: none)
  W_KING_OPEN_FILE = W_KING_STORM + 8,               // a file at the king without pawns
  W_KING_HALF_OPEN_FILE = W_KING_OPEN_FILE + 1,      // a file at the king with enemy pawns only
  W_DOUBLED = W_KING_HALF_OPEN_FILE + 1,             // a pawn with an own pawn in front on its file
  W_ISOLATED = W_DOUBLED + 1,                        // a pawn with no own pawns on the next files
  W_BACKWARD = W_ISOLATED + 1,                       // a pawn left behind, its stop square held by enemy pawns
  W_CONNECTED = W_BACKWARD + 1,                      // by relative rank: defended by or beside an own pawn
  W_PASSED = W_CONNECTED + 8,                        // by relative rank: no enemy pawn can stop it
  W_PASSED_FREE = W_PASSED + 8,                      // by relative rank: its path empty and the stop square safe
  W_PASSED_OWN_KING = W_PASSED_FREE + 8,             // by relative rank, per step of the own king from the stop square
  W_PASSED_ENEMY_KING = W_PASSED_OWN_KING + 8,       // the same for the enemy king
  W_UNSTOPPABLE = W_PASSED_ENEMY_KING + 8,           // a passed pawn outside the enemy king's square, no enemy pieces
  W_ROOK_OPEN = W_UNSTOPPABLE + 1,                   // a rook on a file without pawns
  W_ROOK_HALF_OPEN = W_ROOK_OPEN + 1,                // a rook on a file with enemy pawns only
  W_ROOK_SEVENTH = W_ROOK_HALF_OPEN + 1,             // a rook on the seventh with the enemy king or pawns on the eighth/seventh
  W_OUTPOST = W_ROOK_SEVENTH + 1,                    // knight, bishop on a square no enemy pawn can attack, pawn-defended
  W_THREAT_BY_PAWN = W_OUTPOST + 2,                  // a piece (N..Q) attacked by an enemy pawn
  W_THREAT_BY_MINOR = W_THREAT_BY_PAWN + 4,          // a man (P..Q) attacked by an enemy knight or bishop
  W_THREAT_BY_ROOK = W_THREAT_BY_MINOR + 5,          // a man (P..Q) attacked by an enemy rook
  W_HANGING = W_THREAT_BY_ROOK + 5,                  // a piece attacked and not defended
  W_TEMPO = W_HANGING + 1,                           // for the side to move
  W_COUNT = W_TEMPO + 1
};

// A named run of the table, for the trace and the tuner's output.
struct WeightBlock {
  const char* name;  // the name written in the table's source and in the trace
  int first;         // its first entry
  int size;          // its number of entries
};
constexpr WeightBlock weight_blocks[] = {
    {"material", W_MATERIAL, 5},
    {"pawn squares", W_PST + KIND_PAWN * 64, 64},
    {"knight squares", W_PST + KIND_KNIGHT * 64, 64},
    {"bishop squares", W_PST + KIND_BISHOP * 64, 64},
    {"rook squares", W_PST + KIND_ROOK * 64, 64},
    {"queen squares", W_PST + KIND_QUEEN * 64, 64},
    {"king squares", W_PST + KIND_KING * 64, 64},
    {"bishop pair", W_BISHOP_PAIR, 1},
    {"knight mobility", W_MOB_KNIGHT, KNIGHT_MOBILITY},
    {"bishop mobility", W_MOB_BISHOP, BISHOP_MOBILITY},
    {"rook mobility", W_MOB_ROOK, ROOK_MOBILITY},
    {"queen mobility", W_MOB_QUEEN, QUEEN_MOBILITY},
    {"king attackers", W_KING_ATTACKERS, MAX_KING_ATTACKERS},
    {"king zone hits", W_KING_ZONE_HITS, 4},
    {"safe checks", W_SAFE_CHECK, 4},
    {"king shield", W_KING_SHIELD, 8},
    {"king storm", W_KING_STORM, 8},
    {"king open file", W_KING_OPEN_FILE, 1},
    {"king half-open file", W_KING_HALF_OPEN_FILE, 1},
    {"doubled pawn", W_DOUBLED, 1},
    {"isolated pawn", W_ISOLATED, 1},
    {"backward pawn", W_BACKWARD, 1},
    {"connected pawn", W_CONNECTED, 8},
    {"passed pawn", W_PASSED, 8},
    {"free passed pawn", W_PASSED_FREE, 8},
    {"passed pawn own king", W_PASSED_OWN_KING, 8},
    {"passed pawn enemy king", W_PASSED_ENEMY_KING, 8},
    {"unstoppable pawn", W_UNSTOPPABLE, 1},
    {"rook open file", W_ROOK_OPEN, 1},
    {"rook half-open file", W_ROOK_HALF_OPEN, 1},
    {"rook seventh", W_ROOK_SEVENTH, 1},
    {"outpost", W_OUTPOST, 2},
    {"threat by pawn", W_THREAT_BY_PAWN, 4},
    {"threat by minor", W_THREAT_BY_MINOR, 5},
    {"threat by rook", W_THREAT_BY_ROOK, 5},
    {"hanging", W_HANGING, 1},
    {"tempo", W_TEMPO, 1},
};
constexpr int WEIGHT_BLOCKS = int(sizeof weight_blocks / sizeof weight_blocks[0]);

// Every entry belongs to exactly one block, in order.
constexpr bool blocks_cover_table() {
  int next = 0;
  for (const WeightBlock& b : weight_blocks) {
    if (b.first != next) return false;
    next += b.size;
  }
  return next == W_COUNT;
}
static_assert(blocks_cover_table(), "the named blocks tile the weight table");

// The weights the evaluation reads: the compiled table, replaceable by the tuner's trials.
extern Weight weights[W_COUNT];

}  // namespace modern
