// Position set-up from FEN and EPD text, with the EPD operations bm, am and id,
// and the check that tells whether the engine can play a position text at all.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"

namespace board {

// Turns FEN or EPD text into the engine's position. SetUpBoard clears the global state,
// setup_from_epd splits the text and reads counters and operations, and setup_from_fen places the
// men and sets turn, rights and en passant square. SetUpBoard then derives material, codes, keys
// and placement, which need all of that to be in place. The board field is first parsed into a
// scratch board and validated, and check_position_text uses the same validation to judge a text
// without touching the current position.
const char* const START_EPD = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id start;";
// These three hold the text none when the last EPD line lacked the operation.
char epd_id[32];
char epd_bm[64];
char epd_am[64];
int setup_move_number = 1;  // the move number of the last set-up position, at least 1

namespace {

constexpr const char* STANDARD_BOARD_FIELD = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
// A field that spells out all 64 squares with seven slashes takes 71 characters, so ordinary
// boards fit easily.
constexpr size_t BOARD_FIELD_MAX = 127;
constexpr size_t SMALL_FIELD_MAX = 15;

// The defaults stand for missing fields: White to move, no castling, no en passant.
struct EpdFields {
  char board_field[BOARD_FIELD_MAX + 1] = "";
  char side = 'w';
  char castling[SMALL_FIELD_MAX + 1] = "-";
  char ep[SMALL_FIELD_MAX + 1] = "-";
  int count = 0;          // fields read, -1 when the text is empty or blank
  bool too_long = false;  // a field did not fit its buffer
};

// Copies the next blank-delimited word; false when it is longer than `max`.
bool read_word(const char*& p, char* out, size_t max) {
  size_t n = 0;
  while (*p && !std::isspace(static_cast<unsigned char>(*p))) {
    // Tested before the store, so a word of exactly `max` characters fits and leaves room for the
    // terminator.
    if (n == max) return false;
    out[n++] = *p++;
  }
  out[n] = '\0';
  return true;
}

void skip_blanks(const char*& p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
}

// The four FEN fields as the scanf format "%s %c %s %s" reads them.
EpdFields read_fields(const char* text) {
  EpdFields f;
  const char* p = text;
  skip_blanks(p);
  if (!*p) {
    f.count = -1;
    return f;
  }
  if (!read_word(p, f.board_field, BOARD_FIELD_MAX)) {
    f.too_long = true;
    return f;
  }
  f.count = 1;
  skip_blanks(p);
  if (!*p) return f;
  // One character is taken and no blank is required after it: wKQkq yields side w and castling
  // field KQkq.
  f.side = *p++;
  f.count = 2;
  skip_blanks(p);
  if (!*p) return f;
  if (!read_word(p, f.castling, SMALL_FIELD_MAX)) {
    f.too_long = true;
    return f;
  }
  f.count = 3;
  skip_blanks(p);
  if (!*p) return f;
  if (!read_word(p, f.ep, SMALL_FIELD_MAX)) {
    f.too_long = true;
    return f;
  }
  f.count = 4;
  return f;
}

// The case of the letter gives the colour. Zero means no piece, and also an empty square on the
// scratch board.
int piece_code(char c) {
  switch (c) {
    case 'K': return WHITE | KING;
    case 'Q': return WHITE | QUEEN;
    case 'R': return WHITE | ROOK;
    case 'B': return WHITE | BISHOP;
    case 'N': return WHITE | KNIGHT;
    case 'P': return WHITE | PAWN;
    case 'k': return BLACK | KING;
    case 'q': return BLACK | QUEEN;
    case 'r': return BLACK | ROOK;
    case 'b': return BLACK | BISHOP;
    case 'n': return BLACK | KNIGHT;
    case 'p': return BLACK | PAWN;
    default: return 0;
  }
}

enum class FieldError { NONE, BAD_CHAR, SHAPE, KINGS, BACK_RANK_PAWN, TOO_MANY };

// Reads a FEN board field into a scratch 0x88 board of colour | type codes.
FieldError parse_board_field(const char* field, uint8_t scratch[128], char* bad_char) {
  std::memset(scratch, 0, 128);
  int rank = 7, file = 0;
  for (const char* c = field; *c; ++c) {
    if (*c == '/') {
      // A slash is accepted only after a full rank and never after the eighth, so `rank` cannot
      // fall below 0.
      if (file != 8 || rank == 0) return FieldError::SHAPE;
      --rank;
      file = 0;
    } else if (*c >= '1' && *c <= '8') {
      file += *c - '0';
      // In 4p4 the count runs 4, 5, 9, and the last step is refused.
      if (file > 8) return FieldError::SHAPE;
    } else if (int code = piece_code(*c)) {
      if (file >= 8) return FieldError::SHAPE;
      scratch[rank * 16 + file++] = uint8_t(code);
    } else {
      *bad_char = *c;
      return FieldError::BAD_CHAR;
    }
  }
  // The text must end exactly at the end of rank 1, which catches missing ranks and a short last
  // one.
  if (rank != 0 || file != 8) return FieldError::SHAPE;
  int kings[2] = {0, 0}, men[2] = {0, 0}, pawns[2] = {0, 0};
  for (int sq = 0; sq < 128; ++sq) {
    if (!scratch[sq]) continue;
    int c = colour_index(scratch[sq] & 32), type = scratch[sq] & 7;
    ++men[c];
    if (type == KING) ++kings[c];
    if (type == PAWN) {
      ++pawns[c];
      if (rank_of(sq) == 0 || rank_of(sq) == 7) return FieldError::BACK_RANK_PAWN;
    }
  }
  // Later steps rely on this: find_king must find a king, and each side's king square must be set
  // once.
  if (kings[0] != 1 || kings[1] != 1) return FieldError::KINGS;
  // Each section of the piece list has 16 slots, and setup_from_fen fills them without a bounds
  // test, so the limits have to hold here.
  if (men[0] > 16 || men[1] > 16 || pawns[0] > 8 || pawns[1] > 8) return FieldError::TOO_MANY;
  return FieldError::NONE;
}

const char* field_error_text(FieldError e) {
  switch (e) {
    case FieldError::SHAPE: return "the board field is not 8 ranks of 8 squares";
    case FieldError::KINGS: return "each side needs exactly one king";
    case FieldError::BACK_RANK_PAWN: return "a pawn stands on the first or last rank";
    case FieldError::TOO_MANY: return "more than 16 men or 8 pawns of one side";
    default: return "bad board field";
  }
}

// Whether `by` attacks `target` on a scratch board.
bool scratch_attacked(const uint8_t scratch[128], int by, int target) {
  // on_board comes first because target plus step may lie outside the scratch array.
  auto holds = [&](int sq, int type) {
    return on_board(sq) && scratch[sq] == uint8_t(by | type);
  };
  for (int s : {33, 31, 18, 14, -31, -33, -14, -18})
    if (holds(target + s, KNIGHT)) return true;
  for (int s : {17, 15, -15, -17, 16, -1, 1, -16})
    if (holds(target + s, KING)) return true;
  // Pawns capture forwards, so White's attackers stand one rank below the target and Black's one
  // above. For e4 (52) these are d3 (35) and f3 (37), or d5 (67) and f5 (69).
  const int pawn_from[2] = {by == WHITE ? target - 17 : target + 15, by == WHITE ? target - 15 : target + 17};
  for (int sq : pawn_from)
    if (holds(sq, PAWN)) return true;
  for (int s : {17, 15, -15, -17, 16, -1, 1, -16}) {
    const bool diagonal = s == 17 || s == 15 || s == -15 || s == -17;
    // Walks to the first man on the line; only that one can attack, and one of the other colour
    // blocks the ray.
    int sq = target + s;
    while (on_board(sq) && !scratch[sq]) sq += s;
    if (!on_board(sq) || (scratch[sq] & 32) != by) continue;
    int type = scratch[sq] & 7;
    if (type == QUEEN || type == (diagonal ? BISHOP : ROOK)) return true;
  }
  return false;
}

int find_king(const uint8_t scratch[128], int colour) {
  for (int sq = 0; sq < 128; ++sq)
    if (scratch[sq] == uint8_t(colour | KING)) return sq;
  return -1;
}

// The whole check of a board field and side to move; the reason goes into `why`.
bool check_fields(const char* board_field, char side_char, uint8_t scratch[128], char* why, size_t why_size,
                  bool* bad_char_found, char* bad_char) {
  FieldError e = parse_board_field(board_field, scratch, bad_char);
  *bad_char_found = e == FieldError::BAD_CHAR;
  if (e == FieldError::BAD_CHAR) {
    std::snprintf(why, why_size, "char: %c unexpected", *bad_char);
    return false;
  }
  if (e != FieldError::NONE) {
    std::snprintf(why, why_size, "%s", field_error_text(e));
    return false;
  }
  // Anything but b counts as White, the same reading setup_from_fen uses for `turn`.
  const int mover = side_char == 'b' ? BLACK : WHITE;
  const int other = other_colour(mover);
  // Such a position would let the mover capture the king. The king search cannot fail here, as the
  // field has passed the one-king test.
  if (scratch_attacked(scratch, mover, find_king(scratch, other))) {
    std::snprintf(why, why_size, "the side not to move is in check");
    return false;
  }
  return true;
}

// Cuts an overlong operand to fit and always terminates it; the 32-byte id keeps 31 characters.
void copy_operand(char* dest, size_t size, const char* src) {
  std::snprintf(dest, size, "%s", src);
}

}  // namespace

// Returns 1 when the text can be set up and otherwise 0 with the reason in `why`. All results go
// to local variables, and the text is not modified, so it can still be passed on for set-up.
int check_position_text(const char* text, char* why, size_t why_size) {
  if (!text) {
    std::snprintf(why, why_size, "no position text");
    return 0;
  }
  EpdFields f = read_fields(text);
  if (f.count <= 0 && !f.too_long) {
    std::snprintf(why, why_size, "empty position text");
    return 0;
  }
  if (f.too_long) {
    std::snprintf(why, why_size, "a field of the position text is too long");
    return 0;
  }
  uint8_t scratch[128];
  bool bad_char;
  char c;
  if (!check_fields(f.board_field, f.count >= 2 ? f.side : 'w', scratch, why, why_size, &bad_char, &c)) return 0;
  // Under Chess960 a castling field that names no castling is refused; standard chess drops
  // such rights at set-up.
  int rights;
  CastlingStarts starts;
  // Runs only when a castling field was given; a missing one has nothing to refuse.
  if (chess960 && f.count >= 3 && !read_castling_960(f.castling, scratch, rights, starts, why, why_size)) return 0;
  return 1;
}

// Expects an empty board and piece list with the section counters at their starts, as SetUpBoard
// leaves them. A bad board field returns 0 before anything is changed; bad castling or en passant
// fields are reported and dropped, and set-up goes on. Keys, material and placement are left to
// the caller.
int setup_from_fen(const char* board_field, char side_char, const char* castling_field, const char* ep_field) {
  uint8_t scratch[128];
  char why[96];
  bool bad_char;
  char c = 0;
  if (!check_fields(board_field, side_char, scratch, why, sizeof why, &bad_char, &c)) {
    if (bad_char)
      std::printf("char: %c unexpected\n", c);
    else
      frame::err_printf("setup_from_fen: %s", why);
    return 0;
  }
  ply_state& root = ply_states[0];
  // Rank 8 down to rank 1, files a to h: the scan order of the FEN board field.
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      const int sq = rank * 16 + file;
      if (!scratch[sq]) continue;
      const int colour = scratch[sq] & 32, type = scratch[sq] & 7;
      // A reference to the section's own counter, so the increment below advances the right one.
      int& end = type == PAWN ? pawns_end(colour) : pieces_end(colour);
      piece_list[end] = make_entry(type, sq);
      // The board takes the slot's address before the counter moves on to the next free slot.
      board[sq] = &piece_list[end++];
      if (type == KING) root.king_sq[colour_index(colour)] = uint8_t(sq);
    }
  }
  turn = side_char == 'b' ? BLACK : WHITE;
  // The engine gets the side that is not to move, leaving the first move to its opponent.
  computer_color = other_colour(turn);

  // Must start from zero: SetUpBoard has filled the record with 0xff, and the rights below are
  // added bit by bit.
  root.castling = 0;
  if (chess960) {
    if (!read_castling_960(castling_field, scratch, root.castling, castling_starts, why, sizeof why)) {
      frame::err_printf("castling rights dropped: %s", why);
      // The second read replaces the refused field with a dash, so the position is still set up.
      read_castling_960("-", scratch, root.castling, castling_starts, why, sizeof why);
    }
    castling_starts.standard_start = side_char != 'b' && std::strcmp(board_field, STANDARD_BOARD_FIELD) == 0;
  } else {
    castling_starts = standard_castling_starts();
  }
  // Skipped under Chess960, where the rights have been read above. The letters add up in any
  // order, and a repeated one changes nothing.
  for (const char* p = castling_field; !chess960 && *p; ++p) {
    int bit = *p == 'K' ? WHITE_OO : *p == 'Q' ? WHITE_OOO : *p == 'k' ? BLACK_OO : *p == 'q' ? BLACK_OOO : 0;
    if (bit) {
      root.castling |= bit;
    } else if (*p != '-') {
      frame::err_printf("castling flag - unexpected char:(%c)", *p);
    }
  }
  // A right stands for king and rook at home; without them castling would move ghosts.
  const struct { int bit, king, rook, colour; char letter; } homes[4] = {
      {WHITE_OO, SQ_E1, SQ_H1, WHITE, 'K'}, {WHITE_OOO, SQ_E1, SQ_A1, WHITE, 'Q'},
      {BLACK_OO, SQ_E8, SQ_H8, BLACK, 'k'}, {BLACK_OOO, SQ_E8, SQ_A8, BLACK, 'q'}};
  for (const auto& h : homes) {
    if (chess960 || !(root.castling & h.bit)) continue;
    // Each right is judged alone: with no rook on h1, K is dropped while Q can stay.
    if (scratch[h.king] != uint8_t(h.colour | KING) || scratch[h.rook] != uint8_t(h.colour | ROOK)) {
      frame::err_printf("castling right %c dropped: king or rook not on its home square", h.letter);
      root.castling &= ~h.bit;
    }
  }

  root.ep_sq = 0;
  if (ep_field[0] != '-') {
    // For e3 this gives 2 * 16 + 4 = 36. The mask brings malformed text into 0 to 255, where the
    // tests below can reject it.
    const int value = ((ep_field[1] - '1') * 16 + (ep_field[0] - 'a')) & 0xff;
    // White to move: the target is on the 6th rank with the black pawn just in front of it.
    const int wanted_rank = turn == WHITE ? 5 : 2;
    const int pawn_sq = turn == WHITE ? value - 16 : value + 16;
    // The first two tests also guard the lookups: once the rank is right, both the target and the
    // pawn's square lie on the board. With White to move, e6 (84) needs a black pawn on e5 (68).
    const bool fits = on_board(value) && rank_of(value) == wanted_rank && !scratch[value] &&
                      scratch[pawn_sq] == uint8_t(other_colour(turn) | PAWN);
    if (fits)
      root.ep_sq = uint8_t(value);
    else
      frame::err_printf("correcting invalid ep_sq: 0x%x\n", value);
  }
  return 1;
}

