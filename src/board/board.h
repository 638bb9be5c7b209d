// Board and moves: the 0x88 board, piece list, per-ply states, keys, set-up,
// move generation, making and taking back moves, exchange evaluation, notation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace board {

// ---------------------------------------------------------------- vocabulary

// A colour is the index of the side's first piece-list slot.
constexpr int WHITE = 0;
constexpr int BLACK = 32;

constexpr int KING = 1;
constexpr int QUEEN = 2;
constexpr int ROOK = 3;
constexpr int BISHOP = 4;
constexpr int KNIGHT = 5;
constexpr int PAWN = 6;

constexpr int WHITE_OO = 1;
constexpr int WHITE_OOO = 2;
constexpr int BLACK_OO = 4;
constexpr int BLACK_OOO = 8;

// Square numbers used by castling and its tests.
constexpr int SQ_A1 = 0x00, SQ_C1 = 0x02, SQ_D1 = 0x03, SQ_E1 = 0x04, SQ_F1 = 0x05, SQ_G1 = 0x06,
              SQ_H1 = 0x07;
constexpr int SQ_A8 = 0x70, SQ_C8 = 0x72, SQ_D8 = 0x73, SQ_E8 = 0x74, SQ_F8 = 0x75, SQ_G8 = 0x76,
              SQ_H8 = 0x77;

constexpr bool on_board(int square) { return (square & 0x88) == 0; }
inline int file_of(int square) { return square & 0xf; }
inline int rank_of(int square) { return square >> 4; }
inline int colour_index(int colour) { return colour >> 5; }
constexpr int other_colour(int colour) { return colour ^ BLACK; }

// A 64-bit key kept as one word: key word 0 in the low half, word 1 in the high half.
using Key = uint64_t;
inline uint32_t key_word0(Key k) { return uint32_t(k); }
inline uint32_t key_word1(Key k) { return uint32_t(k >> 32); }
inline Key make_key(uint32_t w0, uint32_t w1) { return Key(w0) | (Key(w1) << 32); }

// ---------------------------------------------------------------- piece list and board

// Piece entry: type in bits 16..31, square in bits 0..7; 0 is an empty slot.
inline int entry_type(uint32_t entry) { return int(entry >> 16); }
inline int entry_square(uint32_t entry) { return int(entry & 0xff); }
inline uint32_t make_entry(int type, int square) { return (uint32_t(type) << 16) | uint32_t(square); }

constexpr int PIECE_SLOTS = 56;
constexpr int WHITE_PIECES_FIRST = 0;   // white king and pieces: slots 0..15
constexpr int WHITE_PAWNS_FIRST = 16;   // white pawns: slots 16..31
constexpr int BLACK_PIECES_FIRST = 32;  // black king and pieces: slots 32..47
constexpr int BLACK_PAWNS_FIRST = 48;   // black pawns: slots 48..55
constexpr int SECTION_LIMIT[4] = {16, 32, 48, 56};

extern uint32_t piece_list[PIECE_SLOTS];  // four sections of piece entries, with holes
extern int white_pieces_end, white_pawns_end, black_pieces_end, black_pawns_end;  // next free slot of each
extern uint32_t* board[128];  // slot of the piece on each square, or null

inline int slot_index(const uint32_t* slot) { return int(slot - piece_list); }
inline int slot_colour(const uint32_t* slot) { return slot_index(slot) & 32; }
inline int& pieces_end(int side) { return side == WHITE ? white_pieces_end : black_pieces_end; }
inline int& pawns_end(int side) { return side == WHITE ? white_pawns_end : black_pawns_end; }
inline int pieces_first(int side) { return side; }
inline int pawns_first(int side) { return side + 16; }

// ---------------------------------------------------------------- square codes

