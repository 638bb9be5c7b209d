// The command interpreter: the XBoard protocol and console commands in one table that says
// what each does in every search state, their arguments, and their error replies.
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

namespace {

using board::BLACK;
using board::WHITE;

// ---------------------------------------------------------------- arguments

// The text after the command word and its blanks.
const char* arguments() {
  const char* p = static_inbuf;
  while (*p && is_blank(*p)) ++p;
  while (*p && !is_blank(*p)) ++p;
  while (*p && is_blank(*p)) ++p;
  return p;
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

// ---------------------------------------------------------------- replies

const char* colour_name_upper(int colour) { return colour == WHITE ? "WHITE" : "BLACK"; }

int not_legal_now(int id) {
  command_error = ERR_NOT_LEGAL;
  return command_failed(command_table[id].name);
}

int not_implemented(int id) {
  command_error = ERR_NOT_IMPLEMENTED;
  return command_failed(command_table[id].name);
}

int execution_failed() {
  command_error = ERR_FAILED;
  return command_failed("");
}

bool busy() { return frame::search_state != frame::STATE_IDLE; }

// The most seconds "st" takes, as for --time: 10^7 s.
constexpr double MAX_MOVE_SECONDS = 1e7;

// ---------------------------------------------------------------- the commands, in table order

// A word that is no command, or none at all: the recogniser has set the reason.
int unknown_command(int) {
  if (command_error == ERR_NONE) command_error = ERR_UNKNOWN;
  return command_failed("");
}

int bd_command(int) {
  if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
  return 1;
}

int list_command(int) {
  list_game();
  return 1;
}

int undo_command(int) {
  take_back_move(the_game);
  return 1;
}

int edit_command(int) {
  input_pending = 0;  // edit mode reads standard input itself
  return edit_mode();
}

int switch_command(int) {
  board::computer_color = board::other_colour(board::computer_color);
  std::printf("computer is now playing %s.\n", colour_name_upper(board::computer_color));
  return 1;
}

// "white" and "black": nothing waits when the engine plays that colour already.
int colour_command(int id) {
  const int colour = id == CMD_WHITE ? WHITE : BLACK;
  if (board::computer_color == colour) return 1;
  if (busy()) return 0;
  board::computer_color = colour;
  frame::log_printf("Morvelin is now playing %s.\n", colour_name_upper(colour));
  return 1;
}

int depth_command(int) {
  const char* p = arguments();
  next_int(p, frame::settings.max_depth);
  frame::log_printf("DEPTH set to: %d\n", frame::settings.max_depth);
  return 1;
}

int post_command(int) {
  frame::settings.flags |= frame::FLAG_POST;
  return 1;
}

// Waits, with a word in the log, for a running search to end.
int quit_command(int) {
  if (busy()) {
    frame::log_printf("Will exit after finishing search...\n");
    return 0;
  }
  frame::quit_program();
}

int easy_command(int) {
  frame::settings.flags &= ~frame::FLAG_PONDER;
  return 1;
}

int hash_command(int id) {
  if (frame::settings.hash_exponent == 0) {
    frame::log_printf("do_command: ignoring %s command.\n", "hash");
    return not_legal_now(id);
  }
  frame::settings.flags ^= frame::FLAG_TRANSREF;
  frame::log_printf("do_command: toggled transref bit, now %s.\n", frame::flag(frame::FLAG_TRANSREF) ? "ON" : "OFF");
  return 1;
}

int book_command(int) {
  const char* p = arguments();
  char word[128];
  if (!next_word(p, word, sizeof word)) std::strcpy(word, "status");
  if (std::strcmp(word, "admin") == 0) {
    // The book builder leaves the start position on the board; the game's position must come back.
    board::PositionSnapshot snapshot;
    board::save_position(snapshot);
    while (*p && is_blank(*p)) ++p;
    if (*p) {
      // "book admin random 3": the administration's words are on this line, not the next one.
      char words[sizeof static_inbuf];
      std::snprintf(words, sizeof words, "%s", p);
      FILE* line = fmemopen(words, std::strlen(words), "r");
      if (!line) return execution_failed();
      book::book_up(line, stdin);
      std::fclose(line);
    } else {
      book::book_up(stdin);
    }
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

int remove_command(int) {
  frame::log_printf("Undoing two plies.\n");
  take_back_move(the_game);
  take_back_move(the_game);
  return 1;
}

int force_command(int) {
  frame::settings.flags |= frame::FLAG_FORCE;
  return 1;
}

int new_command(int) {
  search::new_position(nullptr);
  search::time_defaults();  // a new game starts without a time control until one is given
  if (!init_the_game(&the_game)) frame::fatal_printf("init_the_game");
  frame::settings.max_depth = frame::settings.new_depth;
  frame::settings.flags &= ~frame::FLAG_FORCE;
  forget_hint();
  frame::log_printf("NEW game.\n");
  return 1;
}

int go_command(int) {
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

int help_command(int) {
  static const char* const lines[] = {
      "xboard [Set xboard compatibility]",
      "protover N [Protocol version N: moves as \"move e2e4\" from 2 on, and the feature list]",
      "new [New game, the engine plays Black]",
      "setboard FEN [Set position up from FEN or EPD string]",
      "edit [Input a chess position]",
      "bd [Show board]",
      "list [Show game moves]",
      "undo [Takeback one half move]",
      "remove [Take back one full move]",
      "force [Accept moves from both sides]",
      "go [Leave force mode. Make computer play a move]",
      "? [Move now]",
      "switch [Switch sides]",
      "white [Engine plays White]",
      "black [Engine plays Black]",
      "level MOVES MINUTES[:SECONDS] INCREMENT [Set game time format, e.g. level 40 5 0]",
      "st SECONDS [Fixed time per move]",
      "time N [Set computers remaining time in 1/100 s]",
      "otim N [Set opponents remaining time in 1/100 s]",
      "depth N [Search depth until the next new]",
      "sd N [Search depth until the next new]",
      "easy [Permanent brain OFF]",
      "hard [Permanent brain ON ]",
      "ponder [Toggle permanent brain usage]",
      "post [Show main line]",
      "nopost [Do not show main line]",
      "hint [Suggest a move]",
      "analyze [Analyse the position; moves and undo go on, exit leaves]",
      "exit [Leave analysis]",
      ". [Analysis status]",
      "book [admin | on | off | status | <book_file>]",
      "bk [Book moves of the position]",
      "hash [Toggle transposition table usage]",
      "memory MB [Size of the hash tables]",
      "style [classic | modern] [Show or choose the search; kept by new]",
      "ping N [Answer pong N]",
      "name NAME [Opponent's name]",
      "rating OWN OPPONENT [Ratings]",
      "result RESULT [Game over]",
      "draw [Offer a draw (declined)]",
      "bench [Speed benchmark]",
      "bogomips [Speed of a counting loop]",
      "help [This screen.]",
      "quit [Exit program]",
  };
  std::printf("commands:\n");
  for (const char* line : lines) std::printf("%s\n", line);
  return 1;
}

int nopost_command(int) {
  frame::settings.flags &= ~frame::FLAG_POST;
  return 1;
}

int otim_command(int) {
  const char* p = arguments();
  next_int(p, search::time_settings.opp_clock);
  return 1;
}

int time_command(int) {
  const char* p = arguments();
  next_int(p, search::time_settings.own_clock);
  return 1;
}

int level_command(int) {
  const char* p = arguments();
  int moves = 0, base_seconds = 0, increment = 0;
  // A partial control would leave a half-changed clock; the whole line is refused instead.
  if (!next_int(p, moves) || !next_base_time(p, base_seconds) || !next_int(p, increment) || moves < 0 ||
      increment < 0)
    return execution_failed();
  search::TimeSettings& t = search::time_settings;
  t.moves_per_control = moves;
  t.increment = increment > INT32_MAX / 100 ? INT32_MAX : increment * 100;  // seconds to hundredths
  frame::log_printf("Set up %d %d match.\n", base_seconds / 60, increment);
  t.clock_mode = 1;
  t.base_time = base_seconds;
  t.own_clock = base_seconds * 100;
  return 1;
}

int ponder_command(int) {
  const char* p = arguments();
  char word[64];
  if (next_word(p, word, sizeof word))
    frame::log_printf("Received ponder command with argument: %s.\n", word);
  else
    frame::settings.flags ^= frame::FLAG_PONDER;
  return 1;
}

int setboard_command(int) {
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

// Pondering from the next move on; a ponder search under way carries on as it is.
int hard_command(int) {
  if (frame::search_state != frame::STATE_PONDERING) frame::settings.flags |= frame::FLAG_PONDER;
  return 1;
}

int xboard_command(int) {
  frame::settings.flags |= frame::FLAG_XBOARD | frame::FLAG_POST;
  std::printf("\n");
  return 1;
}

int bogomips_command(int) {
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
      return 1;
    }
  }
  const unsigned long quotient = loops / elapsed;
  std::printf("ok - %lu.%02lu BogoMips\n", quotient / 100, quotient % 100);
  return 1;
}

// The benchmark keeps the game's position and clock itself, the game record is kept here; play
// goes on afterwards. A command put aside during the benchmark ("quit" among them) ended it and
// is carried out now, as after any search.
int bench_command(int) {
  const GameSnapshot game = save_game();
  const int mode = frame::settings.test_mode;
  frame::settings.test_mode = frame::TEST_BENCH;
  frame::saved_command = 0;
  harness::run_benchmark();
  frame::settings.test_mode = mode;
  restore_game(game);
  if (const int waiting = frame::saved_command) {
    frame::saved_command = 0;
    do_command(waiting);
  }
  return 1;
}

int analyze_command(int) {
  frame::search_state = frame::STATE_ANALYSING;
  frame::log_printf("Analysis mode.\n");
  while (do_analyse()) {
  }
  frame::search_state = frame::STATE_IDLE;
  input_pending = 0;
  return 1;
}

int exit_command(int) {
  leave_analysis();
  return 1;
}

// "?" stops any search, but only the engine's own search has a move to make now.
int move_now_command(int id) {
  frame::stop_search = 1;
  if (frame::search_state != frame::STATE_THINKING) return not_legal_now(id);
  frame::log_printf("move NOW - Stopping search.\n");
  return 1;
}

int status_command(int) {
  print_analysis_status();
  return 1;
}

int ping_command(int) {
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

// The protocol's form: each line begins with a blank, and an empty line ends the answer.
int bk_command(int) {
  book::BookMove moves[board::MAX_MOVES_PER_POSITION];
  int64_t total = 0;
  const int n = book::book_moves(moves, board::MAX_MOVES_PER_POSITION, &total);
  if (!book::book_file) {
    std::printf(" no opening book is open\n");
  } else if (n == 0) {
    std::printf(" no book moves in this position\n");
  } else {
    char text[6];
    for (int i = 0; i < n; ++i)
      std::printf(" %s %3d%% (%lld games)\n", board::move_text(moves[i].move, text),
                  int(total > 0 ? moves[i].played * 100 / total : 0), static_cast<long long>(moves[i].played));
  }
  std::printf("\n");
  return 1;
}

int hint_command(int) {
  board::move_entry move{};
  if (!hint_move(move)) return 1;
  char text[6];
  std::printf("Hint: %s\n", board::move_text(move, text));
  return 1;
}

int st_command(int) {
  const char* p = arguments();
  char word[32];
  char* end = nullptr;
  const double seconds = next_word(p, word, sizeof word) ? std::strtod(word, &end) : 0;
  // In tenths, the unit of a fixed time per move; the most --time takes.
  if (!(seconds > 0) || *end || seconds > MAX_MOVE_SECONDS) return execution_failed();
  search::TimeSettings& t = search::time_settings;
  t.move_time = seconds * 10 < 1 ? 1 : int(seconds * 10 + 0.5);
  t.clock_mode = 0;  // a fixed time per move replaces a time control
  frame::log_printf("Time per move: %g s.\n", t.move_time / 10.0);
  return 1;
}

int sd_command(int) {
  const char* p = arguments();
  int depth = 0;
  if (!next_int(p, depth) || depth < 1) return execution_failed();
  frame::settings.max_depth = depth;
  frame::log_printf("DEPTH set to: %d\n", depth);
  return 1;
}

int memory_command(int) {
  const char* p = arguments();
  int megabytes = 0;
  if (!next_int(p, megabytes) || !search::resize_tables(megabytes)) return execution_failed();
  return 1;
}

int style_command(int) {
  const char* p = arguments();
  char word[16];
  if (!next_word(p, word, sizeof word)) {
    std::printf("Style: %s\n", frame::style_name(frame::settings.style));
    return 1;
  }
  const int style = frame::style_from_name(word);
  if (style < 0) return execution_failed();
  search::set_style(style);
  return 1;
}

// The front end sets an option of the feature list: "option Style=Modern".
int option_command(int) {
  const char* p = arguments();
  while (*p == ' ' || *p == '\t') ++p;
  constexpr const char* STYLE_OPTION = "Style=";
  if (std::strncmp(p, STYLE_OPTION, std::strlen(STYLE_OPTION)) != 0) return execution_failed();
  p += std::strlen(STYLE_OPTION);
  char word[16];
  if (!next_word(p, word, sizeof word)) return execution_failed();
  const int style = frame::style_from_name(word);
  if (style < 0) return execution_failed();
  search::set_style(style);
  return 1;
}

// The protocol's settings the engine has no use for: accepted and noted in the log.
int noted_command(int id) {
  const char* note = "";
  switch (id) {
    case CMD_CORES: note = "the engine searches with one thread"; break;
    case CMD_EGTPATH: note = "the engine uses no endgame tables"; break;
    case CMD_COMPUTER: note = "the opponent is a computer; the engine plays as ever"; break;
    case CMD_RANDOM: note = "the engine has no random mode; its play varies only through the book"; break;
    default: break;
  }
  frame::log_printf("%s: %s: %s", command_table[id].name, note, static_inbuf);
  return 1;
}

int name_command(int) {
  const char* p = arguments();
  frame::log_printf("%s", static_inbuf);
  next_word(p, the_game->opponent_name, sizeof the_game->opponent_name);
  return 1;
}

int rating_command(int) {
  const char* p = arguments();
  frame::log_printf("%s", static_inbuf);
  next_int(p, the_game->engine_rating);
  next_int(p, the_game->opponent_rating);
  return 1;
}

int fritz_command(int) {
  frame::settings.flags |= frame::FLAG_XBOARD | frame::FLAG_POST | frame::FLAG_KEEP_TABLES;
  return 1;
}

int draw_command(int) {
  frame::log_printf("Got draw offer. Auto-declined!\n");
  return 1;
}

int result_command(int) {
  const Game& g = *the_game;
  const bool engine_white = board::computer_color == WHITE;
  frame::log_printf("Game ended. %s (%d) - %s (%d): %s", engine_white ? g.engine_name : g.opponent_name,
             engine_white ? g.engine_rating : g.opponent_rating, engine_white ? g.opponent_name : g.engine_name,
             engine_white ? g.opponent_rating : g.engine_rating, static_inbuf);
  if (frame::search_state != frame::STATE_PONDERING) frame::settings.flags &= ~frame::FLAG_PONDER;
  if (frame::search_state == frame::STATE_THINKING || frame::search_state == frame::STATE_PONDERING) frame::stop_search = 1;
  return 1;
}

int protover_command(int) {
  const char* p = arguments();
  int version = 0;
  next_int(p, version);
  frame::log_printf("Xboard protocol version %d.\n", version);
  protocol_version = version;
  // done=0 stands alone: a client (PyChess) stops reading a feature line at it.
  if (version >= 2) {
    std::printf("feature done=0\n");
    std::printf("feature ping=1 setboard=1 name=1 analyze=1 memory=1 sigint=0 sigterm=0 variants=\"normal\"\n");
    std::printf("feature option=\"Style -combo %s /// %s\"\n", frame::style_name(frame::STYLE_CLASSIC),
                frame::style_name(frame::STYLE_MODERN));
    std::printf("feature myname=\"%s\" done=1\n", the_game->engine_name);
  }
  return 1;
}

int no_action_command(int) {
  frame::log_printf("No action taken: %s", static_inbuf);
  return 1;
}

// Empties both tables; only for a front end that asked with "fritz" to keep them over set-ups.
int reset_command(int id) {
  if (!frame::flag(frame::FLAG_KEEP_TABLES)) return not_legal_now(id);
  if (frame::flag(frame::FLAG_TRANSREF)) search::clear_ttable();
  eval::clear_ptable();
  return 1;
}

// ---------------------------------------------------------------- when a command may run

// What a command does in each search state: idle, thinking, pondering, analysing.
constexpr When ANYTIME = {{RUN, RUN, RUN, RUN}};
constexpr When AFTER_SEARCH = {{RUN, WAIT, WAIT, WAIT}};  // put aside until the search is over
constexpr When NOT_DURING_SEARCH = {{RUN, REFUSE, REFUSE, REFUSE}};
constexpr When AFTER_PONDERING = {{RUN, RUN, WAIT, RUN}};
constexpr When IN_ANALYSIS = {{REFUSE, REFUSE, REFUSE, RUN}};
constexpr When NEVER = {{REFUSE, REFUSE, REFUSE, REFUSE}};
// "go" waits for the ponder search to end; the engine's own search and an analysis refuse it.
constexpr When GO_RULE = {{RUN, REFUSE, WAIT, REFUSE}};
// Never a second search inside the running one: analysis starts once that one is over.
constexpr When ANALYZE_RULE = {{RUN, WAIT, WAIT, REFUSE}};
// The book is looked up in the position the front end sees, with no search using the board: a
// ponder search (the expected move on the board) or an analysis stops for it, and the engine's
// own search, which would have to move at once, refuses it.
constexpr When BK_RULE = {{RUN, REFUSE, WAIT, WAIT}};

}  // namespace

// ---------------------------------------------------------------- the command list

// Row n is command n. The order decides prefix matching: a prefix is the first command it
// begins, unless a later one begins with it too. UCI words are read only in full.
constexpr Command command_table[COMMAND_COUNT] = {
    {CMD_UNKNOWN,  "unknown",  ANYTIME,           unknown_command},
    {CMD_OO,       "o-o",      NEVER,             nullptr},
    {CMD_OOO,      "o-o-o",    NEVER,             nullptr},
    {CMD_BD,       "bd",       AFTER_SEARCH,      bd_command},
    {CMD_LIST,     "list",     ANYTIME,           list_command},
    {CMD_UNDO,     "undo",     AFTER_SEARCH,      undo_command},
    {CMD_EDIT,     "edit",     AFTER_SEARCH,      edit_command},
    {CMD_SWITCH,   "switch",   ANYTIME,           switch_command},
    {CMD_WHITE,    "white",    ANYTIME,           colour_command},
    {CMD_DEPTH,    "depth",    ANYTIME,           depth_command},
    {CMD_POST,     "post",     ANYTIME,           post_command},
    {CMD_SAVE,     "save",     ANYTIME,           not_implemented},
    {CMD_RANDOM,   "random",   ANYTIME,           noted_command},
    {CMD_QUIT,     "quit",     ANYTIME,           quit_command, CONSOLE_WORD | UCI_WORD},
    {CMD_MATERIAL, "material", ANYTIME,           not_implemented},
    {CMD_EASY,     "easy",     AFTER_PONDERING,   easy_command},
    {CMD_HASH,     "hash",     AFTER_SEARCH,      hash_command},
    {CMD_REVERSE,  "reverse",  ANYTIME,           not_implemented},
    {CMD_BOOK,     "book",     AFTER_SEARCH,      book_command},
    {CMD_REMOVE,   "remove",   AFTER_SEARCH,      remove_command},
    {CMD_FORCE,    "force",    AFTER_SEARCH,      force_command},
    {CMD_BOTH,     "both",     ANYTIME,           not_implemented},
    {CMD_BLACK,    "black",    ANYTIME,           colour_command},
    {CMD_CLOCK,    "clock",    ANYTIME,           not_implemented},
    {CMD_HINT,     "hint",     ANYTIME,           hint_command},
    {CMD_GET,      "get",      ANYTIME,           not_implemented},
    {CMD_NEW,      "new",      AFTER_SEARCH,      new_command},
    {CMD_GO,       "go",       GO_RULE,           go_command},
    {CMD_HELP,     "help",     ANYTIME,           help_command},
    {CMD_NOPOST,   "nopost",   ANYTIME,           nopost_command},
    {CMD_OTIM,     "otim",     ANYTIME,           otim_command},
    {CMD_TIME,     "time",     ANYTIME,           time_command},
    {CMD_LEVEL,    "level",    ANYTIME,           level_command},
    {CMD_PONDER,   "ponder",   AFTER_SEARCH,      ponder_command},
    {CMD_SETBOARD, "setboard", AFTER_SEARCH,      setboard_command},
    {CMD_HARD,     "hard",     ANYTIME,           hard_command},
    {CMD_XBOARD,   "xboard",   AFTER_SEARCH,      xboard_command},
    {CMD_BOGOMIPS, "bogomips", ANYTIME,           bogomips_command},
    {CMD_BENCH,    "bench",    NOT_DURING_SEARCH, bench_command},
    {CMD_ANALYZE,  "analyze",  ANALYZE_RULE,      analyze_command},
    {CMD_EXIT,     "exit",     IN_ANALYSIS,       exit_command},
    {CMD_MOVE_NOW, "?",        ANYTIME,           move_now_command},
    {CMD_STATUS,   ".",        IN_ANALYSIS,       status_command},
    {CMD_PING,     "ping",     ANYTIME,           ping_command},
    {CMD_BK,       "bk",       BK_RULE,           bk_command},
    {CMD_NAME,     "name",     ANYTIME,           name_command},
    {CMD_RATING,   "rating",   ANYTIME,           rating_command},
    {CMD_COMPUTER, "computer", ANYTIME,           noted_command},
    {CMD_ICS,      "ics",      ANYTIME,           not_implemented},
    {CMD_PAUSE,    "pause",    ANYTIME,           not_implemented},
    {CMD_RESUME,   "resume",   ANYTIME,           not_implemented},
    {CMD_FRITZ,    "fritz",    ANYTIME,           fritz_command},
    {CMD_DRAW,     "draw",     ANYTIME,           draw_command},
    {CMD_RESULT,   "result",   ANYTIME,           result_command},
    {CMD_PROTOVER, "protover", ANYTIME,           protover_command},
    {CMD_ACCEPTED, "accepted", ANYTIME,           no_action_command},
    {CMD_REJECTED, "rejected", ANYTIME,           no_action_command},
    {CMD_RESET,    "reset",    ANYTIME,           reset_command},
    {CMD_ST,       "st",       ANYTIME,           st_command},
    {CMD_SD,       "sd",       ANYTIME,           sd_command},
    {CMD_MEMORY,   "memory",   AFTER_SEARCH,      memory_command},
    {CMD_CORES,    "cores",    ANYTIME,           noted_command},
    {CMD_EGTPATH,  "egtpath",  ANYTIME,           noted_command},
    {CMD_STYLE,    "style",    AFTER_SEARCH,      style_command},
    {CMD_OPTION,   "option",   AFTER_SEARCH,      option_command},
    // UCI: "uci" enters the protocol (only the whole word, so that "u" still means "undo").
    {CMD_UCI,        "uci",        AFTER_SEARCH, uci_command,        CONSOLE_EXACT | UCI_WORD},
    {CMD_ISREADY,    "isready",    ANYTIME,      isready_command,    UCI_WORD},
    {CMD_UCINEWGAME, "ucinewgame", AFTER_SEARCH, ucinewgame_command, UCI_WORD},
    {CMD_POSITION,   "position",   AFTER_SEARCH, position_command,   UCI_WORD},
    {CMD_SETOPTION,  "setoption",  AFTER_SEARCH, setoption_command,  UCI_WORD},
    {CMD_UCI_GO,     "go",         AFTER_SEARCH, uci_go_command,     UCI_WORD},
    {CMD_STOP,       "stop",       ANYTIME,      stop_command,       UCI_WORD},
    {CMD_PONDERHIT,  "ponderhit",  ANYTIME,      ponderhit_command,  UCI_WORD},
    {CMD_DEBUG,      "debug",      ANYTIME,      debug_command,      UCI_WORD},
    {CMD_REGISTER,   "register",   ANYTIME,      register_command,   UCI_WORD},
};

namespace {

constexpr bool never_runs(const When& when) {
  for (Rule r : when.in)
    if (r == RUN) return false;
  return true;
}

// That every row which may run has a handler is a unit test: a handler defined in another file
// is no constant where null-pointer checks are kept (the sanitizer build).
constexpr bool rows_in_id_order() {
  for (int i = 0; i < COMMAND_COUNT; ++i) {
    if (command_table[i].id != i) return false;
    if (never_runs(command_table[i].when) && command_table[i].run != nullptr) return false;
  }
  return true;
}
static_assert(rows_in_id_order(), "row n of the command table is command n, without a handler if it never runs");

// Carries out one command, or puts it aside or refuses it, as its row says for the search state.
int run_command(int id) {
  const Command& c = command_table[id > CMD_UNKNOWN && id < COMMAND_COUNT ? id : CMD_UNKNOWN];
  switch (c.when.in[frame::search_state]) {
    case WAIT: return 0;
    case REFUSE: return not_legal_now(c.id);
    case RUN: break;
  }
  return c.run(c.id);
}

}  // namespace

int command_failed(const char* name) {
  if (frame::flag(frame::FLAG_UCI)) return uci_command_failed(name);
  switch (command_error) {
    case ERR_UNKNOWN: frame::reply_printf("Error (unknown command): %s", static_inbuf); break;
    case ERR_AMBIGUOUS: frame::reply_printf("Error (ambiguous command): %s", static_inbuf); break;
    case ERR_NOT_LEGAL: frame::reply_printf("Error (command not legal now): %s\n", name); break;
    case ERR_NOT_IMPLEMENTED: frame::reply_printf("Error (command not implemented): %s\n", name); break;
    case ERR_EMPTY: break;
    case ERR_FAILED: frame::reply_printf("Error (executing command failed): %s", static_inbuf); break;
    case ERR_TOO_LONG: frame::reply_printf("Error (line too long): %s\n", name); break;
    case ERR_NONE: frame::reply_printf("Error (no reason available): %s", static_inbuf); break;
    default: frame::reply_printf("Error (generic error - sorry.).\n"); break;
  }
  return -1;
}

int do_command(int id) {
  const int result = run_command(id);
  std::fflush(stdout);
  return result;
}

}  // namespace shell
