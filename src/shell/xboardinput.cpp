// The XBoard/console input reader: reading a line while the engine waits (the line reader UCI
// uses too), telling moves from commands, checking moves for legality and recognising command
// words by unique prefix.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"
#include "shell/shell.h"

namespace shell {

char static_inbuf[INPUT_LINE_SIZE];  // the line being read, newline included, until its command is done
board::move_entry user_move;   // the move the reader recognised
int command_error = ERR_NONE;
bool prompt_open = false;  // the line just read was typed after the console's prompt

namespace {

// Compares beginnings only, so "o-o" also matches a line that starts with "o-o-o"; callers must
// test the longer form first.
bool begins(const char* line, const char* a, const char* b, const char* c) {
  return std::strncmp(line, a, std::strlen(a)) == 0 || std::strncmp(line, b, std::strlen(b)) == 0 ||
         std::strncmp(line, c, std::strlen(c)) == 0;
}

// Takes the German initials d, t, l and s beside the English ones, in either case. Zero means the
// letter names no promotion piece.
int promotion_type(char letter) {
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'q': case 'd': return board::QUEEN;
    case 'r': case 't': return board::ROOK;
    case 'b': case 'l': return board::BISHOP;
    case 'n': case 's': return board::KNIGHT;
    default: return 0;
  }
}

// The line is the word "uci" alone: a UCI client's first command.
bool is_uci_entry(const char* line) {
  while (is_blank(*line)) ++line;
  // Only blanks may follow the three letters, so "ucinewgame" is not taken for the entry word.
  if (std::strncmp(line, "uci", 3) != 0) return false;
  for (line += 3; *line; ++line)
    if (!is_blank(*line)) return false;
  return true;
}

const char* side_name(int side) { return side == board::WHITE ? "white" : "black"; }

}  // namespace

// Reads lines until one gives a legal move or a command that ends the wait. Returns 0 with the
// move filled in, 0 after putting a command aside, or the id of "go" or "exit". Bad moves, failed
// commands and other commands that were carried out lead to the next line.
int fread_input(FILE* stream, board::move_entry& move) {
  move.move = 0;
  if (input_pending != 0) {
    frame::log_printf("input: (blocking) fread_input is about to eat input without reducing input_pending (%d chars), "
               "static_inbuf == %s\n",
               input_pending, static_inbuf);
    input_pending = 0;
  }
  for (;;) {
    // While the start-up text is held the prompt waits for the first line: a UCI client that
    // comes late must not read it before its announcement.
    const bool prompt_held = frame::output_held();
    prompt_open = !frame::flag(frame::FLAG_XBOARD) && !prompt_held;
    if (prompt_open) std::printf("%s:", side_name(board::turn));
    if (!wait_for_line(stream, static_inbuf, sizeof static_inbuf, "morv2:input:fread_input:fgets")) continue;
    // prompt_held was taken before the read because read_input_line releases the held text. A
    // console user gets the missing prompt now; a UCI client never sees one.
    if (prompt_held && !frame::flag(frame::FLAG_XBOARD) && !is_uci_entry(static_inbuf)) {
      std::printf("%s:", side_name(board::turn));
      prompt_open = true;
    }
    // The outcome is kept and not reported yet: text that fails as algebraic notation may still be
    // a coordinate move, which is tried next. Only SAN_NONE lets the line go on to be read as a
    // command.
    const int san = board::read_san_move(static_inbuf, move);
    if (san == board::SAN_LEGAL) break;
    if (parse_coord_move(static_inbuf, move)) {
      if (match_legal_move(move, board::ply)) break;
      report_illegal_move(move);
      move.move = 0;
      continue;
    }
    if (san != board::SAN_NONE) {
      report_bad_algebraic_move(san, static_inbuf);
      move.move = 0;
      continue;
    }
    move.move = 0;
    const int id = parse_command(static_inbuf);
    const int r = do_command(id);
    // Zero means the command cannot run at this moment. It is kept for the caller, as do_analyse
    // does when it runs the saved command after its pass.
    if (r == 0) {
      frame::put_aside(id);
      return 0;
    }
    if (r == -1) {
      frame::log_printf("input: do_command() failed for command %d.\n", id);
    } else if (id == CMD_GO || id == CMD_EXIT) {
      return id;
    }
  }
  if (!frame::flag(frame::FLAG_XBOARD)) {
    board::print_move(stdout, move);
    std::fputs(" \n", stdout);
  }
  return 0;
}