// A byte per square with the colour and type of its man, kept beside `board` by every change
// of it, so that the generators read a target square without going through its slot.
constexpr uint8_t CODE_WHITE = 0x10;      // a white man stands here
constexpr uint8_t CODE_BLACK = 0x20;      // a black man stands here
constexpr uint8_t CODE_OFF_BOARD = 0x40;  // beyond the edge: ends every step and ray
constexpr uint8_t CODE_TYPE = 0x07;       // the man's type
// Room around the 128 squares, so that a knight's jump or a step off the board reads a code.
constexpr int CODE_MARGIN = 64;
constexpr int CODE_ROOM = 128 + 2 * CODE_MARGIN;

struct SquareCodes {
  uint8_t code[CODE_ROOM];  // code of square s at s + CODE_MARGIN
};
extern SquareCodes square_codes;  // colour and type of the man on each square, edges included
inline uint8_t code_at(int square) { return square_codes.code[square + CODE_MARGIN]; }
inline uint8_t& code_ref(int square) { return square_codes.code[square + CODE_MARGIN]; }
inline uint8_t man_flag(int colour) { return colour == WHITE ? CODE_WHITE : CODE_BLACK; }
inline uint8_t man_code(int colour, int type) { return uint8_t(man_flag(colour) | type); }

// ---------------------------------------------------------------- piece sets

// The squares of each colour's men and of each type's men as 64-bit sets (bit file + 8 * rank),
// kept beside `board` like the square codes, for attack tests without a walk over the piece list.
using SquareSet = uint64_t;
constexpr int square64(int square) { return (square + (square & 7)) >> 1; }
constexpr int square88(int index) { return index + (index & ~7); }
struct SquareBits {
  SquareSet bit[128];  // the set bit of each 0x88 square, 0 for off-board numbers
};
constexpr SquareBits build_square_bits() {
  SquareBits t{};
  for (int sq = 0; sq < 128; ++sq)
    if (on_board(sq)) t.bit[sq] = SquareSet(1) << square64(sq);
  return t;
}
inline constexpr SquareBits square_bits = build_square_bits();
constexpr SquareSet square_bit(int square) { return square_bits.bit[square]; }

struct PieceSets {
  SquareSet colour[2];  // index 0 White, 1 Black
  SquareSet type[7];    // by piece type, both colours; entry 0 unused
};
extern PieceSets piece_sets;  // squares of each colour's and of each type's men

// The man of `colour` and `type` arrives on or leaves `square` (codes and sets together).
inline void put_man(int square, int colour, int type) {
  const SquareSet bit = square_bit(square);
  piece_sets.colour[colour >> 5] |= bit;
  piece_sets.type[type] |= bit;
  code_ref(square) = man_code(colour, type);
}
inline void take_man(int square, int colour, int type) {
  const SquareSet bit = square_bit(square);
  piece_sets.colour[colour >> 5] &= ~bit;
  piece_sets.type[type] &= ~bit;
  code_ref(square) = 0;
}
// The man on `from` goes to the empty square `to`.
inline void shift_man(int from, int to) {
  const uint8_t code = code_at(from);
  const SquareSet both = square_bit(from) | square_bit(to);
  piece_sets.colour[code >> 5] ^= both;
  piece_sets.type[code & CODE_TYPE] ^= both;
  code_ref(to) = code;
  code_ref(from) = 0;
}

// Attack sets by square index (0..63), laid down at compile time.
struct AttackSets {
  SquareSet knight[64];          // squares a knight jumps to
  SquareSet king[64];            // squares a king steps to
  SquareSet pawn_from[2][64];    // squares from which a pawn of each colour captures on the square
  SquareSet ortho[64];           // rank and file through the square, the square excluded
  SquareSet diag[64];            // both diagonals through the square, the square excluded
  SquareSet between[64][64];     // squares strictly between two squares on one line, else empty
};

