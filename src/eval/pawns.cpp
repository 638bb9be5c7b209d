// Pawn structure: placement, doubled, isolated, weak and backward, passed and connected
// passed pawns, cached in the pawn hash table under the pawn key.
#include <bit>
#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"

namespace eval {

namespace {

// Ranks 1 and 8 never hold a pawn.
constexpr SquareTable white_pawn_table = square_table({
    {500, 500, 500, 500, 500, 500, 500, 500},
    {15, 3, 5, 5, 5, 15, 3, 15},
    {3, 15, 3, 3, 3, 3, 15, 3},
    {0, 0, 0, 3, 3, 0, 0, 0},
    {0, 0, 0, 3, 3, 0, 0, 0},
    {0, 0, 0, 1, 1, 0, 0, 0},
    {0, 0, 0, -1, -1, 0, 0, 0},
    {500, 500, 500, 500, 500, 500, 500, 500},
});

// White's table mirrored, but for c2, which is worth as much as a and f.
constexpr SquareTable black_pawn_table = square_table({
    {500, 500, 500, 500, 500, 500, 500, 500},
    {0, 0, 0, -1, -1, 0, 0, 0},
    {0, 0, 0, 1, 1, 0, 0, 0},
    {0, 0, 0, 3, 3, 0, 0, 0},
    {0, 0, 0, 3, 3, 0, 0, 0},
    {3, 15, 3, 3, 3, 3, 15, 3},
    {15, 3, 15, 5, 5, 15, 3, 15},
    {500, 500, 500, 500, 500, 500, 500, 500},
});

constexpr int DOUBLED = 5;
constexpr int ISOLATED = 10;
constexpr int HALF_OPEN = 10;
constexpr int LIGHTLY_BACKWARD = 2;
constexpr int FIXED_LIGHTLY_BACKWARD = 5;
constexpr int BACKWARD = 8;
constexpr int FIXED_BACKWARD = 10;
constexpr int CONNECTED_PASSED = 6;

// One side's pawns as rank bits per file; files -1 and 8 stay empty so neighbours need no test.
struct PawnSide {
  uint8_t ranks[10];  // ranks[f + 1]: bit r set when a pawn stands on file f, rank index r
  uint8_t files;      // bit f: a pawn on file f
  uint8_t weak;       // bit f: an isolated or backward pawn on file f
  uint8_t passed;     // bit f: a passed pawn on file f
  uint8_t on_file(int f) const { return ranks[f + 1]; }
  uint8_t beside(int f) const { return uint8_t(ranks[f] | ranks[f + 2]); }
};

// The trace texts of one colour.
struct PawnTexts {
  const char* isolated;
  const char* isolated_half_open;
  const char* weak;
  const char* fixed_lightly_backward;
  const char* lightly_backward;
  const char* fixed_backward;
  const char* backward;
  const char* backward_half_open;
  const char* passed;
};

constexpr PawnTexts white_texts = {
    "w pawn on %s isolated [-%d]\n",        "w isolated pawn half-open %s [-%d]\n",
    "w advanced weak pawn on %s [+%d]\n",   "fixed lightly w backward pawn %s [-%d]\n",
    "lightly backward w pawn on %s [-%d]\n", "fixed w backward pawn on %s [-%d]\n",
    "w backward pawn on %s [-%d]\n",        "w backward pawn half-open %s [-%d]\n",
    "white passed pawn on %s, bonus %d\n",
};
constexpr PawnTexts black_texts = {
    "black pawn on %s is isolated [-%d]\n",     "b isolated pawn half-open %s [-%d]\n",
    "advanced weak b pawn on %s [+%d]\n",       "fixed lightly backward b pawn on %s [-%d]\n",
    "lightly backward b pawn on %s [-%d]\n",    "fixed backward b pawn on %s [-%d]\n",
    "backward b pawn on %s [-%d]\n",            "backward b pawn half-open %s [-%d]\n",
    "black passed pawn on %s [+%d]\n",
};

// Bit of a rank index, 0 off the board.
inline uint8_t rank_bit(int r) { return r >= 0 && r < 8 ? uint8_t(1u << r) : 0; }

// The structural terms of one pawn, in its own side's favour.
int judge_pawn(bool white, int square, PawnSide& own, const PawnSide& their) {
  const PawnTexts& texts = white ? white_texts : black_texts;
  const int f = board::file_of(square);
  const int r = board::rank_of(square);
  const int forward = white ? 1 : -1;
  const int n = white ? r + 1 : 8 - r;
  // Ranks strictly in front of the pawn, and its own rank with all ranks behind it.
  const uint8_t ahead = white ? uint8_t(0xff & ~((2u << r) - 1)) : uint8_t((1u << r) - 1);
  const uint8_t level_or_behind = uint8_t(~ahead);
  const uint8_t neighbours = own.beside(f);
  const bool half_open = their.on_file(f) == 0;
  const uint8_t file_bit = uint8_t(1u << f);
  char sq[3];
  if (trace) board::square_to_text(square, sq);
  int score = 0;

  if (neighbours == 0) {
    score -= ISOLATED;
    own.weak |= file_bit;
    if (trace) std::printf(texts.isolated, sq, ISOLATED);
    if (half_open) {
      score -= HALF_OPEN;
      if (trace) std::printf(texts.isolated_half_open, sq, HALF_OPEN);
    }
  } else if (!(neighbours & level_or_behind)) {
    // Every neighbour has gone ahead: the pawn can no longer be covered by one.
    own.weak |= file_bit;
    score += n - 1;
    if (trace) std::printf(texts.weak, sq, n - 1);
    const bool stop_attacked = (their.beside(f) & rank_bit(r + 2 * forward)) != 0;
    if (neighbours & rank_bit(r + forward)) {
      const int amount = stop_attacked ? FIXED_LIGHTLY_BACKWARD : LIGHTLY_BACKWARD;
      score -= amount;
      if (trace) std::printf(stop_attacked ? texts.fixed_lightly_backward : texts.lightly_backward, sq, amount);
    } else {
      const int amount = stop_attacked ? FIXED_BACKWARD : BACKWARD;
      score -= amount;
      if (trace) std::printf(stop_attacked ? texts.fixed_backward : texts.backward, sq, amount);
    }
    if (half_open) {
      score -= HALF_OPEN;
      if (trace) std::printf(texts.backward_half_open, sq, HALF_OPEN);
    }
  }

  if (!((their.on_file(f) | their.beside(f)) & ahead)) {
    const int bonus = 1 << (n - 1);
    score += bonus;
    own.passed |= file_bit;
    if (trace) std::printf(texts.passed, sq, bonus);
    if (neighbours & rank_bit(r - forward)) {
      score += bonus;
      if (trace) std::printf("Is protected, bonus %d\n", bonus);
    }
  }
  return score;
}

// Connected passed pawns of one side, in its favour: each pair of neighbouring passed files
// earns by the less advanced of the two leading pawns.
int connected_passers(bool white, const PawnSide& side) {
  int score = 0;
  for (int f = 0; f < 7; ++f) {
    if ((side.passed & (3u << f)) != (3u << f)) continue;
    int n;
    if (white) {
      const int left = std::bit_width(unsigned(side.on_file(f))) - 1;
      const int right = std::bit_width(unsigned(side.on_file(f + 1))) - 1;
      n = (left < right ? left : right) + 1;
    } else {
      const int left = std::countr_zero(unsigned(side.on_file(f)));
      const int right = std::countr_zero(unsigned(side.on_file(f + 1)));
      n = 8 - (left > right ? left : right);
    }
    const int bonus = CONNECTED_PASSED << (n - 2);
    score += bonus;
    if (trace)
      std::printf("connected %s passed pawns (%d-%d) bonus %d\n", white ? "white" : "black", f, f + 1, bonus);
  }
  return score;
}

// Word w of a side's 128-bit pawn set: squares 32w to 32w + 31, that is rank indices 2w and 2w + 1.
uint32_t pawn_set_word(const PawnSide& side, int w) {
  uint32_t word = 0;
  for (int f = 0; f < 8; ++f) {
    const uint8_t ranks = side.on_file(f);
    if (ranks & (1u << (2 * w))) word |= 1u << f;
    if (ranks & (1u << (2 * w + 1))) word |= 1u << (16 + f);
  }
  return word;
}

}  // namespace

int evaluate_pawns(uint8_t* white_files, uint8_t* black_files, uint32_t* masks) {
  const board::Key key = board::ply_states[board::ply].pawn_key;
  uint32_t word2, word3;
  if (ph_probe(key, &word2, &word3)) {
    ++eval_stats.pawn_hits;
    *white_files = uint8_t(word2 >> 16);
    *black_files = uint8_t(word2 >> 24);
    *masks = word3;
    return int(word2 & 0xfff) - 2048;
  }
  ++eval_stats.pawn_misses;

  PawnSide white{}, black{};
  int score = 0;
  for (int s = board::WHITE_PAWNS_FIRST; s < board::white_pawns_end; ++s) {
    const uint32_t e = board::piece_list[s];
    if (!e) continue;
    const int sq = board::entry_square(e);
    score += white_pawn_table[sq];
    white.ranks[board::file_of(sq) + 1] |= uint8_t(1u << board::rank_of(sq));
  }
  for (int s = board::BLACK_PAWNS_FIRST; s < board::black_pawns_end; ++s) {
    const uint32_t e = board::piece_list[s];
    if (!e) continue;
    const int sq = board::entry_square(e);
    score -= black_pawn_table[sq];
    black.ranks[board::file_of(sq) + 1] |= uint8_t(1u << board::rank_of(sq));
  }
  if (trace) std::printf("static pawn score: %d\n", score);

  for (int f = 0; f < 8; ++f) {
    const int w = std::popcount(unsigned(white.on_file(f)));
    const int b = std::popcount(unsigned(black.on_file(f)));
    if (w) white.files |= uint8_t(1u << f);
    if (w >= 2) {
      score -= DOUBLED * (w - 1);
      if (trace) std::printf("Doubled white pawn on %c-file, penalty: %d\n", 'a' + f, DOUBLED * (w - 1));
    }
    if (b) black.files |= uint8_t(1u << f);
    if (b >= 2) {
      score += DOUBLED * (b - 1);
      if (trace) std::printf("Doubled black pawn on %c-file, penalty: %d\n", 'a' + f, DOUBLED * (b - 1));
    }
  }

  for (int s = board::WHITE_PAWNS_FIRST; s < board::white_pawns_end; ++s)
    if (const uint32_t e = board::piece_list[s]) score += judge_pawn(true, board::entry_square(e), white, black);
  for (int s = board::BLACK_PAWNS_FIRST; s < board::black_pawns_end; ++s)
    if (const uint32_t e = board::piece_list[s]) score -= judge_pawn(false, board::entry_square(e), black, white);
  score += connected_passers(true, white);
  score -= connected_passers(false, black);

  if (trace) {
    std::printf("white pawn mask %08x %08x %08x %08x\n", pawn_set_word(white, 0), pawn_set_word(white, 1),
                pawn_set_word(white, 2), pawn_set_word(white, 3));
    std::printf("black pawn mask %08x %08x %08x %08x\n", pawn_set_word(black, 0), pawn_set_word(black, 1),
                pawn_set_word(black, 2), pawn_set_word(black, 3));
  }
  word2 = (uint32_t(score + 2048) & 0xfff) | (uint32_t(white.files) << 16) | (uint32_t(black.files) << 24);
  word3 = uint32_t(white.weak) | (uint32_t(black.weak) << 8) | (uint32_t(white.passed) << 16) |
          (uint32_t(black.passed) << 24);
  ph_store(key, word2, word3);
  if (trace) {
    std::printf("half open files w: %02x b: %02x\n", white.files, black.files);
    std::printf("*******************\nPawn score: %.2f\n", score / 100.0);
  }
  *white_files = white.files;
  *black_files = black.files;
  *masks = word3;
  return score;
}

}  // namespace eval
