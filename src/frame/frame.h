// The program frame, the ground floor every subsystem stands on: the program's name, the
// settings and their flags, what the engine is doing (the search states), the log and the
// error reports. It includes nothing of the engine.
#pragma once

#include <csignal>
#include <cstdint>

namespace frame {

// ---------------------------------------------------------------- identity

constexpr const char* ENGINE_VERSION = "3.04.pl7 revision 2 QX";
constexpr const char* ENGINE_NAME = "Morvelin 3.04.pl7 revision 2 QX";

// ---------------------------------------------------------------- settings

// The settings.flags bits. Under each, who sets it and who reads it; every write goes through
// set_flag, clear_flag and toggle_flag below.
constexpr unsigned FLAG_TRANSREF = 0x001;     // the main hash table is used
//   set: defaults; --transref 0 clears, "hash" toggles. read: the table probe and stores, new_position, "reset", run header
constexpr unsigned FLAG_FULLEVAL = 0x002;     // no lazy exit from the evaluation
//   set: --fulleval. read: the evaluation and the endgame evaluation
constexpr unsigned FLAG_KILLERS = 0x004;      // killer moves in the move ordering
//   set: defaults; --nokiller clears. read: the ordering, the killer table, iterate
constexpr unsigned FLAG_XBOARD = 0x008;       // XBoard mode: no prompts or diagrams
//   set: -x, "xboard", "fritz"; UCI mode clears. read: the replies, the diagrams, the thinking lines, the book builder
constexpr unsigned FLAG_FORCE = 0x010;        // force mode: moves are accepted, not answered
//   set: "force"; "new" and "go" clear. read: the game loop
constexpr unsigned FLAG_POST = 0x020;         // thinking lines are shown
//   set: defaults, "post", "xboard", "fritz", UCI mode; "nopost" clears. read: the thinking lines
constexpr unsigned FLAG_PONDER = 0x040;       // thinking on the opponent's time
//   set: defaults, "hard", UCI Ponder; -p, "easy", "result", UCI Ponder clear; "ponder" toggles. read: the game loop, UCI bestmove
constexpr unsigned FLAG_NULLMOVE = 0x080;     // null-move pruning
//   set: defaults; --null clears; the game phase (set_game_phase) sets and clears it. read: the search node, run header
constexpr unsigned FLAG_BOOK = 0x100;         // moves from the opening book
//   set: defaults, "book", UCI OwnBook; --book off, "book", start-up without a book clear. read: the book probe, UCI go
constexpr unsigned FLAG_KEEP_TABLES = 0x200;  // a set-up keeps the hash tables (after "fritz")
//   set: "fritz". read: new_position, "reset"
constexpr unsigned FLAG_UCI = 0x400;          // UCI mode ("uci", --uci): that protocol for the rest of the run
//   set: "uci", --uci. read: the readers, the replies, the command dispatcher, the book, the time policy, iterate

constexpr unsigned DEFAULT_FLAGS =
    FLAG_TRANSREF | FLAG_KILLERS | FLAG_POST | FLAG_PONDER | FLAG_NULLMOVE | FLAG_BOOK;
constexpr int DEFAULT_MAX_DEPTH = 35;
constexpr int DEFAULT_HASH_EXPONENT = 18;  // 2^18 entries in the main hash table

// test_mode values
constexpr int TEST_NONE = 0;
constexpr int TEST_SOLVE = 1;
constexpr int TEST_SEE = 2;
constexpr int TEST_MOVEGEN = 3;
constexpr int TEST_SEARCH = 4;
constexpr int TEST_MAKE = 5;
constexpr int TEST_EVAL = 6;
constexpr int TEST_BENCH = 7;

// style values: which search plays
constexpr int STYLE_CLASSIC = 0;
constexpr int STYLE_MODERN = 1;

struct Settings {
  int max_depth;        // deepest iteration of a search ("depth", "sd", --maxdepth)
  int new_depth;        // the max_depth "new" restores: --maxdepth, else DEFAULT_MAX_DEPTH
  unsigned flags;       // FLAG_* bits
  int hash_exponent;    // the main hash table has 2^hash_exponent entries; 0: none
  int test_mode;        // TEST_* value: what a run from the command line does instead of playing
  char test_file[1024]; // the EPD file of a test run
  int style;            // STYLE_* value: the search that plays ("style", Style, --style); kept by "new"
};

extern Settings settings;  // the engine settings, filled by set_defaults and the options
// The STYLE_* value named "classic" or "modern" in any case; -1 for any other word.
int style_from_name(const char* name);
// "Classic" or "Modern".
const char* style_name(int style);
void set_defaults();
inline bool flag(unsigned bit) { return (settings.flags & bit) != 0; }
inline void set_flag(unsigned bits) { settings.flags |= bits; }
inline void clear_flag(unsigned bits) { settings.flags &= ~bits; }
inline void toggle_flag(unsigned bits) { settings.flags ^= bits; }

// ---------------------------------------------------------------- numbers from outside

// Reads the whole decimal number at the start of `text` (white space and a sign may come first)
// and brings it within [lo, hi], however many digits it has: a number from outside is bounded
// before any arithmetic is done with it. `end`, when given, gets the first character after the
// digits. False, with `value` untouched, when no number begins there.
bool read_bounded(const char* text, int64_t lo, int64_t hi, int64_t& value, const char** end = nullptr);
bool read_bounded_int(const char* text, int lo, int hi, int& value, const char** end = nullptr);
// For a setting that is refused rather than brought within bounds: true only when `text` is one
// decimal number from `lo` to `hi` and nothing else but trailing blanks; `value` untouched otherwise.
bool read_whole_int(const char* text, int lo, int hi, int& value);

// ---------------------------------------------------------------- search states

constexpr int STATE_IDLE = 0;
constexpr int STATE_THINKING = 1;
constexpr int STATE_PONDERING = 2;
constexpr int STATE_ANALYSING = 3;

// STATE_* value: what the engine is doing; picks the input handler at a poll.
//   set: iterate (the mode it is given); the shell's game, ponder, analysis and UCI go back to
//   idle after a search; the input handlers (a ponder hit: thinking; "exit": idle).
//   read: the poll, the command rules, the time policy, the thinking lines, the hint, the book
extern int search_state;
// The running search returns at its next node.
//   set: the poll (the clock, a node limit, a settled ponder hit), the input handlers ("?",
//   "exit", "result", "stop", a command put aside, the opponent's move while pondering).
//   cleared: iterate at its start, a UCI answer that waits for stop. read: the search nodes,
//   iterate, UCI go while it holds its answer
extern bool stop_search;
// Id of a command put aside until the search is over, 0 for none.
//   set: the input handlers while a search runs, the readers for a command that must wait.
//   cleared and carried out: the game loop, ponder, analysis, "bench". read: UCI go, iterate's log
extern int saved_command;
inline void set_search_state(int state) { search_state = state; }
inline void request_stop() { stop_search = true; }
inline void clear_stop() { stop_search = false; }
inline void put_aside(int id) { saved_command = id; }
inline void clear_saved_command() { saved_command = 0; }

// ---------------------------------------------------------------- where the program lives

// The folder that holds the running binary, as an absolute path without a trailing slash, or
// "" when it cannot be found. `argv0` (the name the program was started with) serves where the
// system cannot say itself; call once at start-up.
void find_program_folder(const char* argv0);
const char* program_folder();

// ---------------------------------------------------------------- messages and the log

// Opens the log; 0 when it cannot be opened, which is reported once: the engine then runs
// without a log and does not try again.
int log_open();
void log_line(const char* text);
void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_printf_nl(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_close();
// Where the log goes; "morv.log" in the working directory unless a test changes it first.
extern const char* log_file_name;

void err_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void err_printf_sys(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal_printf_sys(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void abort_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A reply about the front end's input ("Error (...): ...", "Illegal move: ..."): logged, and
// written with a newline added to standard output under FLAG_XBOARD, where the protocol's front
// ends read it, else to standard error.
void reply_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void quit_program();

// Start-up output on a pipe waits for the front end's first line: a UCI client reads only the
// protocol, so after "uci" the banner goes to the log. At a terminal nothing is held.
void hold_output();                 // from here standard output is kept aside (not at a terminal)
bool output_held();                 // the start-up text is still kept aside
void release_output(bool to_log);   // the text kept goes to standard output, or to the log; at exit too
bool output_logged();               // the start-up text went to the log
// While the text is held, waits up to `ms` for input; without any it goes to standard output
// (a driver may wait for the banner before it writes).
void release_output_without_input(int ms);
void sigint_handler(int signal_number);

// SIGTERM asks the engine to go (xboard sends it after "quit"): it ends through quit_program,
// with its log closed and status 0, at once while it waits for input, else at its next look at
// the input. The readers that block set waiting_for_input around the wait and call
// end_if_terminated first.
extern volatile sig_atomic_t waiting_for_input;  // a reader is blocked, or about to block, in a read
void install_signal_handlers();
void end_if_terminated();

}  // namespace frame
