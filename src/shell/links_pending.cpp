// Temporary definitions that keep the engine linking while the subsystems that own these
// functions are being written; each owner deletes its entries as it lands the real ones.
#include <cstdlib>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "shell/shell.h"

// ---- shell
namespace shell {
board::move_entry expected_move;
int do_ponder() { return 0; }
int check_input() { return 0; }
void handle_search_input() {}
void handle_ponder_input() {}
int handle_analysis_input(FILE*, board::move_entry&) { return 0; }
int do_analyse() { return 0; }
int init_analysis() { return 0; }
void leave_analysis() {}
void print_analysis_status() {}
}  // namespace shell