constexpr AttackSets build_attack_sets() {
  AttackSets t{};
  constexpr int knight_jumps[8] = {14, -14, 18, -18, 31, -31, 33, -33};
  constexpr int king_steps[8] = {1, -1, 15, -15, 16, -16, 17, -17};
  constexpr int lines[8] = {1, -1, 16, -16, 15, -15, 17, -17};
  for (int i = 0; i < 64; ++i) {
    const int sq = square88(i);
    for (int j : knight_jumps)
      if (on_board(sq + j)) t.knight[i] |= square_bit(sq + j);
    for (int j : king_steps)
      if (on_board(sq + j)) t.king[i] |= square_bit(sq + j);
    // A white pawn captures upwards, so it stands below the square it takes on.
    for (int j : {-15, -17})
      if (on_board(sq + j)) t.pawn_from[0][i] |= square_bit(sq + j);
    for (int j : {15, 17})
      if (on_board(sq + j)) t.pawn_from[1][i] |= square_bit(sq + j);
    for (int l = 0; l < 8; ++l) {
      SquareSet passed = 0;
      for (int to = sq + lines[l]; on_board(to); to += lines[l]) {
        (l < 4 ? t.ortho[i] : t.diag[i]) |= square_bit(to);
        t.between[i][square64(to)] = passed;
        passed |= square_bit(to);
      }
    }
  }
  return t;
}
inline constexpr AttackSets attack_sets = build_attack_sets();

inline int first_square(SquareSet set) { return __builtin_ctzll(set); }
// Men in a set, for sets that are mostly empty or hold one or two.
inline int count_men(SquareSet set) {
  int n = 0;
  for (; set; set &= set - 1) ++n;
  return n;
}

// Whether a man of `side` attacks `square` with the men on the squares of `lifted` taken off.
inline bool attacked_without(int side, int square, SquareSet lifted) {
  const int t = square64(square);
  const SquareSet own = piece_sets.colour[side >> 5] & ~lifted;
  const SquareSet* type = piece_sets.type;
  if ((attack_sets.knight[t] & type[KNIGHT]) & own) return true;
  if ((attack_sets.pawn_from[side >> 5][t] & type[PAWN]) & own) return true;
  if ((attack_sets.king[t] & type[KING]) & own) return true;
  SquareSet sliders = ((attack_sets.ortho[t] & (type[ROOK] | type[QUEEN])) |
                       (attack_sets.diag[t] & (type[BISHOP] | type[QUEEN]))) & own;
  if (!sliders) return false;
  const SquareSet occupied = (piece_sets.colour[0] | piece_sets.colour[1]) & ~lifted;
  for (; sliders; sliders &= sliders - 1)
    if (!(attack_sets.between[t][first_square(sliders)] & occupied)) return true;
  return false;
}

// Rewrites every code and set from `board`, after the board was written wholesale (set-up, restore).
void sync_square_codes();

// ---------------------------------------------------------------- placement values

// A score table by 0x88 square, built from eight rows written rank 8 first; the off-board
// entries hold 500 and are never read.
struct SquareTable {
  int32_t value[128];
  constexpr int32_t operator[](int square) const { return value[square]; }
};
constexpr SquareTable square_table(const int (&rows)[8][8]) {
  SquareTable t{};
  for (int i = 0; i < 128; ++i) t.value[i] = 500;
  for (int row = 0; row < 8; ++row)
    for (int file = 0; file < 8; ++file) t.value[(7 - row) * 16 + file] = rows[row][file];
  return t;
}

// The evaluation's placement values of knights, bishops and queens, the same for both colours.
// make_move keeps their sum over the board in each position's record.
constexpr SquareTable queen_table = square_table({
    {-5, -4, -3, 0, -1, -3, -4, -5},
    {-4, -3, 0, 1, 1, 0, -3, -4},
    {-3, 0, 1, 1, 1, 1, 0, -3},
    {-1, 0, 1, 1, 1, 1, 0, -1},
    {-1, 0, 1, 1, 1, 1, 0, -1},
    {-3, 0, 1, 1, 1, 1, 0, -3},
    {-4, -3, 0, 1, 1, 0, -3, -4},
    {-5, -4, -3, 0, -1, -3, -4, -5},
});

