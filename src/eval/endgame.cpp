// Endgame evaluation: material, pawns and king centralisation, and for pawnless endings the
// known draws, the drive of a bare king to the edge and the bishop-and-knight mate.
#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"
#include "frame/frame.h"

namespace eval {

namespace {

// Both kings belong in the centre once the queens and most pieces are gone.
constexpr SquareTable king_centre_table = square_table({
    {0, 1, 2, 3, 3, 2, 1, 0},
    {1, 3, 5, 6, 6, 5, 3, 1},
    {3, 5, 6, 8, 8, 6, 5, 3},
    {4, 5, 8, 10, 10, 8, 5, 4},
    {4, 5, 8, 10, 10, 8, 5, 4},
    {3, 5, 6, 8, 8, 6, 5, 3},
    {1, 3, 5, 6, 6, 5, 3, 1},
    {0, 1, 2, 3, 3, 2, 1, 0},
});

// Bishop and knight mate only in a corner of the bishop's colour: 0 in a1 and h8.
constexpr SquareTable bn_dark_corner_table = square_table({
    {7, 6, 5, 4, 3, 2, 1, 0},
    {6, 6, 6, 5, 4, 3, 2, 1},
    {5, 6, 6, 5, 5, 4, 3, 2},
    {4, 5, 8, 8, 8, 6, 4, 3},
    {3, 4, 6, 8, 8, 8, 5, 4},
    {2, 3, 4, 8, 8, 6, 6, 5},
    {1, 2, 3, 4, 5, 6, 6, 6},
    {0, 1, 2, 3, 4, 5, 6, 7},
});

// The same for a light-squared bishop: 0 in a8 and h1.
constexpr SquareTable bn_light_corner_table = square_table({
    {0, 1, 2, 3, 4, 5, 6, 7},
    {1, 2, 3, 4, 5, 6, 6, 6},
    {2, 3, 4, 8, 8, 6, 6, 5},
    {3, 4, 6, 8, 8, 8, 5, 4},
    {4, 5, 8, 8, 8, 6, 4, 3},
    {5, 6, 6, 5, 5, 4, 3, 2},
    {6, 6, 6, 5, 4, 3, 2, 1},
    {7, 6, 5, 4, 3, 2, 1, 0},
});

// Piece material that can force mate against a bare king: a rook's worth, but two knights can't.
constexpr int MATING_MATERIAL = 500;
constexpr int TWO_KNIGHTS = 2 * KNIGHT_VALUE;
constexpr int BISHOP_AND_KNIGHT = BISHOP_VALUE + KNIGHT_VALUE;

// Pieces are known here only by the sum of their values, so two knights need a test of their own
// although they may reach the mating threshold.
inline bool cannot_mate(int pieces) { return pieces < MATING_MATERIAL || pieces == TWO_KNIGHTS; }

// Scores are built with White's advantage positive; this turns them into the view of the side to
// move and belongs at the very end, once.
inline int for_side_to_move(int score) { return board::turn == board::WHITE ? score : -score; }

// King, bishop and knight against king, in White's view: the defending king is driven to a
// corner the bishop can cover.
int bn_mate(int mating_side, int difference) {
  int bishop_sq = -1;
  for (int s = board::pieces_first(mating_side), end = board::pieces_end(mating_side); s < end; ++s) {
    const uint32_t e = board::piece_list[s];
    if (e && board::entry_type(e) == board::BISHOP) bishop_sq = board::entry_square(e);
  }
  // The caller recognised the ending by its material sum alone, so the piece list may disagree;
  // the plain material difference is then the answer.
  if (bishop_sq < 0) {
    frame::err_printf("**BUG** no bishop in evaluate_bn_mate.\n");
    return difference;
  }
  // File plus rank is even on dark squares such as a1 and odd on light ones such as h1.
  const int light = (board::file_of(bishop_sq) + board::rank_of(bishop_sq)) & 1;
  if (trace) std::printf("white_bishop: %d\n", light);
  const SquareTable& corner = light ? bn_light_corner_table : bn_dark_corner_table;
  const board::ply_state& state = board::ply_states[board::ply];
  // The corner distance weighs three times. With White mating, a dark bishop and the white king on
  // e4, a black king on a8 gives difference + 10 - 21, but on a1 difference + 10, so White gains
  // by driving it to a1. For Black the signs are mirrored.
  const int score = mating_side == board::WHITE
                        ? difference + king_centre_table[state.king_sq[0]] - 3 * corner[state.king_sq[1]]
                        : difference + 3 * corner[state.king_sq[0]] - king_centre_table[state.king_sq[1]];
  if (trace) std::printf("bn_mater: %d\n", score);
  return score;
}

}  // namespace

// Expects a board without pawns and takes each side's piece material. Draws return 0 directly,
// since zero needs no change of view; other results are turned to the side to move at the end.
int evaluate_bn_mate(int white_pieces, int black_pieces) {
  const board::ply_state& state = board::ply_states[board::ply];
  const int difference = white_pieces - black_pieces;
  const int white_king = king_centre_table[state.king_sq[0]];
  const int black_king = king_centre_table[state.king_sq[1]];
  if (trace) std::printf("Rip-off eval\n");
  if (white_pieces == 0 && black_pieces == 0) return 0;

  int score;
  if (white_pieces == 0) {
    if (cannot_mate(black_pieces)) {
      if (trace) std::printf("black has not enoughmaterial to mate (%d)\n", black_pieces);
      return 0;
    }
    if (trace) std::printf("black will mate (wmat = 0)\n");
    // The bare king's centralisation counts five times and the mating king's once. A white king on
    // e4 adds 50 in White's favour and one on a1 adds nothing, so Black does best by forcing it to
    // the edge while keeping its own king central.
    score = black_pieces == BISHOP_AND_KNIGHT ? bn_mate(board::BLACK, difference)
                                              : difference + 5 * white_king - black_king;
  } else if (black_pieces == 0) {
    if (cannot_mate(white_pieces)) {
      if (trace) std::printf("white has not enoughmaterial to mate (%d)\n", white_pieces);
      return 0;
    }
    if (trace) std::printf("white will mate (bmat = 0)\n");
    score = white_pieces == BISHOP_AND_KNIGHT ? bn_mate(board::WHITE, difference)
                                              : difference + white_king - 5 * black_king;
  } else if (white_pieces > black_pieces) {
    // With pieces on both sides only the weaker side's king is scored; the stronger king's place
    // does not count.
    score = difference - 5 * black_king;
  } else if (black_pieces > white_pieces) {
    score = difference + 5 * white_king;
  } else {
    // Equal piece material scores level wherever the kings stand.
    score = 0;
  }
  return for_side_to_move(score);
}

// Material is summed in White's view, but alpha, beta and the result are in the view of the side
// to move.
int Endgame_mat(int alpha, int beta) {
  const board::ply_state& state = board::ply_states[board::ply];
  const uint32_t white = state.material[0];
  const uint32_t black = state.material[1];
  const int white_pieces = piece_material(white, material_index_cache[0]);
  const int black_pieces = piece_material(black, material_index_cache[1]);
  const int white_pawns = pawn_material(white);
  const int black_pawns = pawn_material(black);
  const int material = white_pawns + white_pieces - black_pawns - black_pieces;
  if (trace)
    std::printf("Endgame_mat: %d (wpieces: %d bpieces: %d wpawn %d bpawn %d)\n", material, white_pieces,
                black_pieces, white_pawns, black_pawns);
  // Has to come before the lazy exit, which would return the bare material for endings that are
  // drawn, such as two knights against a king.
  if (white_pawns == 0 && black_pawns == 0) return evaluate_bn_mate(white_pieces, black_pieces);

  if (!frame::flag(frame::FLAG_FULLEVAL)) {
    const int lazy = for_side_to_move(material);
    // Leaves early when even a swing of lazy_margin could not bring the score back into the
    // window. With material 300, margin 200 and beta 50, 300 - 200 is still above 50, so 300 is
    // returned. FLAG_FULLEVAL turns this off.
    if (lazy + lazy_margin < alpha || lazy - lazy_margin > beta) return lazy;
  }
  ++eval_stats.full_eval_count;

  uint8_t white_files, black_files;
  uint32_t pawn_masks;
  const int white_king = king_centre_table[state.king_sq[0]];
  const int black_king = king_centre_table[state.king_sq[1]];
  // Each king counts once here, so two equally central kings cancel out and the pawn score alone
  // moves the total away from material.
  const int total = material + evaluate_pawns(&white_files, &black_files, &pawn_masks) + white_king - black_king;
  if (trace) std::printf("Ending: white king position: %d \nblack king position: %d\n", white_king, black_king);

  const int correction = total > material ? total - material : material - total;
  // The margin grows to the largest positional correction met in a full evaluation and is never
  // lowered here. Material 300 and total 420 make a correction of 120, which lifts a margin of 90
  // to 120 and makes later lazy exits more cautious.
  if (correction > lazy_margin) lazy_margin = correction;
  if (trace)
    std::printf("Total ending score: %d (material: %d, position: %d)\n", total, material, total - material);
  return for_side_to_move(total);
}

}  // namespace eval
