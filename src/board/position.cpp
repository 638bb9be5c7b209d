// The position in memory: piece list, board, per-ply states, repetition lists,
// and the from-scratch checks of all of them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"

namespace board {

// Holds the current position as global state and rebuilds, saves and verifies it. The piece list
// and the board refer to each other: an entry gives a man's type and square, the board points back
// to the entry's slot, and the slot's place in the list gives the colour. Square codes and piece
// sets are derived from the board by sync_square_codes, so they must be rebuilt after any bulk
// change. The compute functions work out keys and placement from the piece list alone, and
// position_consistent compares them with the values in the current ply record.
uint32_t piece_list[PIECE_SLOTS];           // four sections of piece entries, with holes
int white_pieces_end = WHITE_PIECES_FIRST;  // next free slot of each section
int white_pawns_end = WHITE_PAWNS_FIRST;
int black_pieces_end = BLACK_PIECES_FIRST;
int black_pawns_end = BLACK_PAWNS_FIRST;
uint32_t* board[128];                       // slot of the piece on each square, or null
SquareCodes square_codes;                   // colour and type of the man on each square
PieceSets piece_sets;                       // squares of each colour's and each type's men

ply_state ply_states[MAX_PLY_STATES];       // record p: the position p moves below the root
int ply = 0;                                // index of the current position in ply_states
int turn = WHITE;                           // side to move
int computer_color = BLACK;                 // side the engine plays

Key rep_list_white[REP_LIST_SIZE];          // keys of game positions with White to move
Key rep_list_black[REP_LIST_SIZE];          // keys of game positions with Black to move
int rep_white_top = 0;                      // next free entry of each list
int rep_black_top = 0;

// The board must be complete before this call, since codes and sets are rebuilt from it alone.
void sync_square_codes() {
  forget_king_safety();
  for (uint8_t& c : square_codes.code) c = CODE_OFF_BOARD;
  piece_sets = PieceSets{};
  for (int sq = 0; sq < 128; ++sq) {
    if (!on_board(sq)) continue;
    const uint32_t* slot = board[sq];
    // Zero means an empty square; it replaces the off-board mark before a man is put there.
    code_ref(sq) = 0;
    if (slot) put_man(sq, slot_colour(slot), entry_type(*slot));
  }
}

// Only the counters are reset; old keys stay in the arrays beyond the new tops.
void reset_rep_lists() {
  rep_white_top = 0;
  rep_black_top = 0;
}

// `side` is the side to move in the position that `key` describes, not the side that just moved.
void rep_push(int side, Key key) {
  Key* list = side == WHITE ? rep_list_white : rep_list_black;
  int& top = side == WHITE ? rep_white_top : rep_black_top;
  if (top == REP_LIST_SIZE) {
    // 88 own moves without a conversion: the oldest position can no longer repeat usefully.
    std::memmove(list, list + 1, sizeof(Key) * (REP_LIST_SIZE - 1));
    --top;
  }
  list[top++] = key;
}

// Only the root record is copied, so a position deeper in the search would not be captured. Square
// codes and piece sets are left out because restore_position rebuilds them.
void save_position(PositionSnapshot& s) {
  std::memcpy(s.piece_list, piece_list, sizeof s.piece_list);
  s.section_ends[0] = white_pieces_end;
  s.section_ends[1] = white_pawns_end;
  s.section_ends[2] = black_pieces_end;
  s.section_ends[3] = black_pawns_end;
  // These are pointers into piece_list. They stay good in the snapshot because the array never
  // moves and its contents are restored slot for slot.
  std::memcpy(s.squares, board, sizeof s.squares);
  s.root = ply_states[0];
  s.castling = castling_starts;
  s.turn = turn;
  s.computer_color = computer_color;
  std::memcpy(s.rep_white, rep_list_white, sizeof s.rep_white);
  std::memcpy(s.rep_black, rep_list_black, sizeof s.rep_black);
  s.rep_white_top = rep_white_top;
  s.rep_black_top = rep_black_top;
}

void restore_position(const PositionSnapshot& s) {
  std::memcpy(piece_list, s.piece_list, sizeof piece_list);
  white_pieces_end = s.section_ends[0];
  white_pawns_end = s.section_ends[1];
  black_pieces_end = s.section_ends[2];
  black_pawns_end = s.section_ends[3];
  std::memcpy(board, s.squares, sizeof board);
  // Must follow the copy of the board, which is its source.
  sync_square_codes();
  // The snapshot holds a root record, so play resumes at index 0.
  ply = 0;
  ply_states[0] = s.root;
  castling_starts = s.castling;
  turn = s.turn;
  computer_color = s.computer_color;
  std::memcpy(rep_list_white, s.rep_white, sizeof rep_list_white);
  std::memcpy(rep_list_black, s.rep_black, sizeof rep_list_black);
  rep_white_top = s.rep_white_top;
  rep_black_top = s.rep_black_top;
  BOARD_CHECK("restore_position");
}

// XOR makes the order of the men irrelevant, so two lists with the same men in different slots
// give the same key. The turn and castling rights of the current ply must already be set.
Key compute_hash_key() {
  const ply_state& st = ply_states[ply];
  Key key = 0;
  for (int s = 0; s < PIECE_SLOTS; ++s) {
    uint32_t e = piece_list[s];
    // Slots 0 to 31 are White's and 32 to 63 Black's, so bit 32 of the index is the colour.
    if (e) key ^= piece_key(s & 32, entry_type(e), entry_square(e));
  }
  if (turn == BLACK) key ^= side_key();
  key ^= castling_rights_key(st.castling);
  // Zero stands for no en passant square; it is a1, which can never be one.
  if (st.ep_sq) key ^= ep_key(st.ep_sq);
  return key;
}

// White's men add and Black's subtract, so a positive sum favours White.
int compute_placement() {
  int sum = 0;
  for (int s = 0; s < PIECE_SLOTS; ++s)
    if (const uint32_t e = piece_list[s])
      sum += (s < BLACK_PIECES_FIRST ? 1 : -1) * placement_of(entry_type(e), entry_square(e));
  return sum;
}

// Covers pawns only, without turn, rights or en passant, and relies on pawns being kept in their
// own sections.
Key compute_pawn_key() {
  Key key = 0;
  for (int s = WHITE_PAWNS_FIRST; s < white_pawns_end; ++s)
    if (piece_list[s]) key ^= piece_key(WHITE, PAWN, entry_square(piece_list[s]));
  for (int s = BLACK_PAWNS_FIRST; s < black_pawns_end; ++s)
    if (piece_list[s]) key ^= piece_key(BLACK, PAWN, entry_square(piece_list[s]));
  return key;
}

namespace {

// Returns false so that a check can report and leave in one statement; `why` may be null.
bool fail(char* why, size_t why_size, const char* text, int value) {
  if (why && why_size) std::snprintf(why, why_size, "%s (%d)", text, value);
  return false;
}

}  // namespace

// Stops at the first mismatch. The order matters: entries are validated before their squares index
// the board, and the list and board are proved to agree before keys and sums are computed from
// them.
bool position_consistent(char* why, size_t why_size) {
  const int ends[4] = {white_pieces_end, white_pawns_end, black_pieces_end, black_pawns_end};
  const int firsts[4] = {WHITE_PIECES_FIRST, WHITE_PAWNS_FIRST, BLACK_PIECES_FIRST, BLACK_PAWNS_FIRST};
  for (int i = 0; i < 4; ++i)
    if (ends[i] < firsts[i] || ends[i] > SECTION_LIMIT[i])
      return fail(why, why_size, "section counter out of range", i);
  for (int s = 0; s < PIECE_SLOTS; ++s) {
    uint32_t e = piece_list[s];
    int section = s >> 4;
    if (e == 0) continue;
    if (s >= ends[section]) return fail(why, why_size, "slot in use beyond its counter", s);
    int type = entry_type(e);
    bool pawn_section = section == 1 || section == 3;
    if (type < KING || type > PAWN || (type == PAWN) != pawn_section)
      return fail(why, why_size, "bad type in slot", s);
    // Bits 8 to 15 must be clear, and the square must be valid before it is used as an index
    // below.
    if ((e & 0xff00) || !on_board(entry_square(e))) return fail(why, why_size, "bad square in slot", s);
    // With the reverse test in the next loop this makes slots and occupied squares match one to
    // one.
    if (board[entry_square(e)] != &piece_list[s]) return fail(why, why_size, "board disagrees with slot", s);
  }
  for (int sq = 0; sq < 128; ++sq) {
    uint32_t* slot = board[sq];
    const uint8_t code = slot && *slot ? man_code(slot_colour(slot), entry_type(*slot)) : 0;
    if (code_at(sq) != (on_board(sq) ? code : CODE_OFF_BOARD))
      return fail(why, why_size, "square code disagrees with board", sq);
    if (!slot) continue;
    if (!on_board(sq)) return fail(why, why_size, "piece off the board", sq);
    // Catches a pointer left on a hole in the list, or on a slot whose man has gone elsewhere.
    if (*slot == 0 || entry_square(*slot) != sq) return fail(why, why_size, "board points at wrong slot", sq);
  }
  PieceSets sets{};
  for (int sq = 0; sq < 128; ++sq)
    if (on_board(sq) && board[sq]) {
      sets.colour[slot_colour(board[sq]) >> 5] |= square_bit(sq);
      sets.type[entry_type(*board[sq]) & CODE_TYPE] |= square_bit(sq);
    }
  for (int i = 0; i < 2; ++i)
    if (sets.colour[i] != piece_sets.colour[i]) return fail(why, why_size, "colour set disagrees with board", i);
  for (int t = 0; t < 7; ++t)
    if (sets.type[t] != piece_sets.type[t]) return fail(why, why_size, "type set disagrees with board", t);
  const ply_state& st = ply_states[ply];
  for (int c = 0; c < 2; ++c) {
    // The mask keeps the index inside the array even for an unset 0xff, which becomes 127; the
    // on_board test then judges the unmasked value.
    uint32_t* k = board[st.king_sq[c] & 0x7f];
    if (!on_board(st.king_sq[c]) || !k || entry_type(*k) != KING || slot_colour(k) != c * 32)
      return fail(why, why_size, "king square wrong", c);
  }
  uint32_t material[2] = {0, 0};
  for (int s = 0; s < PIECE_SLOTS; ++s)
    if (piece_list[s]) material[s >> 5] += material_unit[entry_type(piece_list[s])];
  for (int c = 0; c < 2; ++c)
    if (material[c] != st.material[c]) return fail(why, why_size, "material signature wrong", c);
  if (compute_hash_key() != st.hash_key) return fail(why, why_size, "hash key wrong", ply);
  if (compute_pawn_key() != st.pawn_key) return fail(why, why_size, "pawn key wrong", ply);
  if (compute_placement() != st.placement) return fail(why, why_size, "placement sum wrong", st.placement);
  return true;
}

#ifndef NDEBUG
// Aborts at once, so the message names the operation after which the damage was first seen.
void assert_consistent(const char* where) {
  char why[128];
  if (!position_consistent(why, sizeof why)) {
    std::fprintf(stderr, "position inconsistent after %s: %s\n", where, why);
    std::abort();
  }
}
#endif

}  // namespace board
