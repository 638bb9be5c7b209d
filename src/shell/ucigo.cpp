// The UCI go command: its limits, the clock given to the time policy, the book, the search in
// the state the limits ask for, and exactly one bestmove, also after stop, for a position with
// one legal move and for one with none.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr int NOT_GIVEN = -1;
constexpr int MS_PER_CS = 10;

// What a go command asks for; times in milliseconds, NOT_GIVEN where the command is silent.
struct GoLimits {
  int time[2] = {NOT_GIVEN, NOT_GIVEN};  // wtime, btime
  int increment[2] = {0, 0};             // winc, binc
  int moves_to_go = 0;
  int move_time = NOT_GIVEN;
  int depth = 0;       // 0: the engine's own maximum
  int64_t nodes = 0;   // 0: no limit
  int mate = 0;        // moves
  bool infinite = false;
  bool ponder = false;
};

// The deepest mate asked for: one in N moves is found within 2N plies, which the search reaches.
constexpr int MAX_MATE_MOVES = search::MAX_SEARCH_PLY / 2;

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

GoLimits read_limits() {
  GoLimits g;
  const char* p = uci_line + std::strlen("go");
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
      number_after(p, word, g.mate, 1, MAX_MATE_MOVES);
    } else if (!std::strcmp(word, "infinite")) {
      g.infinite = true;
    } else if (!std::strcmp(word, "ponder")) {
      g.ponder = true;
    } else if (!std::strcmp(word, "searchmoves")) {
      // The root searches every move: the list is read past and said to be unused.
      char move[16];
      for (const char* after = p; next_word(after, move, sizeof move) && looks_like_move(move);) p = after;
      uci_info("go: searchmoves is not supported; every move is searched");
    } else {
      uci_info("go: unknown token %s ignored", word);
    }
  }
  return g;
}

// Fills the time record for the policy from the limits; the state the search runs in.
int set_clock(const GoLimits& g) {
  search::TimeSettings& t = search::time_settings;
  const int side = board::turn == board::WHITE ? 0 : 1;
  const int overhead = move_overhead_ms();
  if (g.move_time != NOT_GIVEN) {
    const int ms = g.move_time > overhead ? g.move_time - overhead : 0;
    // A hard limit to the millisecond for this search; the engine's own time per move stays.
    t.clock_mode = 0;
    t.move_time_ms = ms > 0 ? ms : 1;
    return frame::STATE_THINKING;
  }
  if (g.time[side] != NOT_GIVEN) {
    // The front end counts the moves to go; without them the clock is the rest of the game.
    const int ms = g.time[side] > overhead ? g.time[side] - overhead : 0;
    t.clock_mode = 1;
    t.own_clock = ms / MS_PER_CS;
    t.opp_clock = g.time[1 - side] != NOT_GIVEN ? g.time[1 - side] / MS_PER_CS : t.own_clock;
    t.increment = g.increment[side] / MS_PER_CS;
    t.moves_per_control = 0;
    t.moves_to_go = g.moves_to_go;
    return frame::STATE_THINKING;
  }
  // No clock: a depth, node or mate limit searches until it is reached; a bare go takes the
  // engine's own time per move.
  if (g.depth || g.nodes || g.mate) return frame::STATE_ANALYSING;
  t.clock_mode = 0;
  return frame::STATE_THINKING;
}

// A search that must not answer before the front end says so (infinite, ponder) waits here
// once it is done: for stop, ponderhit, or a command that needs the engine idle.
void wait_for_release(int state) {
  while (!frame::stop_search && !frame::saved_command && frame::search_state == state) {
    if (!wait_for_uci_line()) return;  // the front end has gone: the answer, then the loop ends the run
    const int id = parse_uci_line();
    if (do_command(id) == 0) frame::saved_command = id;
  }
}

// An answer known without a search (no legal move, a book move) waits in `state` as a search
// would: for stop, ponderhit, or a command that needs the engine idle.
void hold_answer(int state) {
  frame::search_state = state;
  frame::stop_search = 0;
  wait_for_release(state);
  frame::search_state = frame::STATE_IDLE;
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

int uci_go_command(int) {
  const GoLimits g = read_limits();
  const bool hold = g.infinite || g.ponder;  // the answer waits for stop or ponderhit
  search::clear_search_stats();

  if (board::count_legal_moves(0, nullptr) == 0) {
    std::printf("info depth 0 score %s\n", board::in_check() ? "mate 0" : "cp 0");
    if (hold) hold_answer(g.ponder ? frame::STATE_PONDERING : frame::STATE_ANALYSING);
    send_bestmove(nullptr, nullptr);
    return 1;
  }

  // The book answers a move in a game; not an analysis, nor a search asked for by its depth,
  // nodes or mate.
  const bool book_allowed = !g.infinite && !uci_analyse_mode() && !g.depth && !g.nodes && !g.mate;
  if (book_allowed && frame::flag(frame::FLAG_BOOK) && game_book_probe()) {
    const board::move_entry move = search::pv[0][0];
    char text[8];
    uci_info("book move %s", board::move_text(move, text));
    if (g.ponder) hold_answer(frame::STATE_PONDERING);
    send_bestmove(&move, nullptr);
    return 1;
  }

  int state = set_clock(g);
  if (g.infinite) state = frame::STATE_ANALYSING;
  if (g.ponder) state = frame::STATE_PONDERING;  // the clock given applies from the ponderhit
  int depth = g.depth ? g.depth : frame::settings.max_depth;
  if (g.mate && 2 * g.mate - 1 < depth) depth = 2 * g.mate - 1;
  if (depth > search::MAX_SEARCH_PLY) depth = search::MAX_SEARCH_PLY;
  if (uci_debug)
    uci_info("go: depth %d, %s, clock %d cs, increment %d cs, moves to go %d, overhead %d ms", depth,
             state == frame::STATE_THINKING ? "thinking" : state == frame::STATE_PONDERING ? "pondering" : "no clock",
             search::time_settings.clock_mode      ? search::time_settings.own_clock
             : search::time_settings.move_time_ms ? search::time_settings.move_time_ms / MS_PER_CS
                                                  : search::time_settings.move_time * 10,
             search::time_settings.increment, g.moves_to_go, move_overhead_ms());

  search::node_limit = g.nodes;
  // The moves of the side to move so far: one more at each of its turns, as the policy counts them.
  search::time_settings.moves_made = the_game->count / 2;
  search::start_clock();
  search::iterate(depth < 1 ? 1 : depth, state, nullptr);
  search::node_limit = 0;
  // A ponder search that became the engine's own (ponderhit) answers at once.
  if (hold && (frame::search_state == frame::STATE_PONDERING || frame::search_state == frame::STATE_ANALYSING))
    wait_for_release(frame::search_state);
  // The engine's own move, under its clock (a ponder search that ended with stop is no move).
  const bool own_move = frame::search_state == frame::STATE_THINKING;
  frame::search_state = frame::STATE_IDLE;
  search::time_settings.move_time_ms = 0;  // a movetime lasts one search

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
