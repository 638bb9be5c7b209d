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

// The squares a knight or king reaches from each square, in the order of its steps above,
// without those off the board.
struct StepTargets {
  uint8_t count[128];
  uint8_t to[128][8];
};
constexpr StepTargets build_step_targets(const int (&steps)[8]) {
  StepTargets t{};
  for (int sq = 0; sq < 128; ++sq) {
    if (!on_board(sq)) continue;
    for (int s : steps)
      if (on_board(sq + s)) t.to[sq][t.count[sq]++] = uint8_t(sq + s);
  }
  return t;
}
constexpr StepTargets knight_targets = build_step_targets(knight_jumps);
constexpr StepTargets king_targets = build_step_targets(king_steps);
constexpr StepTargets king_capture_targets = build_step_targets(king_capture_steps);

inline void add_quiet(move_entry*& out, int from, int to) { (out++)->move = make_move_word(from, to); }

inline void add_capture(move_entry*& out, int from, int to, int victim) {
  move_entry& m = *out++;
  m.move = make_move_word(from, to);
  m.captured = uint8_t(victim);
}

// The code flag of the side's enemies: a target whose code has it holds a man to capture.
inline uint8_t enemy_flag(int side) { return side == WHITE ? CODE_BLACK : CODE_WHITE; }

// Moves to the listed targets: an empty square gives a move, an enemy man a capture.
inline void step_targets(uint8_t enemy, move_entry*& out, int from, const StepTargets& targets) {
  for (int i = 0, n = targets.count[from]; i < n; ++i) {
    const int to = targets.to[from][i];
    const uint8_t code = code_at(to);
    if (!code)
      add_quiet(out, from, to);
    else if (code & enemy)
      add_capture(out, from, to, code & CODE_TYPE);
  }
}

inline void step_captures(uint8_t enemy, move_entry*& out, int from, const StepTargets& targets) {
  for (int i = 0, n = targets.count[from]; i < n; ++i) {
    const int to = targets.to[from][i];
    const uint8_t code = code_at(to);
    if (code & enemy) add_capture(out, from, to, code & CODE_TYPE);
  }
}

// Along a ray: every empty square, then the first man if it is an enemy (the edge ends it too).
inline void ray_targets(uint8_t enemy, move_entry*& out, int from, int step) {
  int to = from + step;
  uint8_t code;
  while (!(code = code_at(to))) {
    add_quiet(out, from, to);
    to += step;
  }
  if (code & enemy) add_capture(out, from, to, code & CODE_TYPE);
}

inline void ray_capture(uint8_t enemy, move_entry*& out, int from, int step) {
  int to = from + step;
  uint8_t code;
  while (!(code = code_at(to))) to += step;
  if (code & enemy) add_capture(out, from, to, code & CODE_TYPE);
}

