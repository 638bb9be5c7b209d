// Thinking on the opponent's time: the expected reply is played and searched until the
// opponent's move or a command arrives.
#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

board::move_entry expected_move;  // the opponent's reply the ponder search assumes

namespace {

board::move_entry hint_reply{};  // the reply the engine expected after its last move
board::Key hint_key{};           // the position it was expected in
bool hint_known = false;         // hint_reply holds a move

// A castling typed while pondering was read with the engine's side to move: give it to the
// opponent, whose move it is.
void correct_castling(board::move_entry& move) {
  using namespace board;
  if (chess960) {
    const int read_for = rank_of(move_from(move.move)) == 7 ? BLACK : WHITE;
    move.move = castling_move_word(other_colour(read_for), king_side_right(castling_right_of(move.move)));
    return;
  }
  switch (move_to(move.move)) {
    case SQ_C1: move.move = make_move_word(SQ_E8, SQ_C8); break;
    case SQ_C8: move.move = make_move_word(SQ_E1, SQ_C1); break;
    case SQ_G1: move.move = make_move_word(SQ_E8, SQ_G8); break;
    case SQ_G8: move.move = make_move_word(SQ_E1, SQ_G1); break;
    default: frame::err_printf("0-0 correction failed");
  }
}

}  // namespace

bool is_expected_move(const board::move_entry& typed) {
  if (board::same_move(typed, expected_move)) return true;
  // Under Chess960 xboard sends castling as O-O, read for the engine's side.
  if (!board::chess960 || typed.kind != board::KIND_CASTLE) return false;
  board::move_entry theirs = typed;
  correct_castling(theirs);
  return board::same_move(theirs, expected_move);
}

void remember_hint(const board::move_entry& reply) {
  hint_reply = reply;
  hint_key = board::ply_states[0].hash_key;
  hint_known = reply.move != 0;
}

void forget_hint() { hint_known = false; }

bool hint_move(board::move_entry& move) {
  switch (frame::search_state) {
    case frame::STATE_PONDERING:
      move = expected_move;
      return move.move != 0;
    case frame::STATE_ANALYSING:
      // Row 0 belongs to the analysed position once the root has put a move there.
      move = search::pv[0][0];
      return search::root_move_found && move.move != 0;
    case frame::STATE_IDLE:
      move = hint_reply;
      return hint_known && board::ply_states[0].hash_key == hint_key;
    default:
      return false;
  }
}

int do_ponder() {
  expected_move = search::pv[0][1];
  frame::saved_command = 0;
  user_move.move = 0;
  if (expected_move.move == 0) return PONDER_NO_MOVE;
  board::move_entry reply = expected_move;
  if (!make_user_move(the_game, reply)) return PONDER_NO_MOVE;
  // The move as generated: a table move in the pv knows its squares but not its promotion piece.
  expected_move = reply;

  search::clear_search_stats();
  search::start_clock();
  search::time_settings.moves_made = moves_since_setup();
  search::iterate(frame::settings.max_depth, frame::STATE_PONDERING, nullptr);
  if (frame::search_state != frame::STATE_PONDERING) return PONDER_HIT;

  take_back_move(the_game);
  frame::search_state = frame::STATE_IDLE;
  if (frame::saved_command) {
    const int id = frame::saved_command;
    do_command(id);
    frame::saved_command = 0;
    if (id == CMD_GO) {
      if (user_move.move) frame::err_printf("warning: both move and go received during pondering.\n");
      return PONDER_GO;
    }
    if (id == CMD_NEW) return PONDER_NEW_GAME;
  }
  if (user_move.move == 0) return PONDER_NO_MOVE;
  if (user_move.kind == board::KIND_CASTLE) correct_castling(user_move);
  return PONDER_OTHER_MOVE;
}

}  // namespace shell