// Splits `text` in place, so it must be writable and is cut up afterwards. Missing fields are
// replaced with defaults and a warning; empty text or an overlong field returns 0.
int setup_from_epd(char* text) {
  if (!text) return 0;
  EpdFields f = read_fields(text);
  if (f.too_long) {
    frame::err_printf("setup_from_epd - a field is too long: %.60s", text);
    return 0;
  }
  const int n = f.count;
  if (n != 4) {
    frame::err_printf("warning: sscanf has wrong number of arguments (%d)", n);
    // The tests cascade: a text with only a board field falls through all three and gets every
    // default.
    if (n <= 3) {
      frame::log_printf("Assuming no ep_sq.\n");
      std::strcpy(f.ep, "-");
    }
    if (n <= 2) {
      frame::log_printf("Assuming no castling rights.\n");
      std::strcpy(f.castling, "-");
    }
    if (n <= 1) {
      frame::log_printf("Assuming white to move.\n");
      f.side = 'w';
    }
    if (n <= 0) {
      frame::err_printf("setup_from_epd - empty string? %s\n", text);
      return 0;
    }
  }

  char bm[64] = "none", am[64] = "none", id[32] = "none";
  long move_number = 1;
  const char* delims = " ;\n\r\t";
  char* save = nullptr;
  char* token = strtok_r(text, delims, &save);
  if (!token) {
    frame::err_printf("empty buf? %s\n", text);
  } else {
    // After the loop `token` is the last of the n position fields; the next call moves to the
    // first counter or operation.
    for (int skipped = 1; token && skipped < n; ++skipped) token = strtok_r(nullptr, delims, &save);
    if (token) token = strtok_r(nullptr, delims, &save);
    // Tracks which bare number is due: 100 the ply counter, 99 the move number, 98 none. An
    // operation sets it to 1 or 2, so numbers after it are ignored. In "- 0 12" the 0 moves it to
    // 99 and 12 becomes the move number.
    int state = 100;
    for (; token; token = strtok_r(nullptr, delims, &save)) {
      char* target = nullptr;
      size_t size = 0;
      if (std::strcmp(token, "bm") == 0) {
        target = bm, size = sizeof bm, state = 1;
      } else if (std::strcmp(token, "am") == 0) {
        target = am, size = sizeof am, state = 1;
      } else if (std::strcmp(token, "id") == 0) {
        target = id, size = sizeof id, state = 2;
      } else {
        long number = 0;
        // Stops once six significant digits are read, so 1234567 becomes 123456 and the value
        // cannot overflow.
        for (const char* d = token; *d >= '0' && *d <= '9' && number < 100000; ++d) number = number * 10 + (*d - '0');
        if (state == 100) {
          if (number != 0) frame::err_printf("bug: cannot use the plies_since_conversion number yet\n");
          state = 99;
        } else if (state == 99) {
          move_number = number;
          state = 98;
        }
        continue;
      }
      // Takes everything up to the semicolon, so several moves after bm stay together in one
      // operand.
      if (char* operand = strtok_r(nullptr, ";", &save)) copy_operand(target, size, operand);
    }
  }

  // A board that fails validation is fatal here, not a 0 result; check_position_text applies the
  // same board test beforehand.
  if (!setup_from_fen(f.board_field, f.side, f.castling, f.ep)) frame::fatal_printf("setup_from_fen");
  // The counter in the text is not used, so counting starts afresh.
  ply_states[0].plies_since_conversion = 0;
  setup_move_number = move_number > 0 ? int(move_number) : 1;
  copy_operand(epd_bm, sizeof epd_bm, bm);
  copy_operand(epd_am, sizeof epd_am, am);
  copy_operand(epd_id, sizeof epd_id, id);
  return 1;
}

