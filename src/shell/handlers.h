// The command handlers of the command table, by the file that holds them, and the helpers they
// share. Only the shell's own files include it: the others reach the commands through the table.
#pragma once

#include <climits>

namespace shell {

// ---------------------------------------------------------------- helpers for the handlers

// The length of the argument text without the line's end, for the log.
int logged_length(const char* args);
// Reads the next word as a decimal number brought within [lo, hi]; the target keeps its value
// when there is none.
bool next_int(const char*& p, int& target, int lo = INT_MIN, int hi = INT_MAX);
const char* colour_name_upper(int colour);  // "WHITE" or "BLACK"
// The replies of a command that cannot run now, is not implemented, or failed; -1.
int not_legal_now(int id);
int execution_failed();
bool busy();  // a search is running

// ---------------------------------------------------------------- the handlers (Command::run)

// commandtable.cpp: both protocols
int unknown_command(int id, const char* args);
int quit_command(int id, const char* args);
int not_implemented(int id, const char* args);

// xboardgame.cpp: the game, its sides and its position
int new_command(int id, const char* args);
int go_command(int id, const char* args);
int force_command(int id, const char* args);
int colour_command(int id, const char* args);
int switch_command(int id, const char* args);
int move_now_command(int id, const char* args);
int undo_command(int id, const char* args);
int remove_command(int id, const char* args);
int setboard_command(int id, const char* args);
int edit_command(int id, const char* args);
int bd_command(int id, const char* args);
int list_command(int id, const char* args);
int hint_command(int id, const char* args);
int draw_command(int id, const char* args);
int result_command(int id, const char* args);

// xboardclock.cpp: the clock and the depth
int depth_command(int id, const char* args);
int sd_command(int id, const char* args);
int st_command(int id, const char* args);
int level_command(int id, const char* args);
int time_command(int id, const char* args);
int otim_command(int id, const char* args);

// xboardsettings.cpp: the engine's settings and its tables
int post_command(int id, const char* args);
int nopost_command(int id, const char* args);
int easy_command(int id, const char* args);
int hard_command(int id, const char* args);
int ponder_command(int id, const char* args);
int hash_command(int id, const char* args);
int memory_command(int id, const char* args);
// "style [classic|modern]": shows or chooses the search; kept by "new".
int style_command(int id, const char* args);
// "strength [off|ELO]": shows the level, plays at full strength again, or limits it to ELO.
int strength_command(int id, const char* args);
// "option NAME=VALUE" for the feature list's options: MultiPV (for the next search) and Style
// (waits for a running search to end).
int option_command(int id, const char* args);
int reset_command(int id, const char* args);

// xboardprotocol.cpp: the XBoard protocol's own
int xboard_command(int id, const char* args);
int protover_command(int id, const char* args);
int ping_command(int id, const char* args);
int name_command(int id, const char* args);
int rating_command(int id, const char* args);
int fritz_command(int id, const char* args);
int noted_command(int id, const char* args);
int no_action_command(int id, const char* args);

// xboardbook.cpp: the opening book
int book_command(int id, const char* args);
int bk_command(int id, const char* args);

// xboardanalysis.cpp: analysis mode
int analyze_command(int id, const char* args);
int exit_command(int id, const char* args);
int status_command(int id, const char* args);

// xboardtools.cpp: help and the speed tests
int help_command(int id, const char* args);
int bogomips_command(int id, const char* args);
int bench_command(int id, const char* args);

// uci*.cpp: the UCI protocol
int uci_command(int id, const char* args);
int isready_command(int id, const char* args);
int ucinewgame_command(int id, const char* args);
int position_command(int id, const char* args);
int setoption_command(int id, const char* args);
int uci_go_command(int id, const char* args);
int stop_command(int id, const char* args);
int ponderhit_command(int id, const char* args);
int debug_command(int id, const char* args);
int register_command(int id, const char* args);

}  // namespace shell
