// The game record and the game loop: playing and taking back moves with exact repetition
// lists, draw announcements, the engine's move from the book or the search.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

Game* the_game = nullptr;  // the one game record; "new" replaces it
int protocol_version = 0;  // the version "protover" gave, 0 until a front end sends it

namespace {

using board::BLACK;
using board::WHITE;

constexpr int GROWTH = 80;

const char* colour_name(int colour) { return colour == WHITE ? "White" : "Black"; }

// Builds the repetition lists again from the record, exactly as they stood when the
// position before entry `n` was reached: from the last position that emptied them (a
// conversion, or the set-up) up to and including that position.
void rebuild_rep_lists(const Game& game, int n) {
  board::reset_rep_lists();
  int start = n;
  while (start > game.setup_count && game.entries[start].root_state.plies_since_conversion != 0) --start;
  for (int i = start; i <= n; ++i) {
    const int side = (n - i) % 2 == 0 ? board::turn : board::other_colour(board::turn);
    board::rep_push(side, game.entries[i].root_state.hash_key);
  }
}

}  // namespace

int init_the_game(Game** game) {
  if (*game) {
    std::free((*game)->entries);
    std::free(*game);
    *game = nullptr;
  }
  Game* g = static_cast<Game*>(std::calloc(1, sizeof(Game)));
  if (!g) return 0;
  g->entries = static_cast<game_entry*>(std::calloc(GROWTH, sizeof(game_entry)));
  if (!g->entries) {
    std::free(g);
    return 0;
  }
  g->capacity = GROWTH;
  std::snprintf(g->engine_name, sizeof g->engine_name, "Morvelin %s", frame::ENGINE_VERSION);
  g->engine_rating = 2000;
  g->opponent_rating = 2000;
  *game = g;
  return 1;
}

int extend_the_game(Game* game) {
  frame::log_printf("extending the_game\n");
  void* grown = std::realloc(game->entries, sizeof(game_entry) * size_t(game->capacity + GROWTH));
  if (!grown) {
    frame::err_printf("realloc failed");
    return 0;
  }
  game->entries = static_cast<game_entry*>(grown);
  std::memset(game->entries + game->capacity, 0, sizeof(game_entry) * GROWTH);
  game->capacity += GROWTH;
  return 1;
}

GameSnapshot save_game() {
  GameSnapshot g;
  g.game = the_game;
  if (!g.game) return g;
  g.header = *g.game;
  if (g.game->entries) g.entries.assign(g.game->entries, g.game->entries + g.game->count);
  return g;
}

void restore_game(const GameSnapshot& g) {
  // A record replaced meanwhile (a "new" carried out during the run) is the user's newer game.
  if (!g.game || the_game != g.game || g.game->entries != g.header.entries) return;
  *g.game = g.header;
  if (!g.entries.empty()) std::memcpy(g.game->entries, g.entries.data(), g.entries.size() * sizeof g.entries[0]);
}

int game_has_room(Game* game) { return game->count < game->capacity || extend_the_game(game); }

void mark_setup(Game* game) { game->setup_count = game->count; }

int game_book_probe() {
  // The book knows standard games only: a Chess960 game uses it from the standard start alone.
  if (board::chess960 && !board::castling_starts.standard_start) return 0;
  if (!the_game) return book::book_probe(0, nullptr);
  return book::book_probe(the_game->count, &the_game->last_book_ply);
}

int make_user_move(Game* game, board::move_entry& move) {
  using namespace board;
  // A record that could not grow takes no more moves rather than being written past its end.
  if (!game_has_room(game)) return 0;
  if (!match_legal_move(move, ply)) return 0;
  if (!make_move(move, 0)) frame::fatal_printf("Illegal move");
  game_entry& e = game->entries[game->count];
  e.move = move;
  e.root_state = ply_states[0];
  e.rev_after = uint8_t(ply_states[1].plies_since_conversion);
  ply_states[0] = ply_states[1];
  turn = board::other_colour(turn);
  if (ply_states[0].plies_since_conversion == 0) reset_rep_lists();
  rep_push(turn, ply_states[0].hash_key);
  if (++game->count == game->capacity) extend_the_game(game);
  return 1;
}

void take_back_move(Game* game) {
  // Moves before the last set-up belong to another position.
  if (game->count <= game->setup_count) {
    frame::err_printf("can't go back further!");
    return;
  }
  const int n = --game->count;
  game_entry& e = game->entries[n];
  board::ply_states[0] = e.root_state;
  board::turn = board::other_colour(board::turn);
  if (!board::Undo_move(e.move, 0)) frame::fatal_printf("couldn't undo root move\n");
  rebuild_rep_lists(*game, n);
}