constexpr SquareTable bishop_table = square_table({
    {-3, -2, -1, -1, -1, -1, -2, -3},
    {-2, 1, 0, 0, 0, 0, 1, -2},
    {-1, 0, 1, 1, 1, 1, 0, -1},
    {-1, 0, 1, 2, 2, 1, 0, -1},
    {-1, 0, 1, 2, 2, 1, 0, -1},
    {-1, 0, 1, 1, 1, 1, 0, -1},
    {-2, 1, 0, 0, 0, 0, 1, -2},
    {-3, -2, -1, -1, -1, -1, -2, -3},
});

constexpr SquareTable knight_table = square_table({
    {-5, -4, -3, -3, -3, -3, -4, -5},
    {-4, -4, -2, 0, 0, -2, -4, -4},
    {-3, -2, 3, 3, 3, 3, -2, -3},
    {-3, 0, 3, 5, 5, 3, 0, -3},
    {-3, 0, 3, 5, 5, 3, 0, -3},
    {-3, -2, 3, 3, 3, 3, -2, -3},
    {-4, -4, -2, 0, 0, -2, -4, -4},
    {-5, -4, -3, -3, -3, -3, -4, -5},
});

// Placement value by piece type and square: the three tables above, 0 for kings, rooks, pawns.
struct PlacementValues {
  int8_t value[7][128];
};
constexpr PlacementValues build_placement_values() {
  PlacementValues t{};
  for (int sq = 0; sq < 128; ++sq) {
    if (!on_board(sq)) continue;
    t.value[QUEEN][sq] = int8_t(queen_table[sq]);
    t.value[BISHOP][sq] = int8_t(bishop_table[sq]);
    t.value[KNIGHT][sq] = int8_t(knight_table[sq]);
  }
  return t;
}
inline constexpr PlacementValues placement_values = build_placement_values();
constexpr int placement_of(int type, int square) { return placement_values.value[type][square]; }
// The placement sum of the pieces on the board, White's minus Black's, counted from scratch.
int compute_placement();

// ---------------------------------------------------------------- per-ply state

// The state of the position at one ply of the line being searched (ply 0: the game's position).
// make_move(entry, p) copies record p into p + 1 and brings the copy up to date for the move;
// Undo_move takes the move back with record p alone.
// Aligned to 64 bytes: a record fills one cache line, and its address is the ply shifted by 6.
struct alignas(64) ply_state {
  int32_t castling;                // rights still held, WHITE_OO | WHITE_OOO | BLACK_OO | BLACK_OOO;
                                   // copied, then lowered by a king or rook move or a capture on a rook's home
  uint32_t material[2];            // material signature of White, of Black (MAT_* units); copied, then
                                   // lowered by a capture and changed by a promotion
  int32_t plies_since_conversion;  // reversible plies since a capture, a pawn move, castling or a lost right:
                                   // the fifty-move count and the reach of the repetition test; copied + 1 or 0
  Key hash_key;                    // the position's key (men, side to move, rights, ep square); copied, then
                                   // updated for the move
  Key pawn_key;                    // the key of the pawns alone, for the pawn hash table; copied, then updated
                                   // by pawn moves and pawn captures
  uint32_t* captured_slot;         // written at this ply by a capture made from it: the slot of the captured
                                   // man, which Undo_move refills; not copied on meaningfully
  uint32_t* promoted_slot;         // written at this ply by a promotion made from it: the pawn's slot; likewise
  uint8_t king_sq[2];              // square of the white king, of the black king; copied, then moved by the king
  uint8_t ep_sq;                   // en passant target square, 0 for none; cleared, then set by a double step
  int16_t placement;               // placement values of White's knights, bishops and queens minus Black's;
                                   // copied, then updated by their moves, captures and promotions
};
static_assert(sizeof(ply_state) == 64, "a per-ply record is one cache line");

