// The UCI go command: its limits, the clock given to the time policy, the book, the search in
// the state the limits ask for, and exactly one bestmove, also after stop, for a position with
// one legal move and for one with none.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr int NOT_GIVEN = -1;

// What a go command asks for; times in milliseconds, NOT_GIVEN where the command is silent.
struct GoLimits {
  int time[2] = {NOT_GIVEN, NOT_GIVEN};  // wtime, btime
  int increment[2] = {0, 0};             // winc, binc
  int moves_to_go = 0;
  int move_time = NOT_GIVEN;
  int depth = 0;       // 0: the engine's own maximum
  int64_t nodes = 0;   // 0: no limit
  int mate = 0;        // moves, at most search::MAX_MATE_MOVES; 0: no mate search
  bool infinite = false;
  bool ponder = false;
  bool restricted = false;  // searchmoves: the root searches only the moves it named
};

// The number after a keyword, brought within [lo, hi] (a clock that has run out may come
// negative); a word that is no number is left to be read as the next token.
template <typename Number>
bool number_after(const char*& p, const char* keyword, Number& value, int64_t lo, int64_t hi = INT32_MAX) {
  char word[32];
  const char* after = p;
  const char* end = nullptr;
  int64_t v = 0;
  if (!next_word(after, word, sizeof word) || !frame::read_bounded(word, lo, hi, v, &end) || *end) {
    uci_info("go: %s wants a number; ignored", keyword);
    return false;
  }
  p = after;
  value = Number(v);
  return true;
}

bool looks_like_move(const char* w) {
  return std::strlen(w) >= 4 && board::is_file_char(w[0]) && board::is_rank_char(w[1]) &&
         board::is_file_char(w[2]) && board::is_rank_char(w[3]);
}

GoLimits read_limits(const char* args) {
  GoLimits g;
  search::clear_root_restriction();  // a go without searchmoves searches every move
  const char* p = args;
  char word[64];
  while (next_word(p, word, sizeof word)) {
    const int side = word[0] == 'w' ? 0 : 1;
    if (!std::strcmp(word, "wtime") || !std::strcmp(word, "btime")) {
      number_after(p, word, g.time[side], 0);
    } else if (!std::strcmp(word, "winc") || !std::strcmp(word, "binc")) {
      number_after(p, word, g.increment[side], 0);
    } else if (!std::strcmp(word, "movestogo")) {
      number_after(p, word, g.moves_to_go, 0);
    } else if (!std::strcmp(word, "movetime")) {
      number_after(p, word, g.move_time, 0);
    } else if (!std::strcmp(word, "depth")) {
      number_after(p, word, g.depth, 1, search::MAX_SEARCH_PLY);
    } else if (!std::strcmp(word, "nodes")) {
      number_after(p, word, g.nodes, 1, INT64_MAX);
    } else if (!std::strcmp(word, "mate")) {
      number_after(p, word, g.mate, 1, search::MAX_MATE_MOVES);
    } else if (!std::strcmp(word, "infinite")) {
      g.infinite = true;
    } else if (!std::strcmp(word, "ponder")) {
      g.ponder = true;
    } else if (!std::strcmp(word, "searchmoves")) {
      // The root searches only these; the list runs up to the first word that is no move.
      search::restrict_root(true);
      g.restricted = true;
      char text[16];
      for (const char* after = p; next_word(after, text, sizeof text) && looks_like_move(text);) {
        p = after;
        board::move_entry move{};
        if (parse_coord_move(text, move)) search::set_root_move(move, true);
      }
    } else {
      uci_info("go: unknown token %s ignored", word);
    }
  }
  return g;
}

// Sets the clock of `limits` from the go command's; the state the search runs in.
int set_clock(const GoLimits& g, search::Limits& limits) {
  const int side = board::turn == board::WHITE ? 0 : 1;
  const int overhead = move_overhead_ms();
  if (g.move_time != NOT_GIVEN) {
    // A hard limit to the millisecond for this search; the engine's own time per move stays.
    limits.set_movetime_ms(g.move_time > overhead ? g.move_time - overhead : 0);
    return frame::STATE_THINKING;
  }
  if (g.time[side] != NOT_GIVEN) {
    const int own = g.time[side] > overhead ? g.time[side] - overhead : 0;
    limits.set_clock_ms(own, g.time[1 - side] != NOT_GIVEN ? g.time[1 - side] : own, g.increment[side], g.moves_to_go);
    return frame::STATE_THINKING;
  }
  // No clock: a depth, node or mate limit searches until it is reached; a bare go takes the
  // engine's own time per move.
  if (g.depth || g.nodes || g.mate) return frame::STATE_ANALYSING;
  limits.drop_time_control();
  return frame::STATE_THINKING;
}