// Clears first, then parses, then derives, because each stage relies on the one before. A null
// text sets up the start position.
int SetUpBoard(char* text) {
  // Leaves 0xff in every byte of the records, so the root fields in use have to be assigned
  // explicitly below.
  std::memset(ply_states, 0xff, sizeof ply_states);
  white_pieces_end = WHITE_PIECES_FIRST;
  white_pawns_end = WHITE_PAWNS_FIRST;
  black_pieces_end = BLACK_PIECES_FIRST;
  black_pawns_end = BLACK_PAWNS_FIRST;
  std::memset(piece_list, 0, sizeof piece_list);
  // Cleared together with the piece list, since its pointers would otherwise lead to empty slots.
  std::memset(board, 0, sizeof board);
  std::memset(move_stack, 0, sizeof move_stack);
  ply = 0;
  reset_rep_lists();

  char default_line[128];
  if (!text) {
    // The default is copied because the parser writes into its text and a string literal must not
    // be modified.
    std::snprintf(default_line, sizeof default_line, "%s", START_EPD);
    text = default_line;
  }
  if (!setup_from_epd(text)) frame::fatal_printf("SetUpBoard failed\n");

  ply_state& root = ply_states[0];
  root.material[0] = root.material[1] = 0;
  for (int s = 0; s < PIECE_SLOTS; ++s) {
    const uint32_t e = piece_list[s];
    if (!e) continue;
    const int type = entry_type(e);
    if (type < KING || type > PAWN) frame::fatal_printf("Bad piece: %d\n", type);
    // Slots from 32 up are Black's, so the shift gives index 0 for White and 1 for Black.
    root.material[s >> 5] += material_unit[type];
  }
  sync_square_codes();
  // Reads turn, rights and en passant square, all set by setup_from_epd above.
  root.hash_key = compute_hash_key();
  root.pawn_key = compute_pawn_key();
  root.placement = int16_t(compute_placement());
  // Enters the starting position as the first occurrence, so a later return to it counts as a
  // repetition. The key must be computed by now.
  rep_push(turn, root.hash_key);
  BOARD_CHECK("SetUpBoard");
  return 1;
}

}  // namespace board
