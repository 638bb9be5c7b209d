// Engine shell, the top floor that drives the engine: the input reader, the command
// interpreter, the game loop, pondering and analysis.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"

namespace shell {

// ---------------------------------------------------------------- input reader

extern char static_inbuf[128];          // the line being read, newline included
extern board::move_entry user_move;      // the move the reader recognised
extern int command_error;               // error code of the last recognition or command
extern int input_pending;               // bytes of waiting input seen by check_input, not yet read
constexpr int COMMAND_COUNT = 58;
extern const char* const command_table[COMMAND_COUNT];

int fread_input(FILE* stream, board::move_entry& move);
int parse_coord_move(const char* line, board::move_entry& move);
int match_legal_move(board::move_entry& move, int ply);
int parse_command(const char* line);

// ---------------------------------------------------------------- commands

int do_command(int id);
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
// book::book_probe for the game's position, with the game record's plies.
int game_book_probe();
// The draw test after a move: "50 move rule" and threefold repetition; 1 when announced.
int announce_draw();
int computer_move(int ponder_hit);
void print_computer_move(FILE* stream, int count, const board::move_entry& move);
int do_ponder();
[[noreturn]] void play();

// ---------------------------------------------------------------- input while searching

extern board::move_entry expected_move;
// The search's input hook (search::input_hook): check_input, then the handler of the search state.
void poll_input();
int check_input();
void handle_search_input();
void handle_ponder_input();
int handle_analysis_input(FILE* stream, board::move_entry& move);
int do_analyse();
int init_analysis();
void leave_analysis();
void print_analysis_status();

}  // namespace shell
