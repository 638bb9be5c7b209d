// Writing moves in coordinate form and reading them in algebraic form against
// the legal moves of the position; the board diagram.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"

namespace board {

// Turns moves into text and text back into moves. Output spells out the from and to squares of a
// move, unless castling_text supplies O-O or O-O-O for Chess960. Input is stripped of optional
// characters, parsed into a SanMove pattern and matched against the generated root moves, with
// each match tried on the board for legality. Reading therefore works only at ply 0 and borrows
// the shared move stack, which it clears again before returning.
char* square_to_text(int square, char* buffer) {
  buffer[0] = char('a' + (square & 0xf));
  buffer[1] = char('1' + ((square >> 4) & 0xf));
  buffer[2] = '\0';
  return buffer;
}

void show_board() {
  // The ranks are numbered on the left and the files lettered underneath.
  static const char* const RULE = "   +----+----+----+----+----+----+----+----+\n";
  std::fputs(RULE, stdout);
  for (int rank = 7; rank >= 0; --rank) {
    std::printf(" %c", '1' + rank);
    for (int file = 0; file < 8; ++file) {
      const uint32_t* slot = board[rank * 16 + file];
      std::fputs(" | ", stdout);
      if (!slot) {
        std::fputs("  ", stdout);
        continue;
      }
      // An asterisk marks a Black man, a blank a White one. With the letter this fills the two
      // columns an empty square gets, so the bars stay in line with the rule.
      std::putchar(slot_colour(slot) == BLACK ? '*' : ' ');
      const int type = entry_type(*slot);
      std::putchar(type >= KING && type <= PAWN ? piece_char(type) : '?');
    }
    std::fputs(" |\n", stdout);
    std::fputs(RULE, stdout);
  }
  std::fputs("      a    b    c    d    e    f    g    h\n", stdout);
  std::fflush(stdout);
}

char piece_char(int type) {
  // Indexed by type code, so the order must follow the codes. Entry 0 is a blank, which print_move
  // shows when a move has no promotion.
  static const char chars[] = " kqrbnp";
  return type >= 0 && type <= 6 ? chars[type] : '?';
}

namespace {

// Chess960 castling is written O-O and O-O-O, except under UCI, which writes the king's move
// to its rook (the move's own squares).
const char* castling_text(const move_entry& entry) {
  if (!chess960 || entry.kind != KIND_CASTLE || frame::flag(frame::FLAG_UCI)) return nullptr;
  return king_side_right(castling_right_of(entry.move)) ? "O-O" : "O-O-O";
}

}  // namespace

// The buffer needs 6 bytes: O-O-O and a promotion such as e7e8q both take five characters and a
// terminator.
char* move_text(const move_entry& entry, char* buffer) {
  if (const char* castling = castling_text(entry)) {
    std::snprintf(buffer, 6, "%s", castling);
    return buffer;
  }
  square_to_text(move_from(entry.move), buffer);
  square_to_text(move_to(entry.move), buffer + 2);
  buffer[4] = entry.promotion ? piece_char(entry.promotion) : '\0';
  buffer[5] = '\0';
  return buffer;
}

int print_move(FILE* stream, const move_entry& entry) {
  if (entry.move == 0) return 0;
  if (const char* castling = castling_text(entry)) {
    std::fprintf(stream, "%s ", castling);
    return 1;
  }
  // Both squares are written before fprintf reads either, so they cannot share a buffer.
  char from[3], to[3];
  std::fprintf(stream, "%s%s%c ", square_to_text(move_from(entry.move), from),
               square_to_text(move_to(entry.move), to), piece_char(entry.promotion));
  if (entry.kind == TT_MOVE_MARK) std::fputs("<HT>", stream);
  return 1;
}

namespace {

// Lies just past the real files and ranks, 0 to 7, so it cannot be mistaken for one.
constexpr int ANY = 8;

struct SanMove {
  int target = 0;
  int type = PAWN;
  int from_file = ANY;
  int from_rank = ANY;
  int promotion = 0;
  int castling = 0;  // under Chess960: the right's wing asked for, WHITE_OO or WHITE_OOO; else 0
};

// The cast keeps bytes above 127 from turning negative and passing for the end of the text.
inline bool at_end(char c) { return static_cast<unsigned char>(c) < 32; }

int piece_letter_type(char c) {
  switch (c) {
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'N': return KNIGHT;
    default: return 0;
  }
}


bool starts_with_any(const char* s, const char* a, const char* b, const char* c) {
  return std::strncmp(s, a, std::strlen(a)) == 0 || std::strncmp(s, b, std::strlen(b)) == 0 ||
         std::strncmp(s, c, std::strlen(c)) == 0;
}

// Takes the text after the piece letter: f3 gives a target only, g1f3 a whole start square, bd7 a
// start file and 1f3 a start rank.
bool parse_piece_move(const char* r, SanMove& m) {
  if (is_file_char(r[0]) && is_rank_char(r[1])) {
    if (at_end(r[2])) {
      m.target = text_square(r[0], r[1]);
      return true;
    }
    if (!is_file_char(r[2]) || !is_rank_char(r[3])) return false;
    m.from_file = r[0] - 'a';
    m.from_rank = r[1] - '1';
    m.target = text_square(r[2], r[3]);
    return true;
  }
  if (is_file_char(r[0]) && is_file_char(r[1]) && is_rank_char(r[2])) {
    m.from_file = r[0] - 'a';
    m.target = text_square(r[1], r[2]);
    return true;
  }
  if (is_rank_char(r[0]) && is_file_char(r[1]) && is_rank_char(r[2])) {
    m.from_rank = r[0] - '1';
    m.target = text_square(r[1], r[2]);
    return true;
  }
  return false;
}

// The capture bxc3 arrives here as bc3 and gives start file 1 and target c3. Any character left
// after the squares must be an upper-case piece letter, as in e8Q.
bool parse_pawn_move(const char* s, SanMove& m) {
  if (!is_file_char(s[0])) return false;
  const char* after;
  if (is_rank_char(s[1]) && is_file_char(s[2])) {
    if (!is_rank_char(s[3])) return false;
    m.from_file = s[0] - 'a';
    m.from_rank = s[1] - '1';
    m.target = text_square(s[2], s[3]);
    after = s + 4;
  } else if (is_rank_char(s[1])) {
    m.target = text_square(s[0], s[1]);
    after = s + 2;
  } else if (is_file_char(s[1]) && is_rank_char(s[2])) {
    m.from_file = s[0] - 'a';
    m.target = text_square(s[1], s[2]);
    after = s + 3;
  } else {
    return false;
  }
  if (at_end(*after)) return true;
  m.promotion = piece_letter_type(*after);
  return m.promotion != 0;
}

bool parse_san(const char* s, SanMove& m) {
  const int back_rank = turn == WHITE ? 0 : 7;
  if (starts_with_any(s, "ooo", "000", "OOO") || starts_with_any(s, "oo", "00", "OO")) {
    // Two letters are also a prefix of three, so the longer form has to decide the wing.
    const bool queen_side = starts_with_any(s, "ooo", "000", "OOO");
    m.castling = queen_side ? WHITE_OOO : WHITE_OO;
    m.type = KING;
    m.from_file = 4;
    m.from_rank = back_rank;
    // White king-side gives 0 * 16 + 6 = 6 (g1), Black queen-side 7 * 16 + 2 = 114 (c8).
    m.target = back_rank * 16 + (queen_side ? 2 : 6);
    return true;
  }
  if (int type = piece_letter_type(s[0])) {
    m.type = type;
    return parse_piece_move(s + 1, m);
  }
  return parse_pawn_move(s, m);
}

// The text without the characters algebraic moves may carry or not: checks, captures, '='.
void strip_san(const char* text, char* s, size_t size) {
  size_t n = 0;
  for (const char* c = text; *c && n < size - 1; ++c)
    if (!std::strchr("\n #+-=x", *c)) s[n++] = *c;
  s[n] = '\0';
}

}  // namespace

// Tests the syntax only; no move is generated, so a well-formed but illegal move passes.
bool san_form(const char* text) {
  char s[128];
  strip_san(text, s, sizeof s);
  SanMove want;
  return parse_san(s, want);
}

// Writes `out` only when a matching move proves legal; after SAN_AMBIGUOUS it holds the last of
// them.
int read_san_move(const char* text, move_entry& out) {
  if (ply != 0) return SAN_NONE;
  char s[128];
  strip_san(text, s, sizeof s);
  SanMove want;
  if (!parse_san(s, want)) return SAN_NONE;

  const int end = gen_moves(turn, 0);
  int legal = 0;
  for (int i = 0; i < end; ++i) {
    move_entry& m = move_stack[i];
    const int from = move_from(m.move);
    if (chess960 && want.castling) {
      // The king's start and the rook's file vary: the wing alone names the move.
      if (m.kind != KIND_CASTLE || king_side_right(castling_right_of(m.move)) != (want.castling == WHITE_OO))
        continue;
    } else {
      if (move_to(m.move) != want.target || entry_type(*board[from]) != want.type) continue;
      if (want.from_file != ANY && file_of(from) != want.from_file) continue;
      if (want.from_rank != ANY && rank_of(from) != want.from_rank) continue;
      // Without a promotion letter every promotion to the square matches, so a bare e8 can count
      // several legal moves and end as ambiguous.
      if (want.promotion && m.promotion != want.promotion) continue;
    }
    if (make_move(m, 0)) {
      ++legal;
      out = m;
    }
    // The move is taken back whether or not make_move accepted it, so the next candidate starts
    // from the same position.
    Undo_move(m, 0);
  }
  clear_moves(0, end);
  return legal == 1 ? SAN_LEGAL : legal > 1 ? SAN_AMBIGUOUS : SAN_ILLEGAL;
}

int parse_san_move(const char* text, move_entry& out) {
  const int r = read_san_move(text, out);
  if (r == SAN_AMBIGUOUS && !(frame::settings.flags & frame::FLAG_XBOARD)) std::printf("Ambiguous move\n");
  return r == SAN_LEGAL ? 1 : 0;
}

}  // namespace board