constexpr int MAX_PLY_STATES = 300;
extern ply_state ply_states[MAX_PLY_STATES];  // record p: the position p moves below the root
extern int ply;                                // the current record
extern int turn;                               // the side to move at ply
extern int computer_color;                     // the side the engine plays

// Material signature units.
constexpr uint32_t MAT_KNIGHT = 0x1;
constexpr uint32_t MAT_BISHOP = 0x10;
constexpr uint32_t MAT_ROOK = 0x100;
constexpr uint32_t MAT_QUEEN = 0x1000;
constexpr uint32_t MAT_PAWN = 0x640000;
// Signature unit by piece type (king and empty add nothing).
constexpr uint32_t material_unit[7] = {0, 0, MAT_QUEEN, MAT_ROOK, MAT_BISHOP, MAT_KNIGHT, MAT_PAWN};

// ---------------------------------------------------------------- hash keys

extern Key hash_keys[2][6][128];  // [colour][type - 1][square], off-board squares included
void init_hash_keys();
inline Key piece_key(int colour, int type, int square) {
  return hash_keys[colour_index(colour)][type - 1][square];
}
inline Key side_key() { return hash_keys[0][0][8]; }
inline Key castling_key(int right_bit) {
  // rights 1, 2, 4, 8 use squares 9, 10, 11, 12
  return hash_keys[0][0][right_bit == 1 ? 9 : right_bit == 2 ? 10 : right_bit == 4 ? 11 : 12];
}
inline Key ep_key(int ep_square) { return hash_keys[0][0][ep_square + 8]; }

// The position after a pass at ply p, for the null-move searches: record p + 1 is record p with
// the other side to move, no en passant square and one more reversible ply.
inline void pass_move(int p) {
  ply_state& next = ply_states[p + 1];
  next = ply_states[p];
  next.plies_since_conversion += 1;
  if (next.ep_sq) {
    next.hash_key ^= ep_key(next.ep_sq);
    next.ep_sq = 0;
  }
  next.hash_key ^= side_key();
}

// Keys computed from scratch for the current position (set-up, tests, consistency check).
Key compute_hash_key();
Key compute_pawn_key();

// ---------------------------------------------------------------- Chess960

// Fischer random chess: the king and rooks start anywhere on the back rank (the king between
// its rooks), and castling takes them to the squares standard castling gives. Standard chess
// reads only the flag and the home squares, rights and keys of its own geometry here.
extern bool chess960;  // the variant on the board: Chess960 castling, set-up and notation

// Index 0..3 of a castling right: WHITE_OO, WHITE_OOO, BLACK_OO, BLACK_OOO.
inline int right_index(int right_bit) { return __builtin_ctz(unsigned(right_bit)); }
constexpr int CASTLING_RIGHTS = 4;

// Where the castling men of the position set up start, and what castling asks of the board.
// A right is held only while its king and rook stand here. Written by every set-up: standard
// chess reads `keep`, `squares` and `key` (its home squares and keys), Chess960 all of it.
struct CastlingStarts {
  uint8_t king[2];                     // the king's start square, White, Black
  uint8_t rook[CASTLING_RIGHTS];       // the rook's start square of each right
  uint8_t keep[128];                   // the rights a move leaving or entering the square keeps
  SquareSet squares;                   // the start squares of the kings and the rooks with rights:
                                       // only a move from or to one of them can take a right away
  SquareSet empty[CASTLING_RIGHTS];    // squares both men cross or reach, which only they may hold
  Key key[CASTLING_RIGHTS];            // key of each right: the standard one for a corner rook,
                                       // else one by the rook's file
  int rights;                          // the rights of the set-up, whose squares the fields hold
  bool standard_start;                 // the set-up position is the standard start position
};
extern CastlingStarts castling_starts;  // the castling geometry of the position set up
// The geometry of standard chess: kings on e1 and e8, rooks in the corners.
CastlingStarts standard_castling_starts();