// A search that must not answer before the front end says so (infinite, ponder) waits here
// once it is done: for stop, ponderhit, or a command that needs the engine idle.
void wait_for_release(int state) {
  while (!frame::stop_search && !frame::saved_command && frame::search_state == state) {
    if (!wait_for_uci_line()) return;  // the front end has gone: the answer, then the loop ends the run
    const int id = parse_uci_line();
    if (do_command(id) == 0) frame::put_aside(id);
  }
}

// An answer known without a search (no legal move, a book move) waits in `state` as a search
// would: for stop, ponderhit, or a command that needs the engine idle.
void hold_answer(int state) {
  frame::set_search_state(state);
  frame::clear_stop();
  wait_for_release(state);
  frame::set_search_state(frame::STATE_IDLE);
}

void send_bestmove(const board::move_entry* best, const board::move_entry* ponder) {
  char b[8], p[8];
  if (!best) {
    std::printf("bestmove 0000\n");
  } else if (ponder && frame::flag(frame::FLAG_PONDER)) {
    std::printf("bestmove %s ponder %s\n", board::move_text(*best, b), board::move_text(*ponder, p));
  } else {
    std::printf("bestmove %s\n", board::move_text(*best, b));
  }
  std::fflush(stdout);
}

}  // namespace

int uci_go_command(int, const char* args) {
  const GoLimits g = read_limits(args);
  const bool hold = g.infinite || g.ponder;  // the answer waits for stop or ponderhit

  if (board::count_legal_moves(0, nullptr) == 0) {
    std::printf("info depth 0 score %s\n", board::in_check() ? "mate 0" : "cp 0");
    if (hold) hold_answer(g.ponder ? frame::STATE_PONDERING : frame::STATE_ANALYSING);
    send_bestmove(nullptr, nullptr);
    return 1;
  }

  // The book answers a move in a game; not an analysis, nor a search asked for by its depth,
  // nodes or mate.
  const bool book_allowed = !g.infinite && !uci_analyse_mode() && !g.depth && !g.nodes && !g.mate && !g.restricted;
  if (book_allowed && frame::flag(frame::FLAG_BOOK) && game_book_probe()) {
    const board::move_entry move = search::pv[0][0];
    char text[8];
    uci_info("book move %s", board::move_text(move, text));
    if (g.ponder) hold_answer(frame::STATE_PONDERING);
    send_bestmove(&move, nullptr);
    return 1;
  }

  search::Limits limits = search::limits;
  int state = set_clock(g, limits);
  if (g.infinite) state = frame::STATE_ANALYSING;
  if (g.ponder) state = frame::STATE_PONDERING;  // the clock given applies from the ponderhit
  int depth = g.depth ? g.depth : frame::settings.max_depth;
  // A mate in N is seen once the mated side's lack of moves is: 2N plies, ending at a proven mate.
  if (g.mate) depth = g.depth && g.depth < 2 * g.mate ? g.depth : 2 * g.mate;
  if (depth > search::MAX_SEARCH_PLY) depth = search::MAX_SEARCH_PLY;
  if (uci_debug)
    uci_info("go: depth %d, %s, clock %d cs, increment %d cs, moves to go %d, overhead %d ms", depth,
             state == frame::STATE_THINKING ? "thinking" : state == frame::STATE_PONDERING ? "pondering" : "no clock",
             limits.clock_cs(), limits.increment, g.moves_to_go, move_overhead_ms());

  limits.moves_made = moves_since_setup();
  limits.depth = depth < 1 ? 1 : depth;
  limits.nodes = g.nodes;
  limits.mate = g.mate;
  limits.infinite = g.infinite;
  limits.ponder = g.ponder;
  search::run_search(limits, state, nullptr);
  search::clear_root_restriction();  // searchmoves holds for one go
  // A ponder search that became the engine's own (ponderhit) answers at once.
  if (hold && (frame::search_state == frame::STATE_PONDERING || frame::search_state == frame::STATE_ANALYSING))
    wait_for_release(frame::search_state);
  // The engine's own move, under its clock (a ponder search that ended with stop is no move).
  const bool own_move = frame::search_state == frame::STATE_THINKING;
  frame::set_search_state(frame::STATE_IDLE);

  board::move_entry line[2];
  const int legal = search::legal_pv(line, 2);
  if (legal == 0) {
    frame::log_printf("uci: the search left no legal move; the first legal move is sent.\n");
    board::count_legal_moves(0, &line[0]);
  }
  send_bestmove(&line[0], legal == 2 ? &line[1] : nullptr);
  char text[8];
  if (own_move) search::note_move_sent(board::move_text(line[0], text));
  return 1;
}

}  // namespace shell
