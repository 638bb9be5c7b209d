// The program frame, the ground floor every subsystem stands on: the program's name, the
// settings and their flags, what the engine is doing (the search states), the log and the
// error reports. It includes nothing of the engine.
#pragma once

#include <csignal>

namespace frame {

// ---------------------------------------------------------------- identity

constexpr const char* ENGINE_VERSION = "3.04.pl7 revision 2 QX";
constexpr const char* ENGINE_NAME = "Morvelin 3.04.pl7 revision 2 QX";

// ---------------------------------------------------------------- settings

constexpr unsigned FLAG_TRANSREF = 0x001;     // the main hash table is used
constexpr unsigned FLAG_FULLEVAL = 0x002;     // no lazy exit from the evaluation
constexpr unsigned FLAG_KILLERS = 0x004;      // killer moves in the move ordering
constexpr unsigned FLAG_XBOARD = 0x008;       // XBoard mode: no prompts or diagrams
constexpr unsigned FLAG_FORCE = 0x010;        // force mode: moves are accepted, not answered
constexpr unsigned FLAG_POST = 0x020;         // thinking lines are shown
constexpr unsigned FLAG_PONDER = 0x040;       // thinking on the opponent's time
constexpr unsigned FLAG_NULLMOVE = 0x080;     // null-move pruning
constexpr unsigned FLAG_BOOK = 0x100;         // moves from the opening book
constexpr unsigned FLAG_KEEP_TABLES = 0x200;  // a set-up keeps the hash tables (after "fritz")
constexpr unsigned FLAG_UCI = 0x400;          // UCI mode ("uci", --uci): that protocol for the rest of the run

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

// ---------------------------------------------------------------- search states

constexpr int STATE_IDLE = 0;
constexpr int STATE_THINKING = 1;
constexpr int STATE_PONDERING = 2;
constexpr int STATE_ANALYSING = 3;

extern int search_state;   // STATE_* value: what the engine is doing; picks the input handler at a poll
extern int stop_search;    // set: the running search returns at its next node
extern int saved_command;  // id of a command put aside until the search is over, 0 for none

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