// The squares standard castling leaves the king and the rook on, for the right.
constexpr bool king_side_right(int right) { return (right & (WHITE_OO | BLACK_OO)) != 0; }
constexpr int back_rank_of_right(int right) { return right & (BLACK_OO | BLACK_OOO) ? SQ_A8 : SQ_A1; }
constexpr int castled_king_square(int right) { return back_rank_of_right(right) + (king_side_right(right) ? 6 : 2); }
constexpr int castled_rook_square(int right) { return back_rank_of_right(right) + (king_side_right(right) ? 5 : 3); }

// Start position `number` (0..959) by the standard numbering, as FEN text with Shredder-FEN
// castling letters (518 is the standard start position); false for a number out of range.
bool chess960_start_fen(int number, char* buffer, size_t size);
// Reads a castling field under chess960 (KQkq for the outermost rook, or the rook files A..H,
// a..h) against a scratch board of colour | type codes; the rights go to `rights` and the
// geometry to `starts`. False with the reason in `why` for a field that names no castling.
bool read_castling_960(const char* field, const uint8_t scratch[128], int& rights, CastlingStarts& starts,
                       char* why, size_t why_size);
// The key of the rights held, standard or by the Chess960 geometry.
Key castling_rights_key(int rights);

// ---------------------------------------------------------------- repetition lists

constexpr int REP_LIST_SIZE = 88;
extern Key rep_list_white[REP_LIST_SIZE];  // keys of game positions with White to move
extern Key rep_list_black[REP_LIST_SIZE];  // keys of game positions with Black to move
extern int rep_white_top;                  // next free entry of each list
extern int rep_black_top;
void reset_rep_lists();
// Pushes a game position's key onto the list of `side`; a full list drops its oldest key.
void rep_push(int side, Key key);

// ---------------------------------------------------------------- line steps

// The unit step along the line that leads from one square to another (one of ±1, ±15, ±16,
// ±17), indexed by d + ATTACK_OFFSET with d = from-square - to-square; 0 where no rank, file
// or diagonal joins them. The legality test tells by it whether a pinned man stays on its line.
constexpr int ATTACK_OFFSET = 119;

struct LineSteps {
  int8_t step[239];
};

constexpr LineSteps build_line_steps() {
  LineSteps t{};
  constexpr int lines[8] = {1, -1, 16, -16, 15, -15, 17, -17};
  for (int s : lines)
    for (int n = 1; n <= 7; ++n) t.step[ATTACK_OFFSET - n * s] = int8_t(s);
  return t;
}

inline constexpr LineSteps line_steps = build_line_steps();
inline constexpr const int8_t (&attack_step)[239] = line_steps.step;

// ---------------------------------------------------------------- moves

constexpr uint32_t KIND_NORMAL = 0;
constexpr uint32_t KIND_DOUBLE_STEP = 1;
constexpr uint32_t KIND_EP = 2;
constexpr uint32_t KIND_CASTLE = 4;
constexpr uint32_t KIND_PROMOTION = 8;
constexpr uint32_t TT_MOVE_MARK = 255;

struct move_entry {
  uint32_t move;       // from-square in bits 0..7, to-square in bits 8..15
  uint32_t kind;       // KIND_* value; TT_MOVE_MARK for a table move in the pv that was never generated
  uint8_t captured;    // type of the captured piece, 6 (PAWN) for en passant, 0 for none
  uint8_t promotion;   // type of the promotion piece, 0 for none
  uint8_t unused[2];   // never read: pads the record to four words
  int32_t score;       // move-ordering score, written by the searches
};
static_assert(sizeof(move_entry) == 16, "a move record is four 32-bit words");