void report_illegal_move(const board::move_entry& move) {
  char text[6];
  frame::reply_printf("Illegal move: %s", board::move_text(move, text));
}

// Cuts the blanks and the line end from both sides and escapes control characters, so the reply
// stays on one line whatever was typed.
void report_bad_algebraic_move(int outcome, const char* line) {
  const char* start = line;
  while (*start && is_blank(*start)) ++start;
  int length = 0;
  while (start[length] && start[length] != '\n' && start[length] != '\r') ++length;
  while (length > 0 && is_blank(start[length - 1])) --length;
  char shown[SHOWN_LINE_SIZE];
  escape_controls(start, size_t(length), shown, sizeof shown);
  if (outcome == board::SAN_AMBIGUOUS)
    frame::reply_printf("Error (ambiguous move): %s", shown);
  else
    frame::reply_printf("Illegal move: %s", shown);
}

// Reads to the newline even when the buffer is full, so the rest of a long line is not taken for
// the next command. At most size - 1 characters are kept, while bytes counts all that were read.
// With size 8, ten letters and a newline give 7 kept, bytes 11 and TOO_LONG. END and ERROR are
// returned only when nothing was read; a last line without a newline still counts as a line.
LineRead read_input_line(FILE* stream, char* buffer, size_t size, size_t& bytes) {
  // A client sends its first line at once; one that waits for the banner gets it after this.
  constexpr int FIRST_LINE_WAIT_MS = 300;
  if (frame::output_held()) frame::release_output_without_input(FIRST_LINE_WAIT_MS);
  size_t kept = 0;
  bool too_long = false;
  bytes = 0;
  for (;;) {
    const int c = std::getc(stream);
    if (c == EOF) break;
    ++bytes;
    if (kept + 1 < size)
      buffer[kept++] = char(c);
    else
      too_long = true;
    if (c == '\n') break;
  }
  // At least one byte is always left to clear, so the buffer ends in a NUL and holds nothing of
  // the line before.
  std::memset(buffer + kept, 0, size - kept);
  if (frame::output_held()) frame::release_output(is_uci_entry(buffer));
  if (bytes == 0) return std::feof(stream) ? LineRead::END : LineRead::ERROR;
  return too_long ? LineRead::TOO_LONG : LineRead::LINE;
}

// True only for a line that fitted the buffer. On false the complaint has already been made and
// the caller just reads again; the end of input is fatal.
bool wait_for_line(FILE* stream, char* buffer, size_t size, const char* error_label) {
  size_t bytes = 0;
  frame::waiting_for_input = 1;
  frame::end_if_terminated();
  const LineRead read = read_input_line(stream, buffer, size, bytes);
  frame::waiting_for_input = 0;
  if (read == LineRead::END) frame::fatal_printf("EOF encountered while reading input.");
  if (read == LineRead::ERROR) {
    std::perror(error_label);
    // Without this the error mark would stay on the stream after the failure was reported.
    std::clearerr(stream);
    return false;
  }
  if (read == LineRead::TOO_LONG) {
    refuse_long_line(buffer);
    return false;
  }
  return true;
}

int refuse_long_line(const char* beginning) {
  while (*beginning && is_blank(*beginning)) ++beginning;
  // The word as far as it can be named: a word of a hundred letters is cut for the reply.
  constexpr int NAMED = 32;
  int len = 0;
  while (len < NAMED && beginning[len] && !is_blank(beginning[len])) ++len;
  char word[NAMED + 1];
  std::snprintf(word, sizeof word, "%.*s", len, beginning);
  command_error = ERR_TOO_LONG;
  return command_failed(word);
}

