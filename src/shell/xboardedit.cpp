// Edit mode, where a position is entered piece by piece.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

namespace {

using namespace board;

uint8_t edit_board[128];  // the position being entered, colour | type per 0x88 square

int piece_type_of_letter(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'N': return KNIGHT;
    case 'P': return PAWN;
    default: return 0;
  }
}

// A byte of the line as the replies show it: a control byte written \xNN; the newline stays as
// it is, and a NUL (where a short line ended) shows as nothing, as on a terminal.
const char* shown_byte(char c, char* out, size_t size) {
  if (c == '\n' || c == '\0') {
    std::snprintf(out, size, "%s", c == '\n' ? "\n" : "");
    return out;
  }
  return escape_controls(&c, 1, out, size);
}

char fen_letter(uint8_t code) {
  static const char white[] = "?KQRBNP";
  const int type = code & 7;
  const char c = type >= KING && type <= PAWN ? white[type] : '?';
  return (code & 32) && c != '?' ? char(std::tolower(static_cast<unsigned char>(c))) : c;
}

// The FEN text of the edit board, with the castling rights its kings and rooks allow.
void edit_board_fen(char* out, size_t size) {
  size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) out[n++] = c;
  };
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const uint8_t code = edit_board[rank * 16 + file];
      if (!code) {
        ++empty;
        continue;
      }
      if (empty) put(char('0' + empty));
      empty = 0;
      put(fen_letter(code));
    }
    if (empty) put(char('0' + empty));
    if (rank) put('/');
  }
  put(' ');
  put(turn == WHITE ? 'w' : 'b');
  put(' ');
  const uint8_t wk = WHITE | KING, wr = WHITE | ROOK, bk = BLACK | KING, br = BLACK | ROOK;
  const size_t castling_start = n;
  if (edit_board[SQ_E1] == wk && edit_board[SQ_H1] == wr) put('K');
  if (edit_board[SQ_E1] == wk && edit_board[SQ_A1] == wr) put('Q');
  if (edit_board[SQ_E8] == bk && edit_board[SQ_H8] == br) put('k');
  if (edit_board[SQ_E8] == bk && edit_board[SQ_A8] == br) put('q');
  if (n == castling_start) put('-');
  for (const char* tail = " - 0 0 "; *tail; ++tail) put(*tail);
  out[n] = '\0';
}

}  // namespace

int edit_mode() {
  frame::log_printf("do_command: entered edit mode.\n");
  std::memset(edit_board, 0, sizeof edit_board);
  std::printf("edit mode: Nc3 , c (change side), . (end editing) are valid cmds\n");
  int colour = WHITE;
  char line[INPUT_LINE_SIZE];
  for (;;) {
    std::memset(line, 0, sizeof line);  // a short last line must not show what was read before
    if (!wait_for_line(stdin, line, sizeof line, "morv2:input:edit:fgets")) continue;
    if (std::strncmp(line, "black", 5) == 0) {
      colour = BLACK;
      continue;
    }
    if (std::strncmp(line, "white", 5) == 0) {
      colour = WHITE;
      continue;
    }
    if (line[0] == '.') break;
    char shown[2][8];
    if (!std::isalpha(static_cast<unsigned char>(line[0]))) {
      std::printf("ignoring: %s\n", shown_byte(line[0], shown[0], sizeof shown[0]));
      continue;
    }
    if (std::tolower(static_cast<unsigned char>(line[0])) == 'c') {
      colour = board::other_colour(colour);
      continue;
    }
    const int type = piece_type_of_letter(line[0]);
    // Leaving early keeps the position from before "edit": the pieces so far may not make one.
    if (!type) {
      std::printf("unrecognized: %c, returning.\n", line[0]);
      return 1;
    }
    if (line[1] < 'a' || line[1] > 'h' || line[2] < '1' || line[2] > '8') {
      std::printf("unexpected: inbuf[1]: %s inbuf[2]: %s\n", shown_byte(line[1], shown[0], sizeof shown[0]),
                  shown_byte(line[2], shown[1], sizeof shown[1]));
      return 1;
    }
    edit_board[board::text_square(line[1], line[2])] = uint8_t(colour | type);
  }
  char fen[128];
  edit_board_fen(fen, sizeof fen);
  std::printf("tmp: %s\n", fen);
  char why[96];
  if (!check_position_text(fen, why, sizeof why)) {
    frame::err_printf("edit: %s", why);
    command_error = ERR_FAILED;
    return command_failed("");
  }
  search::new_position(fen);
  mark_setup(the_game);
  return 1;
}

}  // namespace shell