inline uint32_t make_move_word(int from, int to) { return uint32_t(from) | (uint32_t(to) << 8); }
// The same move on the board: the same squares and the same promotion piece (none for none).
inline bool same_move(const move_entry& a, const move_entry& b) {
  return a.move == b.move && a.promotion == b.promotion;
}
inline int move_from(uint32_t move) { return int(move & 0xff); }
inline int move_to(uint32_t move) { return int((move >> 8) & 0xff); }
// The right a Chess960 castling move (the king's move to its own rook) uses.
inline int castling_right_of(uint32_t move) {
  const int from = move_from(move), to = move_to(move);
  const bool black = rank_of(from) == 7;
  return to > from ? (black ? BLACK_OO : WHITE_OO) : (black ? BLACK_OOO : WHITE_OOO);
}

// The Chess960 castling move of `side` on one wing, by the start squares of the position set up;
// for a wing the set-up gave no right, the king's move from e1 (e8) to the corner, which names
// the side and the wing and no legal move.
inline uint32_t castling_move_word(int side, bool king_side) {
  const int right = side == WHITE ? (king_side ? WHITE_OO : WHITE_OOO) : (king_side ? BLACK_OO : BLACK_OOO);
  if (!(castling_starts.rights & right)) {
    const int back = back_rank_of_right(right);
    return make_move_word(back + 4, back + (king_side ? 7 : 0));
  }
  return make_move_word(castling_starts.king[colour_index(side)], castling_starts.rook[right_index(right)]);
}

// The captured/promotion word is non-zero for captures and promotions.
inline bool is_tactical(const move_entry& e) { return (e.captured | e.promotion) != 0; }

constexpr int MOVE_STACK_SIZE = 1800;
// Room one position's move list may need: 16 men with a queen's 27 moves each, and spare.
constexpr int MAX_MOVES_PER_POSITION = 440;
extern move_entry move_stack[MOVE_STACK_SIZE];  // move lists of all plies of the current line

int gen_moves(int side, int start);
int gen_piece_moves(int side, int index, int type, int square);
int gen_castling(int side, int index, int rights);
int gen_pawn_moves(int side, int index, int square);
int gen_ep_captures(int side, int index, int ep_sq);
int gen_captures(int side, int start);
int gen_piece_captures(int side, int index, int type, int square);
int gen_pawn_captures(int side, int index, int square);
void clear_moves(int start, int end);
int square_attacked(int side, int square);
// What the king of the side to move faces: whether it is attacked, and which of its side's
// men stand alone between it and an enemy queen, rook or bishop.
struct KingSafety {
  Key key;             // hash key of the position it was worked out for
  SquareSet pinned;    // the pinned men
  SquareSet suspects;  // the men whose moves need a legality test: all in check, else the pinned
  bool checked;        // the king is attacked
  bool known;          // the record holds the position of `key`
};
// The king safety of the current position (record `ply`), worked out once per position.
const KingSafety& king_safety();
// The side to move's king is attacked by the other side.
inline bool in_check() { return king_safety().checked; }
// Drops what king_safety remembers of the positions at each ply.
void forget_king_safety();

int make_move(move_entry& entry, int p);
// The same with the king safety of the position (record p, the current one) at hand.
int make_move(move_entry& entry, int p, const KingSafety& safety);
int Undo_move(move_entry& entry, int p);
// Chess960 castling, apart from the standard moves: making (0 when the king crosses or lands
// on an attacked square), taking back, and the rights a move from `from` to `to` takes away
// (keys and count too) when a promotion captures on a rook's start square.
int make_castling_960(const ply_state& before, ply_state& next, int mover, uint32_t move);
void undo_castling_960(uint32_t move);
void lose_rights_960(ply_state& next, int from, int to);
// Counts the legal moves of the root position (its move list, from index 0, must be free) and,
// when `pick` is given, puts one there: the legal move with word `preferred`, else the first
// legal one generated; a zero record when there is none. The board is as it was afterwards.
int count_legal_moves(uint32_t preferred, move_entry* pick);

// ---------------------------------------------------------------- set-up

