// The game record: playing and taking back moves with exact repetition lists, the draw test,
// the move number and the moves made since the set-up.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "shell/shell.h"

namespace shell {

Game* the_game = nullptr;  // the one game record; "new" replaces it
int protocol_version = 0;  // the version "protover" gave, 0 until a front end sends it

namespace {

using board::BLACK;
using board::WHITE;

constexpr int GROWTH = 80;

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

namespace {

// How many of a piece a material signature holds, from its unit (MAT_KNIGHT, MAT_BISHOP).
constexpr uint32_t PIECE_COUNT_MASK = 0xf;
uint32_t count_of(uint32_t signature, uint32_t unit) { return (signature / unit) & PIECE_COUNT_MASK; }

bool light_square(int sq) { return (board::rank_of(sq) + board::file_of(sq)) % 2 == 1; }

// The claim in the protocol's form, with its reason, for a front end that writes it to its record.
void claim_draw(const char* reason) {
  std::printf("1/2-1/2 {Draw by %s}\n", reason);
  std::fflush(stdout);
}

}  // namespace

bool insufficient_material() {
  using board::MAT_BISHOP;
  using board::MAT_KNIGHT;
  const uint32_t* m = board::ply_states[0].material;
  // Anything beyond knights and bishops (rooks, queens, pawns) can still mate.
  constexpr uint32_t MINORS = (MAT_KNIGHT | MAT_BISHOP) * PIECE_COUNT_MASK;
  if ((m[0] | m[1]) & ~MINORS) return false;
  const uint32_t knights = count_of(m[0], MAT_KNIGHT) + count_of(m[1], MAT_KNIGHT);
  const uint32_t bishops[2] = {count_of(m[0], MAT_BISHOP), count_of(m[1], MAT_BISHOP)};
  if (knights + bishops[0] + bishops[1] <= 1) return true;
  if (knights != 0 || bishops[0] != 1 || bishops[1] != 1) return false;
  // One bishop each: no mate when they run on squares of the same colour.
  int colours[2] = {-1, -1};
  for (int slot = 0; slot < board::PIECE_SLOTS; ++slot) {
    const uint32_t e = board::piece_list[slot];
    if (e && board::entry_type(e) == board::BISHOP)
      colours[slot < board::BLACK_PIECES_FIRST ? 0 : 1] = light_square(board::entry_square(e));
  }
  return colours[0] >= 0 && colours[0] == colours[1];
}

int announce_draw() {
  const bool xboard = frame::flag(frame::FLAG_XBOARD);
  if (board::ply_states[0].plies_since_conversion >= 100) {
    if (xboard) {
      claim_draw("fifty-move rule");
      return 1;
    }
    std::printf("50 move rule\n");
    std::printf("Draw (0.5-0.5)\n");
    std::fflush(stdout);
    return 1;
  }
  if (count_repetitions() == 3) {
    if (xboard) {
      claim_draw("repetition");
      return 1;
    }
    std::printf("Draw (0.5-0.5)\n");
    std::fflush(stdout);
    return 1;
  }
  // Claimed once, after the capture that left too little to mate.
  if (xboard && board::ply_states[0].plies_since_conversion == 0 && insufficient_material()) {
    claim_draw("insufficient material");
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

int moves_since_setup() {
  // Either side has made half the plies since the set-up, the side to move rounded down.
  return the_game ? (the_game->count - the_game->setup_count) / 2 : 0;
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

}  // namespace shell
