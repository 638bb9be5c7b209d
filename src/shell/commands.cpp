// The command interpreter: the XBoard protocol and console commands, when each may run
// during a search, their arguments and their error replies.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "harness/harness.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

namespace {

using board::BLACK;
using board::WHITE;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text after the command word and its blanks.
const char* arguments() {
  const char* p = static_inbuf;
  while (*p && is_blank(*p)) ++p;
  while (*p && !is_blank(*p)) ++p;
  while (*p && is_blank(*p)) ++p;
  return p;
}

// Copies the next blank-delimited word (cut to the buffer); false when there is none.
bool next_word(const char*& p, char* out, size_t size) {
  while (*p && is_blank(*p)) ++p;
  size_t n = 0;
  while (*p && !is_blank(*p)) {
    if (n + 1 < size) out[n++] = *p;
    ++p;
  }
  out[n] = '\0';
  return n > 0;
}

// Reads the next word as a decimal number; the target keeps its value when there is none.
bool next_int(const char*& p, int& target) {
  const char* start = p;
  while (*start && is_blank(*start)) ++start;
  char* end = nullptr;
  const long value = std::strtol(start, &end, 10);
  if (end == start) return false;
  target = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
  p = end;
  while (*p && !is_blank(*p)) ++p;
  return true;
}

// A base time as the protocol writes it: minutes, or minutes:seconds.
bool next_base_time(const char*& p, int& seconds) {
  char word[32];
  if (!next_word(p, word, sizeof word)) return false;
  char* end = nullptr;
  const long minutes = std::strtol(word, &end, 10);
  if (end == word || minutes < 0) return false;
  long secs = 0;
  if (*end == ':') {
    const char* s = end + 1;
    secs = std::strtol(s, &end, 10);
    if (end == s || secs < 0 || secs > 59) return false;
  }
  if (*end || minutes > INT_MAX / 60) return false;
  const long total = minutes * 60 + secs;
  // The clock holds the base in centiseconds.
  if (total > INT_MAX / 100) return false;
  seconds = int(total);
  return true;
}

const char* colour_name_upper(int colour) { return colour == WHITE ? "WHITE" : "BLACK"; }

int not_legal_now(int id) {
  command_error = 4;
  return command_failed(command_table[id]);
}

int not_implemented(int id) {
  command_error = 16;
  return command_failed(command_table[id]);
}

int execution_failed() {
  command_error = 64;
  return command_failed("");
}

void print_help() {
  static const char* const lines[] = {
      "xboard [Set xboard compatibility]",
      "bd [Show board]",
      "list [Show game moves]",
      "undo [Takeback one half move]",
      "edit [Input a chess position]",
      "switch [Switch sides]",
      "white",
      "depth",
      "post [Show main line]",
      "save",
      "random",
      "quit [Exit program]",
      "material",
      "easy [Permanent brain OFF]",
      "hard [Permanent brain ON ]",
      "hash [Toggle transposition table usage]",
      "reverse",
      "book [admin | on | off | status | <book_file>]",
      "remove [Take back one full move]",
      "force [Accept moves from both sides]",
      "both [Computer vs. computer]",
      "black",
      "clock",
      "hint",
      "get",
      "new",
      "go [Leave force mode. Make computer play a move]",
      "help [This screen.]",
      "nopost [Do not show main line]",
      "otim [Set opponents remaining time in 1/100 s]",
      "time [Set computers remaining time in 1/100 s]",
      "level [Set game time format, e.g. level 0 5 0]",
      "ponder [Toggle permanent brain usage]",
      "setup [Set position up from FEN or EPD String]",
  };
  std::printf("commands:\n");
  for (const char* line : lines) std::printf("%s\n", line);
}

void bogomips() {
  std::printf("Calculating bogomips number..");
  std::fflush(stdout);
  unsigned long loops = 2, elapsed = 0;
  for (;;) {
    const uint32_t start = search::clock_cs();
    // The counter lives in memory, so every step really reads and writes it.
    volatile unsigned long counter = loops;
    while (counter > 0) counter = counter - 1;
    elapsed = (search::clock_cs() - start) / 100 * 1000;
    if (elapsed >= 1000) break;
    loops <<= 1;
    if (loops == 0) {
      std::printf("failed\n");
      return;
    }
  }
  const unsigned long quotient = loops / elapsed;
  std::printf("ok - %lu.%02lu BogoMips\n", quotient / 100, quotient % 100);
}

int book_command() {
  const char* p = arguments();
  char word[128];
  if (!next_word(p, word, sizeof word)) std::strcpy(word, "status");
  if (std::strcmp(word, "admin") == 0) {
    // The book builder leaves the start position on the board; the game's position must come back.
    board::PositionSnapshot snapshot;
    board::save_position(snapshot);
    book::book_up(stdin);
    input_pending = 0;  // the administration read standard input itself: what was counted is gone
    board::restore_position(snapshot);
  } else if (std::strcmp(word, "on") == 0) {
    if (book::book_file)
      frame::settings.flags |= frame::FLAG_BOOK;
    else
      std::printf("No book loaded.\n");
  } else if (std::strcmp(word, "off") == 0) {
    frame::settings.flags &= ~frame::FLAG_BOOK;
  } else if (std::strcmp(word, "status") == 0) {
    book::book_status();
  } else if (book::open_book(word, &book::book_file)) {
    frame::settings.flags |= frame::FLAG_BOOK;
    std::printf("Using book %s.\n", word);
  } else {
    frame::settings.flags &= ~frame::FLAG_BOOK;
  }
  return 1;
}

int level_command() {
  const char* p = arguments();
  int moves = 0, base_seconds = 0, increment = 0;
  // A partial control would leave a half-changed clock; the whole line is refused instead.
  if (!next_int(p, moves) || !next_base_time(p, base_seconds) || !next_int(p, increment) || moves < 0 ||
      increment < 0)
    return execution_failed();
  search::TimeSettings& t = search::time_settings;
  t.moves_per_control = moves;
  t.increment = increment;
  frame::log_printf("Set up %d %d match.\n", base_seconds / 60, increment);
  t.clock_mode = 1;
  t.base_time = base_seconds;
  t.own_clock = base_seconds * 100;
  return 1;
}

int setboard_command() {
  const char* text = arguments();
  if (!*text) return execution_failed();
  char why[96];
  if (!board::check_position_text(text, why, sizeof why)) {
    frame::err_printf("setboard: %s", why);
    return execution_failed();
  }
  char position[sizeof static_inbuf];
  std::snprintf(position, sizeof position, "%s", text);
  search::new_position(position);
  mark_setup(the_game);
  if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
  return 1;
}

int new_command() {
  search::new_position(nullptr);
  search::time_defaults();  // a new game starts without a time control until one is given
  if (!init_the_game(&the_game)) frame::fatal_printf("init_the_game");
  frame::settings.max_depth = 35;
  frame::settings.flags &= ~frame::FLAG_FORCE;
  frame::log_printf("NEW game.\n");
  return 1;
}

int go_command() {
  if (board::turn != board::computer_color) {
    frame::log_printf("setting computer_color to %s.\n", colour_name_upper(board::turn));
    board::computer_color = board::turn;
  }
  if (frame::flag(frame::FLAG_FORCE)) {
    frame::log_printf("Leaving force mode.\n");
    frame::settings.flags &= ~frame::FLAG_FORCE;
  }
  return 1;
}

void result_command() {
  const Game& g = *the_game;
  const bool engine_white = board::computer_color == WHITE;
  frame::log_printf("Game ended. %s (%d) - %s (%d): %s", engine_white ? g.engine_name : g.opponent_name,
             engine_white ? g.engine_rating : g.opponent_rating, engine_white ? g.opponent_name : g.engine_name,
             engine_white ? g.opponent_rating : g.engine_rating, static_inbuf);
  if (frame::search_state != frame::STATE_PONDERING) frame::settings.flags &= ~frame::FLAG_PONDER;
  if (frame::search_state == frame::STATE_THINKING || frame::search_state == frame::STATE_PONDERING) frame::stop_search = 1;
}

int ping_command() {
  const char* p = arguments();
  int n = 0;
  if (!next_int(p, n)) {
    frame::log_printf("ping-pong without a number\n");
    std::printf("pong\n");
    return 1;
  }
  frame::log_printf("ping-pong %d\n", n);
  std::printf("pong %d\n", n);
  return 1;
}

// The benchmark keeps the game's position itself; play goes on afterwards.
int bench_command() {
  const int mode = frame::settings.test_mode;
  frame::settings.test_mode = frame::TEST_BENCH;
  harness::run_benchmark();
  frame::settings.test_mode = mode;
  return 1;
}

int analyze_command() {
  frame::search_state = frame::STATE_ANALYSING;
  frame::log_printf("Analysis mode.\n");
  while (do_analyse()) {
  }
  frame::search_state = frame::STATE_IDLE;
  input_pending = 0;
  return 1;
}

// Carries out one command; the caller has checked that it may run now.
int run_command(int id) {
  const bool busy = frame::search_state != frame::STATE_IDLE;
  const char* p = arguments();
  char word[64];
  switch (id) {
    case 1: case 2: return not_legal_now(id);
    case 3:
      if (busy) return 0;
      if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
      return 1;
    case 4: list_game(); return 1;
    case 5:
      if (busy) return 0;
      take_back_move(the_game);
      return 1;
    case 6:
      if (busy) return 0;
      input_pending = 0;  // edit mode reads standard input itself
      return edit_mode();
    case 7:
      board::computer_color ^= 32;
      std::printf("computer is now playing %s.\n", colour_name_upper(board::computer_color));
      return 1;
    case 8: case 22: {
      const int colour = id == 8 ? WHITE : BLACK;
      if (board::computer_color == colour) return 1;
      if (busy) return 0;
      board::computer_color = colour;
      frame::log_printf("Morvelin is now playing %s.\n", colour_name_upper(colour));
      return 1;
    }
    case 9:
      next_int(p, frame::settings.max_depth);
      frame::log_printf("DEPTH set to: %d\n", frame::settings.max_depth);
      return 1;
    case 10: frame::settings.flags |= frame::FLAG_POST; return 1;
    case 11: case 12: case 14: case 17: case 21: case 23: case 24: case 25: case 47: case 48: case 49: case 50:
      return not_implemented(id);
    case 13:
      if (busy) {
        frame::log_printf("Will exit after finishing search...\n");
        return 0;
      }
      frame::quit_program();
    case 15:
      if (frame::search_state == frame::STATE_PONDERING) return 0;
      frame::settings.flags &= ~frame::FLAG_PONDER;
      return 1;
    case 16:
      if (busy) return 0;
      if (frame::settings.hash_exponent == 0) {
        frame::log_printf("do_command: ignoring %s command.\n", "hash");
        return not_legal_now(id);
      }
      frame::settings.flags ^= frame::FLAG_TRANSREF;
      frame::log_printf("do_command: toggled transref bit, now %s.\n", frame::flag(frame::FLAG_TRANSREF) ? "ON" : "OFF");
      return 1;
    case 18:
      if (busy) return 0;
      return book_command();
    case 19:
      if (busy) return 0;
      frame::log_printf("Undoing two plies.\n");
      take_back_move(the_game);
      take_back_move(the_game);
      return 1;
    case 20:
      if (busy) return 0;
      frame::settings.flags |= frame::FLAG_FORCE;
      return 1;
    case 26:
      if (busy) return 0;
      return new_command();
    case 27:
      if (frame::search_state == frame::STATE_PONDERING) return 0;
      if (busy) return not_legal_now(id);
      return go_command();
    case 28: print_help(); return 1;
    case 29: frame::settings.flags &= ~frame::FLAG_POST; return 1;
    case 30: next_int(p, search::time_settings.opp_clock); return 1;
    case 31: next_int(p, search::time_settings.own_clock); return 1;
    case 32: return level_command();
    case 33:
      if (busy) return 0;
      if (next_word(p, word, sizeof word))
        frame::log_printf("Received ponder command with argument: %s.\n", word);
      else
        frame::settings.flags ^= frame::FLAG_PONDER;
      return 1;
    case 34:
      if (busy) return 0;
      return setboard_command();
    case 35:
      if (frame::search_state != frame::STATE_PONDERING) frame::settings.flags |= frame::FLAG_PONDER;
      return 1;
    case 36:
      if (busy) return 0;
      frame::settings.flags |= frame::FLAG_XBOARD | frame::FLAG_POST;
      std::printf("\n");
      return 1;
    case 37: bogomips(); return 1;
    case 38:
      if (busy) return not_legal_now(id);
      return bench_command();
    case 39:
      if (frame::search_state == frame::STATE_ANALYSING) return not_legal_now(id);
      // Never a second search inside the running one: analysis starts once this one is over.
      if (busy) return 0;
      return analyze_command();
    case 40:
      if (frame::search_state != frame::STATE_ANALYSING) return not_legal_now(id);
      leave_analysis();
      return 1;
    case 41:
      frame::stop_search = 1;
      if (frame::search_state != frame::STATE_THINKING) return not_legal_now(id);
      frame::log_printf("move NOW - Stopping search.\n");
      return 1;
    case 42:
      if (frame::search_state != frame::STATE_ANALYSING) return not_legal_now(id);
      print_analysis_status();
      return 1;
    case 43: return ping_command();
    case 44: book::book_status(); return 1;
    case 45:
      frame::log_printf("%s", static_inbuf);
      next_word(p, the_game->opponent_name, sizeof the_game->opponent_name);
      return 1;
    case 46:
      frame::log_printf("%s", static_inbuf);
      next_int(p, the_game->engine_rating);
      next_int(p, the_game->opponent_rating);
      return 1;
    case 51: frame::settings.flags |= frame::FLAG_XBOARD | frame::FLAG_POST | frame::FLAG_KEEP_TABLES; return 1;
    case 52: frame::log_printf("Got draw offer. Auto-declined!\n"); return 1;
    case 53: result_command(); return 1;
    case 54: {
      int version = 0;
      next_int(p, version);
      frame::log_printf("Xboard protocol version %d.\n", version);
      if (version >= 2) {
        std::printf("feature done=0 ping=1 setboard=1 name=1\n");
        std::printf("feature myname=\"%s\" done=1\n", the_game->engine_name);
      }
      return 1;
    }
    case 55: case 56: frame::log_printf("No action taken: %s", static_inbuf); return 1;
    case 57:
      if (!frame::flag(frame::FLAG_KEEP_TABLES)) return not_legal_now(id);
      if (frame::flag(frame::FLAG_TRANSREF)) search::clear_ttable();
      eval::clear_ptable();
      return 1;
    default:
      if (command_error == 0) command_error = 1;
      return command_failed("");
  }
}

}  // namespace

int command_failed(const char* name) {
  switch (command_error) {
    case 1: frame::err_printf("Error (unknown command): %s", static_inbuf); break;
    case 2: frame::err_printf("Error (ambiguous command): %s", static_inbuf); break;
    case 4: frame::err_printf("Error (command not legal now): %s\n", name); break;
    case 16: frame::err_printf("Error (command not implemented): %s\n", name); break;
    case 32: break;
    case 64: frame::err_printf("Error (executing command failed): %s", static_inbuf); break;
    case 0: frame::err_printf("Error (no reason available): %s", static_inbuf); break;
    default: frame::err_printf("Error (generic error - sorry.).\n"); break;
  }
  return -1;
}

int do_command(int id) {
  const int result = run_command(id);
  std::fflush(stdout);
  return result;
}

}  // namespace shell
