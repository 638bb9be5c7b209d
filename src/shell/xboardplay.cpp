// The XBoard/console game loop: the user's moves, the engine's move from the book or the
// search with its announcement, and pondering between them.
#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

namespace {

using board::WHITE;

const char* colour_name(int colour) { return colour == WHITE ? "White" : "Black"; }

}  // namespace

void print_computer_move(FILE* stream, int number, int colour, const board::move_entry& move) {
  char text[6];
  board::move_text(move, text);
  // A front end that sends "xboard" without "protover" (gnome-chess) still reads only "move".
  if (protocol_version >= 2 || frame::flag(frame::FLAG_XBOARD))
    std::fprintf(stream, "move %s\n", text);
  else if (colour == WHITE)
    std::fprintf(stream, "%d. %s\n", number, text);
  else
    std::fprintf(stream, "%d. ... %s\n", number, text);
  std::fflush(stream);
}

int computer_move(int ponder_hit) {
  if (!game_has_room(the_game)) {
    frame::err_printf("computer_move: the game record is full");
    return 0;
  }
  int score = 0;
  bool searched = ponder_hit != 0;  // a search, not the book, found the move
  if (!ponder_hit) {
    // The engine's clock starts with its turn, before the book is looked at.
    search::Limits limits = search::limits;
    limits.started_ms = search::clock_ms();
    limits.moves_made = moves_since_setup();
    search::clear_root_restriction();  // moves left out of an analysis are still the engine's to play
    if (!game_book_probe()) {
      // Whatever the depth setting, the engine that must move searches at least one ply.
      limits.depth = frame::settings.max_depth < 1 ? 1 : frame::settings.max_depth;
      score = search::run_search(limits, frame::STATE_THINKING, nullptr);
      searched = true;
    }
  }
  frame::set_search_state(frame::STATE_IDLE);
  board::move_entry best = search::pv[0][0];
  if (!make_user_move(the_game, best)) {
    // No legal move: a search stopped before its first depth has no verdict of its own.
    const int reason = search::iterate_completed ? search::iterate_reason
                                                 : board::in_check() ? -search::MATE_SCORE : 0;
    if (reason == 0) {
      std::printf("Draw (Stalemate)\n");
    } else if (reason == -search::MATE_SCORE) {
      const int winner = board::other_colour(board::turn);
      std::printf("%s mates (%s)\n", colour_name(winner), winner == WHITE ? "1-0" : "0-1");
      std::printf("opponent mates\n");
    }
    std::fflush(stdout);
    return 0;
  }
  remember_hint(search::pv[0][1]);
  if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
  // The move number of the engine's move: Black's move has just moved the count on.
  const int mover = board::other_colour(board::turn);
  print_computer_move(stdout, mover == WHITE ? move_number() : move_number() - 1, mover, best);
  if (searched) {
    char text[6];
    search::note_move_sent(board::move_text(best, text));
  }
  if (announce_draw()) return 0;
  if (score == search::MATE_SCORE - 1) {
    std::printf("%s mates\n", colour_name(board::other_colour(board::turn)));
    std::printf("computer mates\n");
    std::fflush(stdout);
    return 0;
  }
  return 1;
}

namespace {

// Runs a command that was put aside while the engine searched.
void run_saved_command() {
  if (!frame::saved_command) return;
  do_command(frame::saved_command);
  frame::clear_saved_command();
}

// The opponent's move that arrived while the engine pondered; false when it is not legal.
bool play_pondered_move() {
  if (!make_user_move(the_game, user_move)) {
    report_illegal_move(user_move);
    return false;
  }
  announce_draw();
  return true;
}

// The engine's turns, from step 6 of the loop on, until it waits for the opponent again.
void engine_turns() {
  for (;;) {
    // Step 6. Whose turn
    if (board::computer_color != board::turn) {
      frame::log_printf("computer_color = %d, but turn = %d?\n", board::computer_color, board::turn);
      return;
    }
    // Step 7. The engine moves
    computer_move(0);
    run_saved_command();
    // Step 8. Pondering on the opponent's time
    bool engine_again = false;
    while (!engine_again) {
      if (!frame::flag(frame::FLAG_PONDER)) return;
      switch (do_ponder()) {
        case PONDER_OTHER_MOVE:
          if (!play_pondered_move()) return;
          engine_again = true;
          break;
        case PONDER_HIT:
          computer_move(1);
          run_saved_command();
          break;
        case PONDER_GO:
          engine_again = true;
          break;
        default:
          return;
      }
    }
  }
}

}  // namespace

void play() {
  for (;;) {
    // Step 1. Read a move or a command
    const int r = fread_input(stdin, user_move);
    if (r == CMD_EXIT) frame::fatal_printf("main: play() unexpected input.\n");
    if (r != CMD_GO) {
      // Step 4. The user's move
      if (!make_user_move(the_game, user_move)) {
        if (the_game->count >= the_game->capacity) {
          char text[6];
          frame::reply_printf("Illegal move (the game record is full): %s", board::move_text(user_move, text));
          continue;
        }
        frame::fatal_printf("cannot make user move\n");
      }
      announce_draw();
      // Step 5. Force mode
      if (frame::flag(frame::FLAG_FORCE)) continue;
    }
    engine_turns();
  }
}

}  // namespace shell
