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

inline bool on_board(int square) { return (square & 0x88) == 0; }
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

// ---------------------------------------------------------------- per-ply state

// The state of the position at one ply of the line being searched (ply 0: the game's position).
// make_move(entry, p) copies record p into p + 1 and brings the copy up to date for the move;
// Undo_move takes the move back with record p alone.
struct ply_state {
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
};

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

// Keys computed from scratch for the current position (set-up, tests, consistency check).
Key compute_hash_key();
Key compute_pawn_key();

// ---------------------------------------------------------------- repetition lists

constexpr int REP_LIST_SIZE = 88;
extern Key rep_list_white[REP_LIST_SIZE];  // keys of game positions with White to move
extern Key rep_list_black[REP_LIST_SIZE];  // keys of game positions with Black to move
extern int rep_white_top;                  // next free entry of each list
extern int rep_black_top;
void reset_rep_lists();
// Pushes a game position's key onto the list of `side`; a full list drops its oldest key.
void rep_push(int side, Key key);

// ---------------------------------------------------------------- attack geometry

// Indexed by d + ATTACK_OFFSET, d = attacker square - target square.
constexpr int ATTACK_OFFSET = 119;
constexpr uint8_t ATTACK_KING = 0x1;
constexpr uint8_t ATTACK_ORTHO = 0x2;
constexpr uint8_t ATTACK_DIAG = 0x4;
constexpr uint8_t ATTACK_KNIGHT = 0x10;

struct AttackTables {
  uint8_t kind[239];  // ways a piece on the attacker square reaches the target on an empty board
  int8_t step[239];   // unit step from attacker towards target along a line, else 0
};

constexpr AttackTables build_attack_tables() {
  AttackTables t{};
  constexpr int king_steps[8] = {1, -1, 15, -15, 16, -16, 17, -17};
  constexpr int knight_jumps[8] = {14, -14, 18, -18, 31, -31, 33, -33};
  constexpr int lines[8] = {1, -1, 16, -16, 15, -15, 17, -17};
  for (int s : king_steps) t.kind[ATTACK_OFFSET - s] |= ATTACK_KING;
  for (int s : knight_jumps) t.kind[ATTACK_OFFSET - s] |= ATTACK_KNIGHT;
  for (int i = 0; i < 8; ++i) {
    const int s = lines[i];
    const uint8_t bit = i < 4 ? ATTACK_ORTHO : ATTACK_DIAG;
    for (int n = 1; n <= 7; ++n) {
      t.kind[ATTACK_OFFSET - n * s] |= bit;
      t.step[ATTACK_OFFSET - n * s] = int8_t(s);
    }
  }
  return t;
}

inline constexpr AttackTables attack_geometry = build_attack_tables();
inline constexpr const uint8_t (&attack_kind)[239] = attack_geometry.kind;
inline constexpr const int8_t (&attack_step)[239] = attack_geometry.step;
constexpr uint8_t type_attack_bits[7] = {0, ATTACK_KING, ATTACK_ORTHO | ATTACK_DIAG, ATTACK_ORTHO,
                                         ATTACK_DIAG, ATTACK_KNIGHT, 0};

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
// The side to move's king is attacked by the other side.
inline bool in_check() {
  return square_attacked(other_colour(turn), ply_states[ply].king_sq[colour_index(turn)]) != 0;
}

int make_move(move_entry& entry, int p);
int Undo_move(move_entry& entry, int p);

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
