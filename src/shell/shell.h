// Engine shell: settings, messages and the log, the search states shared with the
// search, the input reader, the command interpreter, the game loop and analysis.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "search/search.h"

namespace shell {

// ---------------------------------------------------------------- identity

constexpr const char* ENGINE_VERSION = "3.04.pl7 revision 2 QX";
constexpr const char* ENGINE_NAME = "Morvelin 3.04.pl7 revision 2 QX";

// ---------------------------------------------------------------- settings

constexpr unsigned FLAG_TRANSREF = 0x001;
constexpr unsigned FLAG_FULLEVAL = 0x002;
constexpr unsigned FLAG_KILLERS = 0x004;
constexpr unsigned FLAG_XBOARD = 0x008;
constexpr unsigned FLAG_FORCE = 0x010;
constexpr unsigned FLAG_POST = 0x020;
constexpr unsigned FLAG_PONDER = 0x040;
constexpr unsigned FLAG_NULLMOVE = 0x080;
constexpr unsigned FLAG_BOOK = 0x100;
constexpr unsigned FLAG_KEEP_TABLES = 0x200;

// test_mode values
constexpr int TEST_NONE = 0;
constexpr int TEST_SOLVE = 1;
constexpr int TEST_SEE = 2;
constexpr int TEST_MOVEGEN = 3;
constexpr int TEST_SEARCH = 4;
constexpr int TEST_MAKE = 5;
constexpr int TEST_EVAL = 6;
constexpr int TEST_BENCH = 7;

struct Settings {
  int max_depth;
  unsigned flags;
  int hash_exponent;
  int test_mode;
  char test_file[1024];
};

extern Settings settings;
void set_defaults();
inline bool flag(unsigned bit) { return (settings.flags & bit) != 0; }

// ---------------------------------------------------------------- messages and the log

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
[[noreturn]] void quit_program();
void sigint_handler(int signal_number);

// ---------------------------------------------------------------- search states

constexpr int STATE_IDLE = 0;
constexpr int STATE_THINKING = 1;
constexpr int STATE_PONDERING = 2;
constexpr int STATE_ANALYSING = 3;

extern int search_state;
extern int stop_search;
extern int saved_command;
extern int input_pending;

// ---------------------------------------------------------------- input reader

extern char static_inbuf[128];          // the line being read, newline included
extern board::move_entry user_move;      // the move the reader recognised
extern int command_error;               // error code of the last recognition or command
constexpr int COMMAND_COUNT = 58;
extern const char* const command_table[COMMAND_COUNT];

int fread_input(FILE* stream, board::move_entry& move);
int parse_coord_move(const char* line, board::move_entry& move);
int match_legal_move(board::move_entry& move, int ply);
int parse_command(const char* line);

// ---------------------------------------------------------------- commands

int do_command(int id);
void show_board();
// Writes the error reply chosen by command_error (`name` for the codes that name the command); -1.
int command_failed(const char* name);
int edit_mode();
void list_game();

// ---------------------------------------------------------------- game record and loop

struct game_entry {
  board::move_entry move;
  board::ply_state root_state;
  uint8_t rev_after;
};

struct Game {
  int capacity;
  int count;
  int last_book_ply;
  search::TimeSettings* time_control;
  game_entry* entries;
  char engine_name[64];
  char opponent_name[64];
  int engine_rating;
  int opponent_rating;
  int setup_count;  // count at the last "setboard" or "edit": moves before it are not taken back
};

extern Game* the_game;
int init_the_game(Game** game);
int make_user_move(Game* game, board::move_entry& move);
void take_back_move(Game* game);
int extend_the_game(Game* game);
int count_repetitions();
// 1 when the record can take one more move (it grows when full).
int game_has_room(Game* game);
// Remembers that the position was just set up, so take-backs stop here.
void mark_setup(Game* game);
// The draw test after a move: "50 move rule" and threefold repetition; 1 when announced.
int announce_draw();
int computer_move(int ponder_hit);
void print_computer_move(FILE* stream, int count, const board::move_entry& move);
int do_ponder();
[[noreturn]] void play();

// ---------------------------------------------------------------- input while searching

extern board::move_entry expected_move;
int check_input();
void handle_search_input();
void handle_ponder_input();
int handle_analysis_input(FILE* stream, board::move_entry& move);
int do_analyse();
int init_analysis();
void leave_analysis();
void print_analysis_status();

}  // namespace shell
