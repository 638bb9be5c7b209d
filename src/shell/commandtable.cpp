// The command table both protocols share: what each command does in every search state, the
// interpreter that runs a command as its row says, the helpers the handlers share, and the
// error replies.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/frame.h"
#include "shell/handlers.h"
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

// ---------------------------------------------------------------- what the handlers share

int logged_length(const char* args) {
  size_t n = std::strlen(args);
  while (n > 0 && is_blank(args[n - 1])) --n;
  return int(n);
}

bool next_int(const char*& p, int& target, int lo, int hi) {
  const char* start = p;
  while (*start && is_blank(*start)) ++start;
  const char* end = nullptr;
  if (!frame::read_bounded_int(start, lo, hi, target, &end)) return false;
  p = end;
  while (*p && !is_blank(*p)) ++p;
  return true;
}

const char* colour_name_upper(int colour) { return colour == board::WHITE ? "WHITE" : "BLACK"; }

int not_legal_now(int id) {
  command_error = ERR_NOT_LEGAL;
  return command_failed(command_table[id].name);
}

int not_implemented(int id, const char*) {
  command_error = ERR_NOT_IMPLEMENTED;
  return command_failed(command_table[id].name);
}

int execution_failed() {
  command_error = ERR_FAILED;
  return command_failed("");
}

bool busy() { return frame::search_state != frame::STATE_IDLE; }

// ---------------------------------------------------------------- the commands of both protocols

// A word that is no command, or none at all: the recogniser has set the reason.
int unknown_command(int, const char*) {
  if (command_error == ERR_NONE) command_error = ERR_UNKNOWN;
  return command_failed("");
}

// Waits, with a word in the log, for a running search to end.
int quit_command(int, const char*) {
  if (busy()) {
    frame::log_printf("Will exit after finishing search...\n");
    return 0;
  }
  frame::quit_program();
}

namespace {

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
// ponder search answers from the listing made before it began, an analysis stops for it, and
// the engine's own search, which would have to move at once, refuses it.
constexpr When BK_RULE = {{RUN, REFUSE, RUN, WAIT}};
// The analysed position's root moves: set before an analysis, or in one, which then starts again
// with them; never while the engine plays.
constexpr When ANALYSIS_CHOICE = {{RUN, REFUSE, REFUSE, WAIT}};
// An option for the next searches; an analysis starts again with it.
constexpr When NEXT_SEARCH = {{RUN, RUN, RUN, WAIT}};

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
    // The root's moves in analysis and the lines option: whole words, so no prefix changes meaning.
    {CMD_EXCLUDE,  "exclude",  ANALYSIS_CHOICE,   exclude_command, CONSOLE_EXACT},
    {CMD_INCLUDE,  "include",  ANALYSIS_CHOICE,   include_command, CONSOLE_EXACT},
    {CMD_OPTION,   "option",   NEXT_SEARCH,       option_command,  CONSOLE_EXACT},
    {CMD_VARIANT,  "variant",  AFTER_SEARCH,      variant_command},
    {CMD_STYLE,    "style",    AFTER_SEARCH,      style_command},
    {CMD_STRENGTH, "strength", AFTER_SEARCH,      strength_command},
    // UCI: "uci" enters the protocol (only the whole word, so that "u" still means "undo").
    {CMD_UCI,        "uci",        ANYTIME,      uci_command,        CONSOLE_EXACT | UCI_WORD},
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

// The text after the first word of `line` and its blanks.
const char* arguments_of(const char* line) {
  while (*line && is_blank(*line)) ++line;
  while (*line && !is_blank(*line)) ++line;
  while (*line && is_blank(*line)) ++line;
  return line;
}

// Carries out one command, or puts it aside or refuses it, as its row says for the search state.
// Its line is the one read last: a command put aside is carried out before another is read.
int run_command(int id) {
  const Command& c = command_table[id > CMD_UNKNOWN && id < COMMAND_COUNT ? id : CMD_UNKNOWN];
  switch (c.when.in[frame::search_state]) {
    case WAIT: return 0;
    case REFUSE: return not_legal_now(c.id);
    case RUN: break;
  }
  return c.run(c.id, arguments_of(frame::flag(frame::FLAG_UCI) ? uci_line : static_inbuf));
}

}  // namespace

// Every reply here ends in an empty line, on purpose: the format ends the quoted text with a
// newline and reply_printf adds another. That is the form the engine's error replies have always
// had and that the tests hold; it is no stray newline to tidy away. The quoted line is shown
// whatever it held (a NUL byte, no newline), its control bytes written out.
int command_failed(const char* name) {
  if (frame::flag(frame::FLAG_UCI)) return uci_command_failed(name);
  char line[SHOWN_LINE_SIZE], word[SHOWN_LINE_SIZE];
  shown_line(static_inbuf, sizeof static_inbuf, line, sizeof line);
  escape_controls(name, std::strlen(name), word, sizeof word);
  switch (command_error) {
    case ERR_UNKNOWN: frame::reply_printf("Error (unknown command): %s\n", line); break;
    case ERR_AMBIGUOUS: frame::reply_printf("Error (ambiguous command): %s\n", line); break;
    case ERR_NOT_LEGAL: frame::reply_printf("Error (command not legal now): %s\n", word); break;
    case ERR_NOT_IMPLEMENTED: frame::reply_printf("Error (command not implemented): %s\n", word); break;
    case ERR_EMPTY: break;
    case ERR_FAILED: frame::reply_printf("Error (executing command failed): %s\n", line); break;
    case ERR_TOO_LONG: frame::reply_printf("Error (line too long): %s\n", word); break;
    case ERR_NONE: frame::reply_printf("Error (no reason available): %s\n", line); break;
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
