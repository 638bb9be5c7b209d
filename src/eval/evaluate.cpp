// The evaluation driver: material, the lazy exit, piece placement, rook terms and king
// placement, with the hand-over to the endgame evaluation.
#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"
#include "frame/frame.h"

namespace eval {

int game_phase = PHASE_MIDDLEGAME;  // fixed at the search root from its material
int lazy_margin = INITIAL_LAZY_MARGIN;  // largest positional correction seen since the last set-up
bool trace = false;                 // print the evaluation trace lines (the eval test mode)
int material_index_cache[2];        // material_index of both signatures of the evaluated position
EvalStats eval_stats;

namespace {

using board::entry_square;
using board::entry_type;

using board::bishop_table;
using board::knight_table;
using board::queen_table;

// Middlegame king placement: the king belongs behind its pawns, castled.
constexpr SquareTable king_table = square_table({
    {16, 20, 10, 3, 10, 5, 22, 15},
    {6, 9, 3, 2, 2, 3, 13, 10},
    {2, 2, 1, 1, 1, 1, 2, 2},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {2, 2, 1, 1, 1, 1, 2, 2},
    {6, 9, 3, 2, 2, 3, 13, 10},
    {16, 20, 10, 3, 10, 5, 22, 15},
});

constexpr int ROOK_OPEN_FILE = 5;
constexpr int ROOK_HALF_OPEN_FILE = 2;
constexpr int ROOK_SEVENTH = 10;
constexpr int ROOK_SEVENTH_PAIR = 50;

const char* colour_word(int side) { return side == board::WHITE ? "white" : "black"; }

// The terms of one rook of `side` on `sq`, in that side's favour: its file, and its place on
// the seventh rank, where `on_seventh` counts the side's rooks already found there.
int rook_terms(int side, int sq, uint8_t own_files, uint8_t their_files, int& on_seventh) {
  const char* const colour = colour_word(side);
  const uint8_t file_bit = uint8_t(1u << board::file_of(sq));
  char square_text[3];
  if (trace) board::square_to_text(sq, square_text);
  int sum = 0;
  if (!(own_files & file_bit)) {
    if (their_files & file_bit) {
      sum += ROOK_HALF_OPEN_FILE;
      if (trace) std::printf("%s rook %s half open file bonus %d\n", colour, square_text, ROOK_HALF_OPEN_FILE);
    } else {
      sum += ROOK_OPEN_FILE;
      if (trace) std::printf("%s rook %s open file bonus %d\n", colour, square_text, ROOK_OPEN_FILE);
    }
  }
  if (board::rank_of(sq) == (side == board::WHITE ? 6 : 1)) {
    if (on_seventh == 0) {
      sum += ROOK_SEVENTH;
      if (trace) std::printf("%s rook %s rook 7th rank bonus %d\n", colour, square_text, ROOK_SEVENTH);
    } else {
      sum += ROOK_SEVENTH_PAIR;
      if (trace) std::printf("%s rook %s rook_pair 7th rank bonus %d\n", colour, square_text, ROOK_SEVENTH_PAIR);
    }
    ++on_seventh;
  }
  return sum;
}

// The rook terms of all of one side's rooks, in that side's favour (their order does not
// change the sum).
int all_rook_terms(int side, uint8_t own_files, uint8_t their_files) {
  using namespace board;
  int sum = 0, on_seventh = 0;
  for (SquareSet rooks = piece_sets.type[ROOK] & piece_sets.colour[colour_index(side)]; rooks; rooks &= rooks - 1)
    sum += rook_terms(side, square88(first_square(rooks)), own_files, their_files, on_seventh);
  return sum;
}

// Placement and rook terms of one side's pieces, in that side's favour, piece by piece in
// piece-list order with the trace line of each term.
int traced_piece_terms(int side, uint8_t own_files, uint8_t their_files) {
  const char* const colour = colour_word(side);
  int sum = 0;
  int on_seventh = 0;
  for (int s = board::pieces_first(side), end = board::pieces_end(side); s < end; ++s) {
    const uint32_t e = board::piece_list[s];
    if (!e) continue;
    const int sq = entry_square(e);
    switch (entry_type(e)) {
      case board::KNIGHT:
        sum += knight_table[sq];
        std::printf("Knight bonus (%s) %d\n", colour, knight_table[sq]);
        break;
      case board::BISHOP:
        sum += bishop_table[sq];
        std::printf("Bishop bonus (%s) %d\n", colour, bishop_table[sq]);
        break;
      case board::QUEEN:
        sum += queen_table[sq];
        std::printf("Queen bonus (%s) %d\n", colour, queen_table[sq]);
        break;
      case board::ROOK:
        sum += rook_terms(side, sq, own_files, their_files, on_seventh);
        break;
      default:
        break;
    }
  }
  return sum;
}

}  // namespace

void clear_eval_stats() { eval_stats = EvalStats{}; }

int material_value(uint32_t signature) {
  const int index = material_index(signature);
  if (index >= 0) return material_table[index];
  return KNIGHT_VALUE * int(signature & 0xf) + BISHOP_VALUE * int((signature >> 4) & 0xf) +
         ROOK_VALUE * int((signature >> 8) & 0xf) + QUEEN_VALUE * int((signature >> 12) & 0xf);
}

int evaluate(int alpha, int beta) {
  ++eval_stats.eval_count;
  const board::ply_state& state = board::ply_states[board::ply];
  const uint32_t white = state.material[0];
  const uint32_t black = state.material[1];
  material_index_cache[0] = material_index(white);
  material_index_cache[1] = material_index(black);
  if (game_phase == PHASE_PAWN_ENDING || game_phase == PHASE_PAWNLESS_ENDING) return Endgame_mat(alpha, beta);

  const int white_pieces = piece_material(white, material_index_cache[0]);
  const int black_pieces = piece_material(black, material_index_cache[1]);
  const int material = pawn_material(white) + white_pieces - pawn_material(black) - black_pieces;
  if (trace)
    std::printf("Material: %d (wpieces: %u bpieces: %u wpawn %ld bpawn %ld)\n", material, unsigned(white_pieces),
                unsigned(black_pieces), long(pawn_material(white)), long(pawn_material(black)));

  // Far enough outside the window, the positional terms cannot bring the score back into it.
  if (!frame::flag(frame::FLAG_FULLEVAL)) {
    const int lazy = board::turn == board::WHITE ? material : -material;
    if (lazy + lazy_margin < alpha || lazy - lazy_margin > beta) return lazy;
  }

  uint8_t white_files, black_files;
  uint32_t pawn_masks;
  int total = material + evaluate_pawns(&white_files, &black_files, &pawn_masks);
  if (trace) std::printf("total score after pawn eval: %d\n", total);

  if (trace) {
    total += traced_piece_terms(board::WHITE, white_files, black_files);
    total -= traced_piece_terms(board::BLACK, black_files, white_files);
  } else {
    // The placement of knights, bishops and queens is kept up to date by make_move.
    total += state.placement + all_rook_terms(board::WHITE, white_files, black_files) -
             all_rook_terms(board::BLACK, black_files, white_files);
  }
  if (trace) std::printf("total score after static piece eval: %d\n", total);
  ++eval_stats.full_eval_count;

  total += king_table[state.king_sq[0]] - king_table[state.king_sq[1]];
  if (trace) std::printf("================\n");

  const int correction = total > material ? total - material : material - total;
  if (correction > lazy_margin) lazy_margin = correction;
  return board::turn == board::WHITE ? total : -total;
}

}  // namespace eval
