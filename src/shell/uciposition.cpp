// The UCI position command: the start position or a FEN and the moves played from it, checked
// in full before the engine's position changes, and played onto the game already on the board
// when the front end only added moves (or took some back), so the tables stay warm.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr const char* STARTPOS = "startpos";
// The four FEN fields the engine sets a position up from; the clocks are not used.
constexpr int FEN_FIELDS = 4;
constexpr size_t START_SIZE = 128;

// The start of the game on the board: STARTPOS or its FEN fields; empty when unknown (before the
// first position command), so that the first one sets its position up afresh.
char uci_start[START_SIZE] = "";

// The moves of a position command, as read.
struct MoveList {
  board::move_entry moves[UCI_LINE_SIZE / 5];  // a move word takes at least five characters
  int count;
};
MoveList parsed;  // the moves of the command being carried out

int promotion_type(char letter) {
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'q': return board::QUEEN;
    case 'r': return board::ROOK;
    case 'b': return board::BISHOP;
    case 'n': return board::KNIGHT;
    default: return 0;
  }
}

// A move in the protocol's long algebraic form: e2e4, e7e8q, castling as the king's move (under
// Chess960 the king's move to its own rook).
bool read_move(const char* w, board::move_entry& move) {
  using namespace board;
  const size_t length = std::strlen(w);
  move = move_entry{};
  if (length != 4 && length != 5) return false;
  if (!is_file_char(w[0]) || !is_rank_char(w[1]) || !is_file_char(w[2]) || !is_rank_char(w[3])) return false;
  move.move = make_move_word(text_square(w[0], w[1]), text_square(w[2], w[3]));
  if (length == 5) {
    const int type = promotion_type(w[4]);
    if (!type) return false;
    move.kind = KIND_PROMOTION;
    move.promotion = uint8_t(type);
  }
  return true;
}

// Why a move of the list cannot be played.
enum class Refusal { NONE, ILLEGAL, NO_PIECE };

// Plays parsed moves [from, count) onto `game`; stops at the first that cannot be played, whose
// index goes to `stopped` (count when all were played).
Refusal play_moves(Game* game, int from, int& stopped) {
  for (stopped = from; stopped < parsed.count; ++stopped) {
    board::move_entry m = parsed.moves[stopped];
    const bool names_piece = m.kind == board::KIND_PROMOTION;
    if (!match_legal_move(m, board::ply)) return Refusal::ILLEGAL;
    // The match takes a pawn move to the last rank without a letter for the first promotion it
    // generates; the protocol names the piece.
    if (!names_piece && m.kind == board::KIND_PROMOTION) return Refusal::NO_PIECE;
    if (!make_user_move(game, m)) return Refusal::ILLEGAL;
  }
  return Refusal::NONE;
}

// Sets the start up on the board only (the tables stay): the start position or FEN fields.
void set_up_start(const char* start) {
  char text[START_SIZE];
  if (std::strcmp(start, STARTPOS) == 0) {
    board::SetUpBoard(nullptr);
    return;
  }
  std::snprintf(text, sizeof text, "%s", start);
  board::SetUpBoard(text);
}

Game* scratch_game = nullptr;  // the record the moves of a position command are tried in

// Plays the moves from the start in a scratch record and puts the board back as it was.
Refusal try_moves(const char* start, int& stopped) {
  board::PositionSnapshot snapshot;
  board::save_position(snapshot);
  if (!init_the_game(&scratch_game)) frame::fatal_printf("init_the_game");
  set_up_start(start);
  const Refusal r = play_moves(scratch_game, 0, stopped);
  board::restore_position(snapshot);
  return r;
}

