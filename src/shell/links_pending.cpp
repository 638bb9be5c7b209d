// Temporary definitions that keep the engine linking while the subsystems that own these
// functions are being written; each owner deletes its entries as it lands the real ones.
#include <cstdlib>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

// ---- shell
namespace shell {
char static_inbuf[128];
board::move_entry user_move;
int command_error = 0;
const char* const command_table[COMMAND_COUNT] = {};
board::move_entry expected_move;
Game* the_game = nullptr;
int fread_input(FILE*, board::move_entry&) { return 0; }
int parse_coord_move(const char*, board::move_entry&) { return 0; }
int match_legal_move(board::move_entry&, int) { return 0; }
int parse_command(const char*) { return 0; }
int do_command(int) { return 1; }
void show_board() {}
int init_the_game(Game**) { return 1; }
int make_user_move(Game*, board::move_entry&) { return 0; }
void take_back_move(Game*) {}
int extend_the_game(Game*) { return 0; }
int count_repetitions() { return 0; }
int computer_move(int) { return 0; }
void print_computer_move(FILE*, int, const board::move_entry&) {}
int do_ponder() { return 0; }
void play() { quit_program(); }
int check_input() { return 0; }
void handle_search_input() {}
void handle_ponder_input() {}
int handle_analysis_input(FILE*, board::move_entry&) { return 0; }
int do_analyse() { return 0; }
int init_analysis() { return 0; }
void leave_analysis() {}
void print_analysis_status() {}
}  // namespace shell