// Reads the form of a move only: squares, castling signs and a promotion letter. Whether it can be
// played is left to match_legal_move. On 0 the move word is empty.
int parse_coord_move(const char* line, board::move_entry& move) {
  move = board::move_entry{};
  // With its newline this line has three characters and would fail the length test below. Squares
  // are rank * 16 + file, so 0x10 is a2 and 0x20 is a3.
  if (std::strncmp(line, "a3", 2) == 0 && std::strlen(line) == 3) {
    move.move = board::make_move_word(0x10, 0x20);
    return 1;
  }
  if (std::strlen(line) < 4) return 0;
  // The long form is tested first because it begins with the short one.
  const bool queen_side = begins(line, "o-o-o", "0-0-0", "O-O-O");
  if (queen_side || begins(line, "o-o", "0-0", "O-O")) {
    // The king starts on file 4 of its back rank: White's short castling is 0x04 to 0x06, Black's
    // long castling 0x74 to 0x72. Chess960 kings may start elsewhere, so that word comes from the
    // board.
    const int back = board::turn == board::WHITE ? 0x00 : 0x70;
    move.move = board::chess960 ? board::castling_move_word(board::turn, !queen_side)
                                : board::make_move_word(back + 4, back + (queen_side ? 2 : 6));
    move.kind = board::KIND_CASTLE;
    return 1;
  }
  if (!board::is_file_char(line[0]) || !board::is_rank_char(line[1]) || !board::is_file_char(line[2]) || !board::is_rank_char(line[3])) return 0;
  move.move = board::make_move_word(board::text_square(line[0], line[1]), board::text_square(line[2], line[3]));
  // The length test above makes index 4 at worst the closing NUL. A letter that names no piece
  // refuses the whole text: "e7e8q" is a promotion, "e7e8x" is no move.
  if (std::isalpha(static_cast<unsigned char>(line[4]))) {
    const int type = promotion_type(line[4]);
    if (!type) {
      move.move = 0;
      return 0;
    }
    move.kind = board::KIND_PROMOTION;
    move.promotion = uint8_t(type);
  }
  return 1;
}

// Finds the generated move with the same squares and tries it on the board, since generated moves
// may still be illegal. On success the caller's entry is replaced by the generated one with all
// its fields. The move stack is used from index 0 and cleared again.
int match_legal_move(board::move_entry& move, int p) {
  using namespace board;
  const int end = gen_moves(turn, 0);
  int found = 0;
  for (int i = 0; i < end && !found; ++i) {
    move_entry& m = move_stack[i];
    if (m.move != move.move) continue;
    // Checked only when a piece was named; otherwise the first legal entry with these squares is
    // taken.
    if (move.kind == KIND_PROMOTION && m.promotion != move.promotion) continue;
    if (make_move(m, p)) {
      move = m;
      found = 1;
    }
    // Taken back even when make_move refused it, because the refused move is still on the board.
    Undo_move(m, p);
  }
  clear_moves(0, end);
  return found;
}

// Looks for a full name first and then for a unique beginning, so a short name that also begins a
// longer one can still be typed. On CMD_UNKNOWN, command_error tells why.
int parse_command(const char* line) {
  command_error = ERR_NONE;
  while (*line && is_blank(*line)) ++line;
  size_t len = 0;
  while (line[len] && !is_blank(line[len])) ++len;
  if (len == 0) {
    command_error = ERR_EMPTY;
    return CMD_UNKNOWN;
  }
  // In UCI mode only the protocol's own words count, written in full.
  const uint8_t known = frame::flag(frame::FLAG_UCI) ? UCI_WORD : CONSOLE_WORD | CONSOLE_EXACT;
  // Words marked CONSOLE_EXACT count in this pass only; the prefix pass below does not look at
  // them.
  for (int id = CMD_UNKNOWN + 1; id < COMMAND_COUNT; ++id) {
    const char* name = command_table[id].name;
    if ((command_table[id].words & known) && std::strlen(name) == len && std::strncmp(name, line, len) == 0) return id;
  }
  if (known == UCI_WORD) {
    command_error = ERR_UNKNOWN;
    return CMD_UNKNOWN;
  }
  // CMD_UNKNOWN also stands for no match yet, so the tests of first rely on its being zero.
  int first = CMD_UNKNOWN;
  for (int id = CMD_UNKNOWN + 1; id < COMMAND_COUNT; ++id) {
    if (!(command_table[id].words & CONSOLE_WORD) || std::strncmp(command_table[id].name, line, len) != 0) continue;
    if (!first) {
      first = id;
      continue;
    }
    if (!frame::flag(frame::FLAG_XBOARD))
      std::fprintf(stderr, "Ambiguous command.(%.*s matches at least %s and %s)\n", int(len), line,
                   command_table[first].name, command_table[id].name);
    command_error = ERR_AMBIGUOUS;
    return CMD_UNKNOWN;
  }
  if (!first) command_error = ERR_UNKNOWN;
  return first;
}

}  // namespace shell
