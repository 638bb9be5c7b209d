// XBoard and console commands on the game: a new game, sides and force mode, moving now,
// taking back, setting up a position, showing the board and the moves, hints, draws and results.
#include <cstdio>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

using board::BLACK;
using board::WHITE;

int new_command(int, const char*) {
  board::chess960 = false;  // a new game is standard chess until a variant command says otherwise
  search::new_position(nullptr);
  search::time_defaults();  // a new game starts without a time control until one is given
  if (!init_the_game(&the_game)) frame::fatal_printf("init_the_game");
  frame::settings.max_depth = frame::settings.new_depth;
  frame::clear_flag(frame::FLAG_FORCE);
  forget_hint();
  frame::log_printf("NEW game.\n");
  return 1;
}

int go_command(int, const char*) {
  if (board::turn != board::computer_color) {
    frame::log_printf("setting computer_color to %s.\n", colour_name_upper(board::turn));
    board::computer_color = board::turn;
  }
  if (frame::flag(frame::FLAG_FORCE)) {
    frame::log_printf("Leaving force mode.\n");
    frame::clear_flag(frame::FLAG_FORCE);
  }
  return 1;
}

int force_command(int, const char*) {
  frame::set_flag(frame::FLAG_FORCE);
  return 1;
}

// "white" and "black": nothing waits when the engine plays that colour already.
int colour_command(int id, const char*) {
  const int colour = id == CMD_WHITE ? WHITE : BLACK;
  if (board::computer_color == colour) return 1;
  if (busy()) return 0;
  board::computer_color = colour;
  frame::log_printf("Morvelin is now playing %s.\n", colour_name_upper(colour));
  return 1;
}

int switch_command(int, const char*) {
  board::computer_color = board::other_colour(board::computer_color);
  std::printf("computer is now playing %s.\n", colour_name_upper(board::computer_color));
  return 1;
}

// "?" stops any search, but only the engine's own search has a move to make now.
int move_now_command(int id, const char*) {
  frame::request_stop();
  if (frame::search_state != frame::STATE_THINKING) return not_legal_now(id);
  frame::log_printf("move NOW - Stopping search.\n");
  return 1;
}

int undo_command(int, const char*) {
  take_back_move(the_game);
  return 1;
}

int remove_command(int, const char*) {
  frame::log_printf("Undoing two plies.\n");
  take_back_move(the_game);
  take_back_move(the_game);
  return 1;
}

int setboard_command(int, const char* args) {
  const char* text = args;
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

int edit_command(int, const char*) {
  input_pending = 0;  // edit mode reads standard input itself
  return edit_mode();
}

int bd_command(int, const char*) {
  if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
  return 1;
}

int list_command(int, const char*) {
  list_game();
  return 1;
}

int hint_command(int, const char*) {
  board::move_entry move{};
  if (!hint_move(move)) return 1;
  char text[6];
  std::printf("Hint: %s\n", board::move_text(move, text));
  return 1;
}

int draw_command(int, const char*) {
  frame::log_printf("Got draw offer. Auto-declined!\n");
  return 1;
}

int result_command(int, const char* args) {
  const Game& g = *the_game;
  const bool engine_white = board::computer_color == WHITE;
  frame::log_printf("Game ended. %s (%d) - %s (%d): %.*s\n", engine_white ? g.engine_name : g.opponent_name,
             engine_white ? g.engine_rating : g.opponent_rating, engine_white ? g.opponent_name : g.engine_name,
             engine_white ? g.opponent_rating : g.engine_rating, logged_length(args), args);
  if (frame::search_state != frame::STATE_PONDERING) frame::clear_flag(frame::FLAG_PONDER);
  if (frame::search_state == frame::STATE_THINKING || frame::search_state == frame::STATE_PONDERING) frame::request_stop();
  return 1;
}

}  // namespace shell
