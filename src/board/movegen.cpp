// Pseudo-legal move generation into the move stack, and the attack test.
// Legality (own king left attacked, castling through attack) is decided by make_move.
#include <cstring>

#include "board/board.h"

namespace board {

move_entry move_stack[MOVE_STACK_SIZE];  // move lists of all plies of the current line; zero above the end

namespace {

constexpr int knight_jumps[8] = {33, 31, 18, 14, -31, -33, -14, -18};
constexpr int king_steps[8] = {17, 15, -15, -17, 16, -1, 1, -16};
constexpr int king_capture_steps[8] = {17, 15, -15, -17, 16, -16, 1, -1};
constexpr int bishop_rays[4] = {17, 15, -15, -17};
constexpr int rook_rays[4] = {16, -1, 1, -16};

inline void add_quiet(int& index, int from, int to) { move_stack[index++].move = make_move_word(from, to); }

inline void add_capture(int& index, int from, int to, int victim) {
  move_entry& m = move_stack[index++];
  m.move = make_move_word(from, to);
  m.captured = uint8_t(victim);
}

// The code flag of the side's enemies: a target whose code has it holds a man to capture.
inline uint8_t enemy_flag(int side) { return side == WHITE ? CODE_BLACK : CODE_WHITE; }

// Target test of a step: empty gives a move, an enemy man a capture, an own man or the edge nothing.
inline void step_target(int side, int& index, int from, int to) {
  const uint8_t code = code_at(to);
  if (!code)
    add_quiet(index, from, to);
  else if (code & enemy_flag(side))
    add_capture(index, from, to, code & CODE_TYPE);
}

inline void ray_targets(int side, int& index, int from, int step) {
  int to = from + step;
  uint8_t code;
  while (!(code = code_at(to))) {
    add_quiet(index, from, to);
    to += step;
  }
  if (code & enemy_flag(side)) add_capture(index, from, to, code & CODE_TYPE);
}

inline void step_capture(int side, int& index, int from, int to) {
  const uint8_t code = code_at(to);
  if (code & enemy_flag(side)) add_capture(index, from, to, code & CODE_TYPE);
}

inline void ray_capture(int side, int& index, int from, int step) {
  int to = from + step;
  while (!code_at(to)) to += step;
  step_capture(side, index, from, to);
}

inline void add_promotions(int& index, int from, int to, int victim) {
  for (int type = QUEEN; type <= KNIGHT; ++type) {
    move_entry& m = move_stack[index++];
    m.move = make_move_word(from, to);
    m.kind = KIND_PROMOTION;
    m.captured = uint8_t(victim);
    m.promotion = uint8_t(type);
  }
}

// Enemy piece type on a pawn's capture square, or 0.
inline int pawn_victim(int side, int to) {
  const uint8_t code = code_at(to);
  return code & enemy_flag(side) ? code & CODE_TYPE : 0;
}

inline bool on_promotion_rank(int side, int square) {
  return side == WHITE ? (square & 0x60) == 0x60 : (square & 0x60) == 0;
}

// Promotions of a pawn on its seventh rank: push, then captures (White +15, +17; Black -17, -15).
void pawn_promotions(int side, int& index, int square) {
  const int ahead = side == WHITE ? 16 : -16;
  const int first = side == WHITE ? 15 : -17;
  const int second = side == WHITE ? 17 : -15;
  if (!code_at(square + ahead)) add_promotions(index, square, square + ahead, 0);
  if (int v = pawn_victim(side, square + first)) add_promotions(index, square, square + first, v);
  if (int v = pawn_victim(side, square + second)) add_promotions(index, square, square + second, v);
}

// Ordinary pawn captures (White +17, +15; Black -15, -17).
void pawn_captures(int side, int& index, int square) {
  const int first = side == WHITE ? 17 : -15;
  const int second = side == WHITE ? 15 : -17;
  if (int v = pawn_victim(side, square + first)) add_capture(index, square, square + first, v);
  if (int v = pawn_victim(side, square + second)) add_capture(index, square, square + second, v);
}

}  // namespace

int gen_castling(int side, int index, int rights) {
  if (side == WHITE) {
    if ((rights & WHITE_OO) && !board[SQ_F1] && !board[SQ_G1]) {
      move_entry& m = move_stack[index++];
      m.move = make_move_word(SQ_E1, SQ_G1);
      m.kind = KIND_CASTLE;
    }
    if ((rights & WHITE_OOO) && !board[SQ_D1] && !board[SQ_C1] && !board[SQ_C1 - 1]) {
      move_entry& m = move_stack[index++];
      m.move = make_move_word(SQ_E1, SQ_C1);
      m.kind = KIND_CASTLE;
    }
  } else {
    if ((rights & BLACK_OO) && !board[SQ_F8] && !board[SQ_G8]) {
      move_entry& m = move_stack[index++];
      m.move = make_move_word(SQ_E8, SQ_G8);
      m.kind = KIND_CASTLE;
    }
    if ((rights & BLACK_OOO) && !board[SQ_D8] && !board[SQ_C8] && !board[SQ_C8 - 1]) {
      move_entry& m = move_stack[index++];
      m.move = make_move_word(SQ_E8, SQ_C8);
      m.kind = KIND_CASTLE;
    }
  }
  return index;
}

int gen_piece_moves(int side, int index, int type, int square) {
  switch (type) {
    case KNIGHT:
      for (int s : knight_jumps) step_target(side, index, square, square + s);
      break;
    case KING: {
      for (int s : king_steps) step_target(side, index, square, square + s);
      int rights = ply_states[ply].castling & (side == WHITE ? 3 : 12);
      if (rights) index = gen_castling(side, index, rights);
      break;
    }
    case BISHOP:
      for (int s : bishop_rays) ray_targets(side, index, square, s);
      break;
    case ROOK:
      for (int s : rook_rays) ray_targets(side, index, square, s);
      break;
    case QUEEN:
      for (int s : bishop_rays) ray_targets(side, index, square, s);
      for (int s : rook_rays) ray_targets(side, index, square, s);
      break;
    default:
      break;
  }
  return index;
}

int gen_pawn_moves(int side, int index, int square) {
  if (on_promotion_rank(side, square)) {
    pawn_promotions(side, index, square);
    return index;
  }
  const int ahead = side == WHITE ? 16 : -16;
  if (!code_at(square + ahead)) {
    add_quiet(index, square, square + ahead);
    const bool home = side == WHITE ? (square & 0x60) == 0 : square >= 0x60;
    if (home && !code_at(square + 2 * ahead)) {
      move_entry& m = move_stack[index++];
      m.move = make_move_word(square, square + 2 * ahead);
      m.kind = KIND_DOUBLE_STEP;
    }
  }
  pawn_captures(side, index, square);
  return index;
}

int gen_ep_captures(int side, int index, int ep_sq) {
  const int first = side == WHITE ? ep_sq - 17 : ep_sq + 15;
  const int second = side == WHITE ? ep_sq - 15 : ep_sq + 17;
  for (int from : {first, second}) {
    if (code_at(from) == man_code(side, PAWN)) {
      move_entry& m = move_stack[index++];
      m.move = make_move_word(from, ep_sq);
      m.kind = KIND_EP;
      m.captured = PAWN;
    }
  }
  return index;
}

int gen_moves(int side, int start) {
  int index = start;
  for (int s = pieces_first(side), end = pieces_end(side); s < end; ++s)
    if (uint32_t e = piece_list[s]) index = gen_piece_moves(side, index, entry_type(e), entry_square(e));
  for (int s = pawns_first(side), end = pawns_end(side); s < end; ++s)
    if (uint32_t e = piece_list[s]) index = gen_pawn_moves(side, index, entry_square(e));
  if (int ep = ply_states[ply].ep_sq) index = gen_ep_captures(side, index, ep);
  return index;
}

int gen_piece_captures(int side, int index, int type, int square) {
  switch (type) {
    case KNIGHT:
      for (int s : knight_jumps) step_capture(side, index, square, square + s);
      break;
    case KING:
      for (int s : king_capture_steps) step_capture(side, index, square, square + s);
      break;
    case BISHOP:
      for (int s : bishop_rays) ray_capture(side, index, square, s);
      break;
    case ROOK:
      for (int s : rook_rays) ray_capture(side, index, square, s);
      break;
    case QUEEN:
      for (int s : bishop_rays) ray_capture(side, index, square, s);
      for (int s : rook_rays) ray_capture(side, index, square, s);
      break;
    default:
      break;
  }
  return index;
}

int gen_pawn_captures(int side, int index, int square) {
  if (on_promotion_rank(side, square))
    pawn_promotions(side, index, square);
  else
    pawn_captures(side, index, square);
  return index;
}

int gen_captures(int side, int start) {
  int index = start;
  for (int s = pieces_first(side), end = pieces_end(side); s < end; ++s)
    if (uint32_t e = piece_list[s]) index = gen_piece_captures(side, index, entry_type(e), entry_square(e));
  for (int s = pawns_first(side), end = pawns_end(side); s < end; ++s)
    if (uint32_t e = piece_list[s]) index = gen_pawn_captures(side, index, entry_square(e));
  if (int ep = ply_states[ply].ep_sq) index = gen_ep_captures(side, index, ep);
  return index;
}

void clear_moves(int start, int end) {
  if (end > start) std::memset(&move_stack[start], 0, sizeof(move_entry) * size_t(end - start));
}

int square_attacked(int side, int square) { return attacked_without(side, square, 0); }

}  // namespace board