// Reads the start of a position command, "startpos" or "fen" with its fields, into `start`
// and the word after it into `w`; false, with an info string saying why, when it is refused.
bool read_start(const char*& p, char (&w)[START_SIZE], char (&start)[START_SIZE]) {
  next_word(p, w, sizeof w);
  if (std::strcmp(w, STARTPOS) == 0) {
    std::snprintf(start, sizeof start, "%s", STARTPOS);
    next_word(p, w, sizeof w);
    return true;
  }
  if (std::strcmp(w, "fen") != 0) {
    uci_info("position refused: it takes startpos or fen, not \"%s\"; the position stays as it was", w);
    return false;
  }
  // The FEN runs up to "moves"; its first four fields are the position.
  size_t len = 0;
  int fields = 0;
  for (next_word(p, w, sizeof w); *w && std::strcmp(w, "moves") != 0; next_word(p, w, sizeof w)) {
    if (++fields > FEN_FIELDS) continue;
    const size_t n = std::strlen(w);
    if (n + 1 >= sizeof w || len + n + 2 > sizeof start) {
      uci_info("position refused: the FEN is too long; the position stays as it was");
      return false;
    }
    if (len) start[len++] = ' ';
    std::memcpy(start + len, w, n);
    len += n;
  }
  start[len] = '\0';
  char why[96];
  // The board's reader takes any side letter but "b" for White; the protocol knows w and b only.
  const char* side = std::strchr(start, ' ');
  if (side && !((side[1] == 'w' || side[1] == 'b') && (side[2] == ' ' || side[2] == '\0'))) {
    uci_info("position refused: bad FEN (the side to move is w or b, not \"%.*s\"); the position stays as it was",
             int(std::strcspn(side + 1, " ")), side + 1);
    return false;
  }
  if (fields == 0 || !board::check_position_text(start, why, sizeof why)) {
    uci_info("position refused: bad FEN (%s); the position stays as it was", fields ? why : "none given");
    return false;
  }
  return true;
}

// Reads "moves" (in `w`, when there is any word after the start) and the moves after it into
// `parsed`; false, with an info string saying why, when they are refused.
bool read_moves(const char*& p, char (&w)[START_SIZE]) {
  parsed.count = 0;
  if (!*w) return true;
  if (std::strcmp(w, "moves") != 0) {
    uci_info("position refused: \"%s\" where moves should follow; the position stays as it was", w);
    return false;
  }
  while (next_word(p, w, sizeof w)) {
    if (!read_move(w, parsed.moves[parsed.count])) {
      uci_info("position refused: move %d \"%.16s\" is not a move (e2e4, e7e8q); the position stays as it was",
               parsed.count + 1, w);
      return false;
    }
    ++parsed.count;
  }
  return true;
}

// The info string for a move list that cannot be played from the start, at move `stopped`.
void report_refusal(Refusal refusal, int stopped) {
  char text[8];
  board::move_text(parsed.moves[stopped], text);
  if (refusal == Refusal::NO_PIECE)
    uci_info("position refused: move %d %s does not name its promotion piece (%sq); the position stays as it was",
             stopped + 1, text, text);
  else
    uci_info("position refused: move %d %s is illegal there; the position stays as it was", stopped + 1, text);
}

// Makes the game on the board the one from `start` with the parsed moves, all of them legal.
void take_position(const char* start) {
  int stopped = 0;
  if (std::strcmp(start, uci_start) == 0) {
    // The same game: take back to the moves it shares with the record, play the rest.
    int shared = 0;
    while (shared < parsed.count && shared < the_game->count &&
           board::same_move(parsed.moves[shared], the_game->entries[shared].move))
      ++shared;
    while (the_game->count > shared) take_back_move(the_game);
    play_moves(the_game, shared, stopped);
    return;
  }
  // Another game: a new root, with the tables emptied as for a set-up.
  char text[START_SIZE];
  std::snprintf(text, sizeof text, "%s", start);
  search::new_position(std::strcmp(start, STARTPOS) == 0 ? nullptr : text);
  if (!init_the_game(&the_game)) frame::fatal_printf("init_the_game");
  play_moves(the_game, 0, stopped);
  std::snprintf(uci_start, sizeof uci_start, "%s", start);
}

}  // namespace

void uci_game_at_start() { std::snprintf(uci_start, sizeof uci_start, "%s", STARTPOS); }

void uci_game_unknown() { uci_start[0] = '\0'; }

int position_command(int, const char* args) {
  const char* p = args;
  char w[START_SIZE];
  char start[START_SIZE];
  if (!read_start(p, w, start) || !read_moves(p, w)) return -1;
  int stopped = 0;
  const Refusal refusal = try_moves(start, stopped);
  if (refusal != Refusal::NONE) {
    report_refusal(refusal, stopped);
    return -1;
  }
  take_position(start);
  return 1;
}

}  // namespace shell