int count_repetitions() {
  const board::Key key = board::ply_states[0].hash_key;
  const bool white = board::turn == WHITE;
  const board::Key* list = white ? board::rep_list_white : board::rep_list_black;
  const int top = white ? board::rep_white_top : board::rep_black_top;
  int count = 0;
  for (int i = 0; i < top; ++i)
    if (board::key_word0(list[i]) == board::key_word0(key) && board::key_word1(list[i]) == board::key_word1(key))
      ++count;
  return count;
}

int announce_draw() {
  if (board::ply_states[0].plies_since_conversion >= 100) {
    std::printf("50 move rule\n");
    std::printf("Draw (0.5-0.5)\n");
    std::fflush(stdout);
    return 1;
  }
  if (count_repetitions() == 3) {
    std::printf("Draw (0.5-0.5)\n");
    std::fflush(stdout);
    return 1;
  }
  return 0;
}

int move_number() {
  if (!the_game) return board::setup_move_number;
  const int plies = the_game->count - the_game->setup_count;
  const int side_at_setup = plies % 2 == 0 ? board::turn : board::other_colour(board::turn);
  return board::setup_move_number + (plies + (side_at_setup == BLACK ? 1 : 0)) / 2;
}

void print_computer_move(FILE* stream, int number, int colour, const board::move_entry& move) {
  char text[6];
  board::move_text(move, text);
  if (protocol_version >= 2)
    std::fprintf(stream, "move %s\n", text);
  else if (colour == WHITE && !frame::flag(frame::FLAG_XBOARD))
    std::fprintf(stream, "%d. %s\n", number, text);
  else
    std::fprintf(stream, "%d. ... %s\n", number, text);
  std::fflush(stream);
}

int moves_since_setup() {
  // Either side has made half the plies since the set-up, the side to move rounded down.
  return the_game ? (the_game->count - the_game->setup_count) / 2 : 0;
}

int computer_move(int ponder_hit) {
  if (!game_has_room(the_game)) {
    frame::err_printf("computer_move: the game record is full");
    return 0;
  }
  int score = 0;
  bool searched = ponder_hit != 0;  // a search, not the book, found the move
  if (!ponder_hit) {
    search::clear_search_stats();
    search::start_clock();
    search::time_settings.moves_made = moves_since_setup();
    // Whatever the depth setting, the engine that must move searches at least one ply.
    if (!game_book_probe()) {
      score = search::iterate(frame::settings.max_depth < 1 ? 1 : frame::settings.max_depth, frame::STATE_THINKING,
                              nullptr);
      searched = true;
    }
  }
  frame::search_state = frame::STATE_IDLE;
  board::move_entry best = search::pv[0][0];
  if (!make_user_move(the_game, best)) {
    // No legal move: a search stopped before its first depth has no verdict of its own.
    const int reason = search::max_depth_reached ? search::iterate_reason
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

void list_game() {
  const Game* g = the_game;
  if (!g || !g->entries) return;
  constexpr auto unset = ~uintptr_t(0);
  for (int i = 0; i < g->count; ++i) {
    const game_entry& e = g->entries[i];
    const board::ply_state& s = e.root_state;
    std::printf("%d.", (i + 3) / 2);
    board::print_move(stdout, e.move);
    // The listing keeps its column for search extensions, which the engine makes in the depth instead.
    std::printf("[mat: wpi %u wpa %lu bpi %u bpa %lu] c:%02x k(%x,%x) ep:%x ext: 0 rev:%d ",
                unsigned(eval::material_value(s.material[0])), static_cast<unsigned long>(s.material[0] >> 16),
                unsigned(eval::material_value(s.material[1])), static_cast<unsigned long>(s.material[1] >> 16),
                unsigned(s.castling), unsigned(s.king_sq[0]), unsigned(s.king_sq[1]), unsigned(s.ep_sq),
                int(s.plies_since_conversion));
    if (reinterpret_cast<uintptr_t>(s.captured_slot) != unset)
      std::printf("jde: %p ", static_cast<void*>(s.captured_slot));
    if (reinterpret_cast<uintptr_t>(s.promoted_slot) != unset)
      std::printf("pro: %p ", static_cast<void*>(s.promoted_slot));
    std::printf("] rev: %d\n", int(e.rev_after));
  }
}

namespace {

// Runs a command that was put aside while the engine searched.
void run_saved_command() {
  if (!frame::saved_command) return;
  do_command(frame::saved_command);
  frame::saved_command = 0;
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