inline void add_promotions(move_entry*& out, int from, int to, int victim) {
  for (int type = QUEEN; type <= KNIGHT; ++type) {
    move_entry& m = *out++;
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
void pawn_promotions(int side, move_entry*& out, int square) {
  const int ahead = side == WHITE ? 16 : -16;
  const int first = side == WHITE ? 15 : -17;
  const int second = side == WHITE ? 17 : -15;
  if (!code_at(square + ahead)) add_promotions(out, square, square + ahead, 0);
  if (int v = pawn_victim(side, square + first)) add_promotions(out, square, square + first, v);
  if (int v = pawn_victim(side, square + second)) add_promotions(out, square, square + second, v);
}

// Ordinary pawn captures (White +17, +15; Black -15, -17).
inline void pawn_captures(int side, move_entry*& out, int square) {
  const int first = side == WHITE ? 17 : -15;
  const int second = side == WHITE ? 15 : -17;
  if (int v = pawn_victim(side, square + first)) add_capture(out, square, square + first, v);
  if (int v = pawn_victim(side, square + second)) add_capture(out, square, square + second, v);
}

inline void add_castling(move_entry*& out, int from, int to) {
  out->move = make_move_word(from, to);
  (out++)->kind = KIND_CASTLE;
}

// Castling over empty squares: king side first. The squares of the first rank plus the side's
// back rank give the side's squares.
void castling_moves(int side, move_entry*& out, int rights) {
  const int back = side == WHITE ? SQ_A1 : SQ_A8;
  const int king = back + SQ_E1;
  if ((rights & (side == WHITE ? WHITE_OO : BLACK_OO)) && !code_at(back + SQ_F1) && !code_at(back + SQ_G1))
    add_castling(out, king, back + SQ_G1);
  if ((rights & (side == WHITE ? WHITE_OOO : BLACK_OOO)) && !code_at(back + SQ_D1) && !code_at(back + SQ_C1) &&
      !code_at(back + SQ_C1 - 1))
    add_castling(out, king, back + SQ_C1);
}

// Chess960 castling, king side first: the king's move to its own rook, over squares only the
// two of them may hold. Inline like the rest, so that the generators call nothing.
inline void castling_moves_960(int side, move_entry*& out, int rights) {
  const SquareSet occupied = piece_sets.colour[0] | piece_sets.colour[1];
  const int king = castling_starts.king[colour_index(side)];
  for (int bit : {side == WHITE ? WHITE_OO : BLACK_OO, side == WHITE ? WHITE_OOO : BLACK_OOO}) {
    const int i = right_index(bit);
    if ((rights & bit) && !(occupied & castling_starts.empty[i])) add_castling(out, king, castling_starts.rook[i]);
  }
}

// The moves of one piece. A piece whose neighbouring squares in its directions all hold its
// own men has none, which the piece sets tell at once.
[[gnu::always_inline]] inline void piece_moves(int side, move_entry*& out, int type, int square) {
  const uint8_t enemy = enemy_flag(side);
  const int s = square64(square);
  const SquareSet free = ~piece_sets.colour[colour_index(side)];
  switch (type) {
    case KNIGHT:
      step_targets(enemy, out, square, knight_targets);
      break;
    case KING: {
      if (attack_sets.king[s] & free) step_targets(enemy, out, square, king_targets);
      const int rights = ply_states[ply].castling & (side == WHITE ? 3 : 12);
      if (rights) {
        if (chess960)
          castling_moves_960(side, out, rights);
        else
          castling_moves(side, out, rights);
      }
      break;
    }
    case BISHOP:
      if (attack_sets.king[s] & attack_sets.diag[s] & free)
        for (int r : bishop_rays) ray_targets(enemy, out, square, r);
      break;
    case ROOK:
      if (attack_sets.king[s] & attack_sets.ortho[s] & free)
        for (int r : rook_rays) ray_targets(enemy, out, square, r);
      break;
    case QUEEN:
      if (attack_sets.king[s] & free) {
        for (int r : bishop_rays) ray_targets(enemy, out, square, r);
        for (int r : rook_rays) ray_targets(enemy, out, square, r);
      }
      break;
    default:
      break;
  }
}

inline void pawn_moves(int side, move_entry*& out, int square) {
  if (on_promotion_rank(side, square)) {
    pawn_promotions(side, out, square);
    return;
  }
  const int ahead = side == WHITE ? 16 : -16;
  if (!code_at(square + ahead)) {
    add_quiet(out, square, square + ahead);
    const bool home = side == WHITE ? (square & 0x60) == 0 : square >= 0x60;
    if (home && !code_at(square + 2 * ahead)) {
      out->move = make_move_word(square, square + 2 * ahead);
      (out++)->kind = KIND_DOUBLE_STEP;
    }
  }
  pawn_captures(side, out, square);
}

inline void ep_captures(int side, move_entry*& out, int ep_sq) {
  const int first = side == WHITE ? ep_sq - 17 : ep_sq + 15;
  const int second = side == WHITE ? ep_sq - 15 : ep_sq + 17;
  for (int from : {first, second}) {
    if (code_at(from) == man_code(side, PAWN)) {
      move_entry& m = *out++;
      m.move = make_move_word(from, ep_sq);
      m.kind = KIND_EP;
      m.captured = PAWN;
    }
  }
}

// Captures of one piece. The piece sets tell first whether any enemy man lines up at all.
[[gnu::always_inline]] inline void piece_captures(int side, move_entry*& out, int type, int square) {
  const uint8_t enemy = enemy_flag(side);
  const SquareSet enemies = piece_sets.colour[colour_index(other_colour(side))];
  const int s = square64(square);
  switch (type) {
    case KNIGHT:
      if (attack_sets.knight[s] & enemies) step_captures(enemy, out, square, knight_targets);
      break;
    case KING:
      if (attack_sets.king[s] & enemies) step_captures(enemy, out, square, king_capture_targets);
      break;
    case BISHOP:
      if (attack_sets.diag[s] & enemies)
        for (int r : bishop_rays) ray_capture(enemy, out, square, r);
      break;
    case ROOK:
      if (attack_sets.ortho[s] & enemies)
        for (int r : rook_rays) ray_capture(enemy, out, square, r);
      break;
    case QUEEN:
      if (attack_sets.diag[s] & enemies)
        for (int r : bishop_rays) ray_capture(enemy, out, square, r);
      if (attack_sets.ortho[s] & enemies)
        for (int r : rook_rays) ray_capture(enemy, out, square, r);
      break;
    default:
      break;
  }
}

inline void pawn_capture_moves(int side, move_entry*& out, int square) {
  if (on_promotion_rank(side, square))
    pawn_promotions(side, out, square);
  else
    pawn_captures(side, out, square);
}

// Runs a generator writing from move-stack index `index`; returns the index after its moves.
template <typename Generator>
int from_index(int index, Generator generate) {
  move_entry* out = &move_stack[index];
  generate(out);
  return int(out - move_stack);
}

// The moves of the side's men in piece-list order, pieces first, then pawns, then the
// en-passant captures.
template <void (*piece)(int, move_entry*&, int, int), void (*pawn)(int, move_entry*&, int)>
int all_moves(int side, int start) {
  return from_index(start, [side](move_entry*& out) {
    for (int s = pieces_first(side), end = pieces_end(side); s < end; ++s)
      if (uint32_t e = piece_list[s]) piece(side, out, entry_type(e), entry_square(e));
    for (int s = pawns_first(side), end = pawns_end(side); s < end; ++s)
      if (uint32_t e = piece_list[s]) pawn(side, out, entry_square(e));
    if (int ep = ply_states[ply].ep_sq) ep_captures(side, out, ep);
  });
}

}  // namespace

int gen_castling(int side, int index, int rights) {
  return from_index(index, [&](move_entry*& out) {
    if (chess960)
      castling_moves_960(side, out, rights);
    else
      castling_moves(side, out, rights);
  });
}

int gen_piece_moves(int side, int index, int type, int square) {
  return from_index(index, [&](move_entry*& out) { piece_moves(side, out, type, square); });
}

int gen_pawn_moves(int side, int index, int square) {
  return from_index(index, [&](move_entry*& out) { pawn_moves(side, out, square); });
}

int gen_ep_captures(int side, int index, int ep_sq) {
  return from_index(index, [&](move_entry*& out) { ep_captures(side, out, ep_sq); });
}

int gen_moves(int side, int start) { return all_moves<piece_moves, pawn_moves>(side, start); }

int gen_piece_captures(int side, int index, int type, int square) {
  return from_index(index, [&](move_entry*& out) { piece_captures(side, out, type, square); });
}

int gen_pawn_captures(int side, int index, int square) {
  return from_index(index, [&](move_entry*& out) { pawn_capture_moves(side, out, square); });
}

int gen_captures(int side, int start) { return all_moves<piece_captures, pawn_capture_moves>(side, start); }

void clear_moves(int start, int end) {
  if (end > start) std::memset(&move_stack[start], 0, sizeof(move_entry) * size_t(end - start));
}

int square_attacked(int side, int square) { return attacked_without(side, square, 0); }

}  // namespace board
