// Thinking on the opponent's time: the expected reply is played and searched until the
// opponent's move or a command arrives; the answer to "bk" in the position before it.
#include <cstdio>

#include "board/board.h"
#include "book/book.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

board::move_entry expected_move;  // the opponent's reply the ponder search assumes

namespace {

board::move_entry hint_reply{};  // the reply the engine expected after its last move
board::Key hint_key{};           // the position it was expected in
bool hint_known = false;         // hint_reply holds a move
char ponder_listing[BOOK_LISTING_SIZE] = "\n";  // "bk" in the position the ponder search began from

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

void book_listing(char* out, size_t size) {
  book::BookMove moves[board::MAX_MOVES_PER_POSITION];
  int64_t total = 0;
  const int n = book::book_moves(moves, board::MAX_MOVES_PER_POSITION, &total);
  // The empty line that ends the answer always fits: lines that would crowd it out are left off.
  const size_t room = size - 2;
  size_t used = 0;
  if (!book::book_file) {
    used = size_t(std::snprintf(out, size, " no opening book is open\n"));
  } else if (n == 0) {
    used = size_t(std::snprintf(out, size, " no book moves in this position\n"));
  } else {
    char text[6], line[64];
    // A Polyglot book counts no games: its moves carry weights.
    const bool weights = book::book_format == book::BookFormat::POLYGLOT;
    for (int i = 0; i < n; ++i) {
      const int share = book::move_share(moves[i].played, total);
      const long long played = static_cast<long long>(moves[i].played);
      const char* move = board::move_text(moves[i].move, text);
      const int length = weights ? std::snprintf(line, sizeof line, " %s %3d%% (weight %lld)\n", move, share, played)
                                 : std::snprintf(line, sizeof line, " %s %3d%% (%lld games)\n", move, share, played);
      if (used + size_t(length) > room) break;
      std::snprintf(out + used, size - used, "%s", line);
      used += size_t(length);
    }
  }
  if (used > room) used = room;
  std::snprintf(out + used, size - used, "\n");
}

const char* ponder_book_listing() { return ponder_listing; }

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
      // Row 0 belongs to the analysed position once the root has put a move there; while the
      // later lines of a depth are searched it holds theirs, and the first line's move is the hint.
      move = search::root_selection.chosen > 0 ? search::root_selection.chosen_moves[0] : search::pv[0][0];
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
  frame::clear_saved_command();
  user_move.move = 0;
  if (expected_move.move == 0) return PONDER_NO_MOVE;
  board::move_entry reply = expected_move;
  // "bk" while pondering is answered for the position the front end sees, this one.
  book_listing(ponder_listing, sizeof ponder_listing);
  if (!make_user_move(the_game, reply)) return PONDER_NO_MOVE;
  // The move as generated: a table move in the pv knows its squares but not its promotion piece.
  expected_move = reply;
  // The front end is told which move the thinking lines that follow assume; they start with it too.
  if (frame::flag(frame::FLAG_XBOARD)) {
    char text[6];
    std::printf("Hint: %s\n", board::move_text(expected_move, text));
    std::fflush(stdout);
  }

  search::Limits limits = search::limits;
  limits.started_ms = 0;
  limits.moves_made = moves_since_setup();
  limits.depth = frame::settings.max_depth;
  limits.ponder = true;
  limits.ponder_move = expected_move;
  limits.infinite = false;
  search::run_search(limits, frame::STATE_PONDERING, nullptr);
  if (frame::search_state != frame::STATE_PONDERING) return PONDER_HIT;

  take_back_move(the_game);
  frame::set_search_state(frame::STATE_IDLE);
  if (frame::saved_command) {
    const int id = frame::saved_command;
    do_command(id);
    frame::clear_saved_command();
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