// Text of the default position.
extern const char* const START_EPD;
// The EPD operations of the last set-up, "none" where the text had none (the test runs judge by them).
extern char epd_id[32];
extern char epd_bm[64];
extern char epd_am[64];
extern int setup_move_number;  // the move number of the last set-up position (its FEN's sixth field), at least 1
// Sets the board up from FEN/EPD text (cut up while it is read; nullptr: the start position),
// at ply 0 with empty repetition lists and move stack; a text that cannot be set up ends the
// program. The search's tables and the clock are search::new_position's.
int SetUpBoard(char* text);
int setup_from_epd(char* text);
int setup_from_fen(const char* board_field, char side_char, const char* castling_field,
                   const char* ep_field);
// Checks an EPD/FEN text without touching the current position: 1 when the engine can play
// it, else 0 with the reason in `why`.
int check_position_text(const char* text, char* why, size_t why_size);

// ---------------------------------------------------------------- exchange evaluation

constexpr int see_values[7] = {0, 15000, 900, 500, 300, 300, 100};
// For captures and promotions only: a castling move (under Chess960 the king's move to its own
// rook) captures nothing and is never asked about.
int see(int side, const move_entry& entry);
// The attacker lists behind see: empty them, and add one side's attackers of a square
// (returns that side's number of direct attackers).
void clear_attackers();
int collect_attackers(int side, int target);

// ---------------------------------------------------------------- notation

char* square_to_text(int square, char* buffer);
// Reading square names: a file letter a..h and a rank digit 1..8.
inline bool is_file_char(char c) { return c >= 'a' && c <= 'h'; }
inline bool is_rank_char(char c) { return c >= '1' && c <= '8'; }
inline int text_square(char file, char rank) { return (rank - '1') * 16 + (file - 'a'); }
char piece_char(int type);
// The board diagram on standard output, rank 8 at the top, each piece by its letter and
// Black's marked with '*'.
void show_board();
int print_move(FILE* stream, const move_entry& entry);
// Writes "%s%s%c" (from, to, promotion letter or nothing) into buffer (at least 6 bytes).
char* move_text(const move_entry& entry, char* buffer);
// What read_san_move made of a text.
constexpr int SAN_NONE = 0;        // not a move in algebraic form
constexpr int SAN_LEGAL = 1;       // the one legal move it names is in `out`
constexpr int SAN_ILLEGAL = -1;    // a move in algebraic form that no legal move matches
constexpr int SAN_AMBIGUOUS = -2;  // a move in algebraic form that several legal moves match
// Reads a move in algebraic form (Nf3, exd5, e8=Q, O-O; also e2e4) against the legal moves of the
// root position, which must stand on the board (ply 0) with no search using the move stack.
int read_san_move(const char* text, move_entry& out);
// Whether the text has the form of a move in algebraic form, legal or not (reads no position).
bool san_form(const char* text);
// 1 when read_san_move finds the one legal move, else 0 ("Ambiguous move" at the console).
int parse_san_move(const char* text, move_entry& out);

// ---------------------------------------------------------------- snapshots

// The root position with everything a set-up overwrites, so that a game's position can be put
// back after a benchmark or a book build has used the board. Taken and restored at ply 0.
struct PositionSnapshot {
  uint32_t piece_list[PIECE_SLOTS];
  int section_ends[4];
  uint32_t* squares[128];
  ply_state root;
  CastlingStarts castling;
  int turn, computer_color;
  Key rep_white[REP_LIST_SIZE], rep_black[REP_LIST_SIZE];
  int rep_white_top, rep_black_top;
};
void save_position(PositionSnapshot& s);
void restore_position(const PositionSnapshot& s);

// ---------------------------------------------------------------- consistency

// Board, piece list, counters, king squares and keys agree; the reason goes into `why`.
bool position_consistent(char* why = nullptr, size_t why_size = 0);
#ifndef NDEBUG
void assert_consistent(const char* where);
#define BOARD_CHECK(where) ::board::assert_consistent(where)
#else
#define BOARD_CHECK(where) ((void)0)
#endif

}  // namespace board
