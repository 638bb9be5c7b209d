// Analysis mode ("analyze", "exit", "."): searching the current position without end, with
// moves and commands carried out between passes, and the status line.
#include <cstdio>

#include "board/board.h"
#include "book/book.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

namespace {

int legal_root_moves = 0;  // legal moves of the analysed position, for the status line

}  // namespace

// Counts the legal moves once for the pass and empties the root info, so that a status line
// printed before the search has filled it shows nothing of an earlier pass.
int init_analysis() {
  game_book_probe();  // in analysis mode the book only writes its summary
  const int legal = board::count_legal_moves(0, nullptr);
  legal_root_moves = legal;
  search::analysis_root_info = search::AnalysisRootInfo{};
  return legal;
}

// Runs one pass: search, then whatever came in meanwhile. Returns 0 when analysis has been left
// and 1 when analyze_command should start another pass, by then perhaps on a changed position.
int do_analyse() {
  frame::clear_saved_command();
  user_move.move = 0;
  analysis_move_line[0] = '\0';
  // A copy, so the endless search and its depth do not spill into the limits the game is played
  // with.
  search::Limits limits = search::limits;
  limits.started_ms = search::clock_ms();
  if (init_analysis() == 0) frame::log_printf("init_analysis found no legal moves in current position.\n");
  limits.depth = frame::settings.max_depth;
  limits.infinite = true;
  limits.ponder = false;
  search::run_search(limits, frame::STATE_ANALYSING, nullptr);
  // A search that ended by itself has nothing more to find here. Blocking on input keeps the loop
  // from repeating the same search at once.
  if (search::iterate_completed) {
    frame::log_printf("analysis idle.\n");
    fread_input(stdin, user_move);
  }
  // leave_analysis sets the idle state, whether "exit" ran during the search or in fread_input, so
  // this test must come before the state is changed below.
  if (frame::search_state == frame::STATE_IDLE) return 0;
  if (frame::saved_command) {
    // The command was put aside because it could not run during the search. It runs with the state
    // idle, and analysis is then resumed.
    frame::set_search_state(frame::STATE_IDLE);
    if (do_command(frame::saved_command) != 1) frame::log_printf("do_analyse: saved command %d failed.\n", frame::saved_command);
    frame::set_search_state(frame::STATE_ANALYSING);
    frame::clear_saved_command();
  }
  // A move kept as text is read only now, on the position as the saved command left it. Clearing
  // the move after a failed reading keeps the step below from playing it.
  if (analysis_move_line[0]) {
    const int san = board::read_san_move(analysis_move_line, user_move);
    if (san != board::SAN_LEGAL) {
      report_bad_algebraic_move(san, analysis_move_line);
      user_move.move = 0;
    }
  }
  if (user_move.move && !make_user_move(the_game, user_move)) {
    frame::log_printf("analyse: user move failed\n");
    report_illegal_move(user_move);
  }
  return 1;
}

// The idle state makes do_analyse return 0, and the stop request brings a running search back to
// it. Both are needed to get out of analyze_command.
void leave_analysis() {
  search::clear_root_restriction();  // the moves left out were the analysis's, not the game's
  frame::set_search_state(frame::STATE_IDLE);
  frame::request_stop();
  frame::log_printf("Leaving analysis mode.\n");
}

void print_analysis_status() {
  const search::AnalysisRootInfo& info = search::analysis_root_info;
  const board::move_entry& m = board::move_stack[info.stack_index];
  char from[3], to[3];
  // The fourth number is the moves still to come: with 30 legal moves and move number 12 it is 18.
  // The two squares need separate buffers because both texts are made before printf reads either.
  std::printf("stat01: %lu %lu %d %d %d %s%s%c\n",
              (unsigned long)(search::clock_cs() - uint32_t(search::time_settings.start_time)),
              (unsigned long)search::search_stats.moves_looked_at, info.depth, legal_root_moves - info.move_number,
              legal_root_moves, board::square_to_text(board::move_from(m.move), from),
              board::square_to_text(board::move_to(m.move), to), board::piece_char(m.promotion));
}

int analyze_command(int, const char*) {
  frame::set_search_state(frame::STATE_ANALYSING);
  frame::log_printf("Analysis mode.\n");
  while (do_analyse()) {
  }
  frame::set_search_state(frame::STATE_IDLE);
  // The passes may have read standard input through fread_input, so an earlier count of waiting
  // characters no longer holds.
  input_pending = 0;
  return 1;
}

int exit_command(int, const char*) {
  leave_analysis();
  return 1;
}

int status_command(int, const char*) {
  print_analysis_status();
  return 1;
}

}  // namespace shell
