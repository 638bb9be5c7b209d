// Making a move with the new per-ply state built incrementally, legality decided on
// the way, and taking it back exactly.
#include <cstdio>

#include "board/board.h"
#include "frame/frame.h"

namespace board {

namespace {

// Whatever stood on `to` must already be off through remove_piece, since the slot pointer there is
// simply overwritten. The man keeps its own slot in piece_list, and only the low 16 bits of the
// entry, its square, change.
inline void move_piece(int from, int to) {
  shift_man(from, to);
  uint32_t* slot = board[from];
  board[to] = slot;
  board[from] = nullptr;
  *slot = (*slot & 0xffff0000u) | uint32_t(to);
}

// Takes the squares as the move has them and swaps them, so undo code passes `from` and `to`
// unchanged.
inline void move_back(int from, int to) { move_piece(to, from); }

// The slot is zeroed, not closed up: the generators skip zero entries, and undo can put the man
// back in the same place in the list. board[square] still points at the dead slot afterwards, so
// the caller has to overwrite or clear it.
inline void remove_piece(ply_state& before, int square) {
  uint32_t* slot = board[square];
  // The type is read from the entry, so this has to come before the entry is zeroed.
  take_man(square, slot_colour(slot), entry_type(*slot));
  *slot = 0;
  before.captured_slot = slot;
}

// The type comes from the caller because the entry was zeroed when the man was taken; the colour
// still follows from the slot itself.
inline void restore_captured(const ply_state& before, int square, int type) {
  uint32_t* slot = before.captured_slot;
  *slot = make_entry(type, square);
  board[square] = slot;
  put_man(square, slot_colour(slot), type);
}

// The opponent's signature in the new record loses one captured piece.
inline void mat_update(ply_state& next, int opponent, int captured) {
  if (captured < QUEEN || captured > PAWN) frame::fatal_printf("Bad piece (mat_update): %d\n", captured);
  next.material[colour_index(opponent)] -= material_unit[captured];
}

inline void material_promo_update(ply_state& next, int mover, int promotion, int captured) {
  if (promotion < QUEEN || promotion > KNIGHT)
    frame::fatal_printf("Bad piece (material_promo_update): %d\n", promotion);
  // Zero passes, meaning a promotion without capture. A pawn does not, since none can stand on a
  // promotion rank.
  if (captured < 0 || captured > KNIGHT || captured == KING)
    frame::fatal_printf("Bad piece (material_promo_update2): %d\n", captured);
  next.material[colour_index(mover)] += material_unit[promotion] - MAT_PAWN;
  next.material[colour_index(other_colour(mover))] -= material_unit[captured];
}

// The placement value of a man on a square by its code, negative for Black's men.
struct SignedPlacement {
  // Indexed by the man's code directly, so a lookup needs no branch on colour; codes that stand
  // for no man stay zero.
  int8_t value[CODE_BLACK + PAWN + 1][128];
};
constexpr SignedPlacement build_signed_placement() {
  SignedPlacement t{};
  for (int type = KING; type <= PAWN; ++type)
    for (int sq = 0; sq < 128; ++sq) {
      t.value[CODE_WHITE | type][sq] = int8_t(placement_of(type, sq));
      t.value[CODE_BLACK | type][sq] = int8_t(-placement_of(type, sq));
    }
  return t;
}
constexpr SignedPlacement signed_placement = build_signed_placement();

// The hash keys of a man by its code, by square.
struct KeysByCode {
  const Key* keys[CODE_BLACK + PAWN + 1];
};
// Only the addresses of the hash_keys rows are stored, and those are constants. The table can
// therefore be built at compile time although init_hash_keys fills in the keys at run time.
constexpr KeysByCode build_keys_by_code() {
  KeysByCode t{};
  for (int type = KING; type <= PAWN; ++type) {
    t.keys[CODE_WHITE | type] = hash_keys[0][type - 1];
    t.keys[CODE_BLACK | type] = hash_keys[1][type - 1];
  }
  return t;
}
constexpr KeysByCode keys_by_code = build_keys_by_code();
inline const Key* keys_of_code(int code) { return keys_by_code.keys[code]; }

// A change of the placement sum in the mover's favour.
inline void add_placement(ply_state& next, int mover, int gain) {
  // The sum is kept from White's side, so a gain for Black lowers it.
  next.placement = int16_t(next.placement + (mover == WHITE ? gain : -gain));
}

// XOR is its own inverse, so only a right that was held and is now gone may be toggled; touching
// any other would put a stray key into the hash.
inline void xor_lost_castling_keys(Key& key, int old_rights, int new_rights) {
  for (int bit : {WHITE_OO, BLACK_OO, WHITE_OOO, BLACK_OOO})
    if ((old_rights & bit) && !(new_rights & bit)) key ^= castling_key(bit);
}

// The same by the keys of the position set up, whose rights go by the rooks' start files
// under Chess960 (in standard chess they are the keys above).
inline void xor_lost_right_keys(Key& key, int old_rights, int new_rights) {
  for (int bit : {WHITE_OO, BLACK_OO, WHITE_OOO, BLACK_OOO})
    if ((old_rights & bit) && !(new_rights & bit)) key ^= castling_starts.key[right_index(bit)];
}

// Rights lost by a piece leaving or entering a king or rook start square; 1 when any changed.
// A right is held only while its king and rook stand at home, so only their squares take
// rights away.
inline int update_castling_rights(ply_state& next, int from, int to) {
  // Each square's mask clears the rights that depend on it. From the standard start squares with
  // all rights held, a king leaving e1 gives 15 & 12 = 12, and a rook from h1 capturing on h8
  // costs each side its king-side right.
  const int r = next.castling & castling_starts.keep[from] & castling_starts.keep[to];
  const bool changed = r != next.castling;
  next.castling = r;
  return changed;
}

// Reads the king's square from the new record and the men from the board, so both must already
// show the move, king_sq included when the king itself moved.
inline bool king_attacked(const ply_state& next, int mover) {
  return square_attacked(other_colour(mover), next.king_sq[colour_index(mover)]) != 0;
}

// The king safety of the position at each ply, worked out when first asked for: every move
// made from a position asks, and before the move touches the board.
KingSafety king_safety_cache[MAX_PLY_STATES];

// Looks outward from the mover's king at each enemy slider lined up with it and counts the men
// between: none means check, exactly one of the mover's own means that man is pinned. Two or more
// shield the king whichever single one moves away.
[[gnu::noinline]] void work_out_king_safety(KingSafety& k, const ply_state& st, int mover) {
  k.key = st.hash_key;
  k.known = true;
  k.checked = false;
  k.pinned = 0;
  const int opponent = other_colour(mover);
  const int king = st.king_sq[colour_index(mover)];
  const int t = square64(king);
  const SquareSet own = piece_sets.colour[colour_index(mover)];
  const SquareSet enemy = piece_sets.colour[colour_index(opponent)];
  const SquareSet occupied = own | enemy;
  const SquareSet* type = piece_sets.type;
  SquareSet sliders = ((attack_sets.ortho[t] & (type[ROOK] | type[QUEEN])) |
                       (attack_sets.diag[t] & (type[BISHOP] | type[QUEEN]))) & enemy;
  for (; sliders; sliders &= sliders - 1) {
    const SquareSet between = attack_sets.between[t][first_square(sliders)] & occupied;
    // `between & (between - 1)` drops the lowest man, so zero there means a single blocker; it
    // counts as pinned only if it is the mover's own.
    if (!between)
      k.checked = true;
    else if (!(between & (between - 1)) && (between & own))
      k.pinned |= between;
  }
  if (!k.checked)
    k.checked = ((attack_sets.knight[t] & type[KNIGHT]) | (attack_sets.king[t] & type[KING]) |
                 (attack_sets.pawn_from[colour_index(opponent)][t] & type[PAWN])) & enemy;
  // In check every square is suspect, because any move may fail to answer the check; otherwise
  // only the pinned men's squares are.
  k.suspects = k.checked ? ~SquareSet(0) : k.pinned;
}

inline const KingSafety& king_safety(int p, int mover) {
  KingSafety& k = king_safety_cache[p];
  const ply_state& st = ply_states[p];
  // The record at a ply is overwritten by each move tried from the ply before, so a cached answer
  // holds only while the hash key is still the one it was worked out for.
  if (!k.known || k.key != st.hash_key) work_out_king_safety(k, st, mover);
  return k;
}

// After a move of a man other than the king from `from` to `to`: a king that was not in check
// is attacked only when a pinned man left the line of its pin.
bool exposes_king(const KingSafety& safety, const ply_state& next, int mover, int from, int to) {
  // `safety` must describe the position before the move. A man that is not suspect cannot uncover
  // the king, which settles most moves with one bit test.
  if (!(safety.suspects & square_bit(from))) return false;
  if (safety.checked) return king_attacked(next, mover);
  const int king = next.king_sq[colour_index(mover)];
  // Compares the directions from the king to the two squares. With the king on e1 (4), a rook
  // pinned on e2 (20) that goes to e5 (68) gives differences 16 and 64, both up the file, so it
  // still shields; going to h2 (23) gives 19, off the file.
  return attack_step[from - king + ATTACK_OFFSET] != attack_step[to - king + ATTACK_OFFSET];
}

// Changes the board first and tests legality as early as it can, so an illegal move skips the key
// and placement work. On a return of 0 the board still has the move on it and `next` is only
// partly filled.
int make_normal(move_entry& entry, ply_state& before, ply_state& next, const KingSafety& safety, int mover,
                int from, int to) {
  const int opponent = other_colour(mover);
  const int captured = entry.captured;
  if (is_tactical(entry)) {
    remove_piece(before, to);
    next.plies_since_conversion = 0;
    mat_update(next, opponent, captured);
  }
  // Read before the move, while the man still stands on `from`.
  const int code = code_at(from);
  const int type = code & CODE_TYPE;
  move_piece(from, to);
  // Has to precede the legality test, which looks the king up in `next`.
  if (type == KING) next.king_sq[colour_index(mover)] = uint8_t(to);
  if (type == PAWN) next.plies_since_conversion = 0;
  // The cached safety belongs to the king's old square, so a king move needs the full attack test.
  if (type == KING ? king_attacked(next, mover) : exposes_king(safety, next, mover, from, to)) return 0;

  const Key* const keys = keys_of_code(code);
  const Key moved = keys[from] ^ keys[to];
  next.hash_key ^= side_key() ^ moved;
  const int8_t* const values = signed_placement.value[code];
  // The values carry their colour's sign, so one formula serves both sides: a White man going from
  // 5 to 8 gains 3, and taking a Black man stored as -10 makes it 3 - (-10) = 13.
  int placement = values[to] - values[from];
  if (captured) {
    const int victim = man_code(opponent, captured);
    const Key taken = keys_of_code(victim)[to];
    next.hash_key ^= taken;
    if (captured == PAWN) next.pawn_key ^= taken;
    placement -= signed_placement.value[victim][to];
  }
  next.placement = int16_t(next.placement + placement);
  if (type == PAWN) next.pawn_key ^= moved;
  // A cheap filter: most moves touch no start square of a king or rook that still has a right.
  // `before` keeps the old rights, so the lost ones can be told by comparison afterwards.
  if (before.castling && (square_bit(from) | square_bit(to)) & castling_starts.squares &&
      update_castling_rights(next, from, to)) {
    xor_lost_right_keys(next.hash_key, before.castling, next.castling);
    next.plies_since_conversion = 0;
  }
  return 1;
}

int make_double_step(ply_state& next, const KingSafety& safety, int mover, int from, int to) {
  move_piece(from, to);
  if (exposes_king(safety, next, mover, from, to)) return 0;
  // Flips the rank to the one passed over: e2 (0x14) gives e3 (0x24), and e7 (0x64) gives e6
  // (0x54).
  next.ep_sq = uint8_t(from ^ 0x30);
  const Key* const keys = keys_of_code(man_code(mover, PAWN));
  const Key moved = keys[from] ^ keys[to];
  // The en-passant key goes in after every double step, whether or not an enemy pawn can capture;
  // make_move takes it out again on the next move by the same ep_sq.
  next.hash_key ^= side_key() ^ moved ^ ep_key(next.ep_sq);
  next.pawn_key ^= moved;
  return 1;
}

int make_en_passant(ply_state& before, ply_state& next, int mover, int from, int to) {
  const int opponent = other_colour(mover);
  const int victim_square = mover == WHITE ? to - 16 : to + 16;
  remove_piece(before, victim_square);
  // No man moves onto the victim's square, so the pointer to its zeroed slot must be cleared here.
  board[victim_square] = nullptr;
  move_piece(from, to);
  // The pin data is not enough, since two men leave the same rank at once. With king a5, pawns b5
  // and c5 and an enemy rook h5, two men stand between, so neither counts as pinned, yet the
  // capture opens the rank.
  if (king_attacked(next, mover)) return 0;
  mat_update(next, opponent, PAWN);
  // `to ^ 0x10` is the victim's square for either side: d6 (0x53) gives d5 (0x43), and d3 (0x23)
  // gives d4 (0x33).
  const Key pawns = piece_key(mover, PAWN, from) ^ piece_key(mover, PAWN, to) ^
                    piece_key(opponent, PAWN, to ^ 0x10);
  next.hash_key ^= side_key() ^ pawns;
  next.pawn_key ^= pawns;
  return 1;
}

int make_castling(const ply_state& before, ply_state& next, int mover, int to) {
  const int opponent = other_colour(mover);
  const int back = mover == WHITE ? 0x00 : 0x70;
  const bool king_side = to == back + 6;
  const int rook_from = king_side ? back + 7 : back;
  const int rook_to = king_side ? back + 5 : back + 3;
  const int king_from = back + 4;
  move_piece(rook_from, rook_to);
  move_piece(king_from, to);
  const int step = king_side ? 1 : -1;
  // Covers the king's start, transit and target squares, with both men already moved: 4, 5, 6 for
  // White's king side and 4, 3, 2 for the queen side. The b-file square is not tested, as the king
  // does not cross it.
  for (int sq = king_from; sq != to + step; sq += step)
    if (square_attacked(opponent, sq)) return 0;
  next.king_sq[colour_index(mover)] = uint8_t(to);
  next.castling &= mover == WHITE ? ~3 : ~12;
  next.hash_key ^= side_key();
  if (to != SQ_G1 && to != SQ_C1 && to != SQ_G8 && to != SQ_C8)
    frame::err_printf("update_hash_castling - invalid destination\n");
  else
    next.hash_key ^= piece_key(mover, KING, king_from) ^ piece_key(mover, KING, to) ^
                     piece_key(mover, ROOK, rook_from) ^ piece_key(mover, ROOK, rook_to);
  xor_lost_castling_keys(next.hash_key, before.castling, next.castling);
  return 1;
}

// The pawn's slot is zeroed and remembered in `before`, and the new piece gets a fresh slot at the
// end of the mover's pieces. Undo relies on both.
int make_promotion(move_entry& entry, ply_state& before, ply_state& next, const KingSafety& safety, int mover,
                   int from, int to) {
  const int opponent = other_colour(mover);
  const int captured = entry.captured;
  const int promotion = entry.promotion;
  if (captured) {
    remove_piece(before, to);
    if (before.castling && chess960) {
      lose_rights_960(next, from, to);
    } else if (before.castling) {
      int r = next.castling;
      // The pawn comes from its seventh rank, so only a rook captured in its corner can cost a
      // right, and that right is the opponent's.
      if (mover == WHITE) {
        if (to == SQ_H8) r &= ~BLACK_OO;
        else if (to == SQ_A8) r &= ~BLACK_OOO;
      } else {
        if (to == SQ_H1) r &= ~WHITE_OO;
        else if (to == SQ_A1) r &= ~WHITE_OOO;
      }
      if (r != next.castling) {
        xor_lost_castling_keys(next.hash_key, before.castling, r);
        next.castling = r;
      }
    }
  }
  uint32_t* pawn = board[from];
  before.promoted_slot = pawn;
  *pawn = 0;
  board[from] = nullptr;
  take_man(from, mover, PAWN);
  int& end = pieces_end(mover);
  uint32_t* slot = &piece_list[end++];
  *slot = make_entry(promotion, to);
  board[to] = slot;
  put_man(to, mover, promotion);
  if (exposes_king(safety, next, mover, from, to)) return 0;
  material_promo_update(next, mover, promotion, captured);
  add_placement(next, mover, placement_of(promotion, to) + placement_of(captured, to));
  next.hash_key ^= side_key() ^ piece_key(mover, PAWN, from) ^ piece_key(mover, promotion, to);
  if (captured) next.hash_key ^= piece_key(opponent, captured, to);
  // The pawn key loses just the promoting pawn; a man captured on the last rank is never a pawn.
  next.pawn_key ^= piece_key(mover, PAWN, from);
  return 1;
}

#ifndef NDEBUG
// The new position is checked as its side to move will see it.
void check_after_make() {
  // make_move leaves `ply` and `turn` alone, so they are advanced for the check and then put back.
  ++ply;
  turn = other_colour(turn);
  assert_consistent("make_move");
  --ply;
  turn = other_colour(turn);
}
#endif

// The kinds other than a normal move, each rarer than a normal move by far.
[[gnu::noinline]] int make_special(move_entry& entry, ply_state& before, ply_state& next,
                                   const KingSafety& safety) {
  const int mover = turn;
  const int from = move_from(entry.move);
  const int to = move_to(entry.move);
  switch (entry.kind) {
    case KIND_DOUBLE_STEP:
      next.plies_since_conversion = 0;
      return make_double_step(next, safety, mover, from, to);
    case KIND_EP:
      next.plies_since_conversion = 0;
      return make_en_passant(before, next, mover, from, to);
    case KIND_CASTLE:
      next.plies_since_conversion = 0;
      return chess960 ? make_castling_960(before, next, mover, entry.move) : make_castling(before, next, mover, to);
    case KIND_PROMOTION:
      next.plies_since_conversion = 0;
      return make_promotion(entry, before, next, safety, mover, from, to);
    case TT_MOVE_MARK:
      frame::abort_printf("trying to execute hashmove");
    default:
      next.plies_since_conversion = 0;
      std::printf("warning: make_move oops\n");
      return 1;
  }
}

}  // namespace

// The safety is worked out as an argument, before the other overload touches the board.
int make_move(move_entry& entry, int p) { return make_move(entry, p, king_safety(p, turn)); }

// Writes the record at p + 1 and leaves that at p intact but for the slots kept for undo. `turn`
// must be the mover's colour, and `ply` and `turn` are the caller's to advance. A return of 0
// means the king was left in attack; the move is still on the board, so Undo_move has to follow in
// that case too.
int make_move(move_entry& entry, int p, const KingSafety& safety) {
  ply_state& before = ply_states[p];
  ply_state& next = ply_states[p + 1];
  next = before;
  next.plies_since_conversion = before.plies_since_conversion + 1;
  // Zero can mean "none" because square 0 is a1, never an en-passant square. The right lasts one
  // move, so its key leaves the hash whatever is played.
  if (before.ep_sq) {
    next.hash_key ^= ep_key(before.ep_sq);
    next.ep_sq = 0;
  }
  const int legal = entry.kind == KIND_NORMAL
                        ? make_normal(entry, before, next, safety, turn, move_from(entry.move), move_to(entry.move))
                        : make_special(entry, before, next, safety);
#ifndef NDEBUG
  if (legal) check_after_make();
#endif
  return legal;
}

const KingSafety& king_safety() { return king_safety(ply, turn); }

// After this even a record whose key matches is worked out afresh.
void forget_king_safety() {
  for (KingSafety& k : king_safety_cache) k.known = false;
}

namespace {

// Taking back the kinds other than a normal move and a double step.
[[gnu::noinline]] int undo_special(move_entry& entry, const ply_state& before) {
  const int from = move_from(entry.move);
  const int to = move_to(entry.move);
  switch (entry.kind) {
    case KIND_EP:
      move_back(from, to);
      restore_captured(before, turn == WHITE ? to - 16 : to + 16, PAWN);
      break;
    case KIND_CASTLE:
      if (chess960) {
        undo_castling_960(entry.move);
        break;
      }
      move_back(from, to);
      // The king's target square tells which rook to bring home.
      if (to == SQ_G1) move_back(SQ_H1, SQ_F1);
      else if (to == SQ_G8) move_back(SQ_H8, SQ_F8);
      else if (to == SQ_C1) move_back(SQ_A1, SQ_D1);
      else if (to == SQ_C8) move_back(SQ_A8, SQ_D8);
      break;
    case KIND_PROMOTION: {
      *board[to] = 0;
      take_man(to, turn, entry.promotion);
      if (entry.captured)
        restore_captured(before, to, entry.captured);
      else
        board[to] = nullptr;
      uint32_t* pawn = before.promoted_slot;
      *pawn = make_entry(PAWN, from);
      board[from] = pawn;
      put_man(from, turn, PAWN);
      // Moves are taken back in reverse order, so the promoted piece is the last in its side's
      // list and shortening the list drops exactly its slot.
      --pieces_end(turn);
      break;
    }
    default:
      frame::log_printf("Undo_move: couldn't undo special move\n");
      return 0;
  }
  return 1;
}

}  // namespace

// Only the board, piece list and piece sets are reversed; keys, rights and counts need nothing, as
// the record at p was never overwritten. `turn` must again be the side that made the move.
int Undo_move(move_entry& entry, int p) {
  const ply_state& before = ply_states[p];
  if (entry.kind <= KIND_DOUBLE_STEP) {
    const int to = move_to(entry.move);
    // The mover leaves first, since move_back clears board[to]; restoring the captured man before
    // that would lose its pointer.
    move_back(move_from(entry.move), to);
    if (is_tactical(entry)) restore_captured(before, to, entry.captured);
  } else if (!undo_special(entry, before)) {
    return 1;
  }
  BOARD_CHECK("Undo_move");
  return 1;
}

int count_legal_moves(uint32_t preferred, move_entry* pick) {
  // Writes from index 0 of the move stack, so no list in use may lie there. It works on the
  // current `ply` and `turn`.
  const int end = gen_moves(turn, 0);
  int legal = 0;
  move_entry chosen{};
  for (int i = 0; i < end; ++i) {
    move_entry& m = move_stack[i];
    if (make_move(m, ply)) {
      ++legal;
      // The first legal move is kept until the preferred one turns up; with no legal move
      // `chosen.move` stays 0.
      if (!chosen.move || (preferred && m.move == preferred && chosen.move != preferred)) chosen = m;
    }
    Undo_move(m, ply);
  }
  // The generators set only the fields a move needs, so used entries must go back to zero or a
  // later quiet move would inherit an old capture or kind.
  clear_moves(0, end);
  if (pick) *pick = chosen;
  return legal;
}

}  // namespace board
