// Chess960 set-up: the numbered start positions, the castling field (X-FEN and Shredder-FEN
// letters) and the castling geometry and keys that follow from it.
#include <cstdio>
#include <cstring>

#include "board/board.h"

namespace board {

bool chess960 = false;           // the variant on the board: Chess960 castling, set-up and notation

namespace {

constexpr int START_POSITIONS = 960;
constexpr int BACK_RANK_FILES = 8;
// The knights' two places among the five squares left after bishops and queen, by the
// numbering's knight code 0..9.
constexpr int knight_places[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                      {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

// The back rank of start position `number`: piece letters a..h, upper case.
void start_back_rank(int number, char rank[BACK_RANK_FILES]) {
  for (int f = 0; f < BACK_RANK_FILES; ++f) rank[f] = 0;
  // Light-squared bishop on b, d, f or h; dark-squared on a, c, e or g.
  rank[2 * (number % 4) + 1] = 'B';
  number /= 4;
  rank[2 * (number % 4)] = 'B';
  number /= 4;
  // The queen, then the knights, on the n-th square still empty.
  auto place_on_empty = [&](int nth, char piece) {
    for (int f = 0; f < BACK_RANK_FILES; ++f)
      if (!rank[f] && nth-- == 0) {
        rank[f] = piece;
        return;
      }
  };
  place_on_empty(number % 6, 'Q');
  number /= 6;
  // The second knight's place counts the first one's square as taken.
  place_on_empty(knight_places[number][0], 'N');
  place_on_empty(knight_places[number][1] - 1, 'N');
  // Rook, king, rook on the three squares left.
  place_on_empty(0, 'R');
  place_on_empty(0, 'K');
  place_on_empty(0, 'R');
}

SquareSet rank_span(int a, int b) {
  if (a > b) {
    const int t = a;
    a = b;
    b = t;
  }
  SquareSet set = 0;
  for (int sq = a; sq <= b; ++sq) set |= square_bit(sq);
  return set;
}

// The key of right `bit` whose rook starts on `file`: the standard key for the corner rook,
// so that the standard start position keeps the standard keys, else one by the file, taken
// from the off-board entries of the black king's keys, which no man uses.
Key right_key(int bit, int file) {
  const bool king_side = king_side_right(bit);
  if (file == (king_side ? 7 : 0)) return castling_key(bit);
  const int row = bit & (BLACK_OO | BLACK_OOO) ? 0x10 : 0x00;
  return hash_keys[1][KING - 1][row + 8 + file];
}

// The geometry of the rights held, from the kings' and rooks' start squares already in `s`.
void fill_geometry(int rights, CastlingStarts& s) {
  constexpr uint8_t all = WHITE_OO | WHITE_OOO | BLACK_OO | BLACK_OOO;
  for (uint8_t& k : s.keep) k = all;
  s.rights = rights;
  s.squares = 0;
  for (int i = 0; i < CASTLING_RIGHTS; ++i) {
    const int bit = 1 << i;
    s.empty[i] = 0;
    s.key[i] = castling_key(bit);
    if (!(rights & bit)) continue;
    const int black = bit & (BLACK_OO | BLACK_OOO) ? 1 : 0;
    const int king = s.king[black], rook = s.rook[i];
    s.keep[king] &= uint8_t(~(black ? BLACK_OO | BLACK_OOO : WHITE_OO | WHITE_OOO));
    s.keep[rook] &= uint8_t(~bit);
    s.squares |= square_bit(king) | square_bit(rook);
    s.empty[i] = (rank_span(king, castled_king_square(bit)) | rank_span(rook, castled_rook_square(bit))) &
                 ~(square_bit(king) | square_bit(rook));
    s.key[i] = right_key(bit, file_of(rook));
  }
}

}  // namespace

CastlingStarts standard_castling_starts() {
  CastlingStarts s{};
  s.king[0] = SQ_E1;
  s.king[1] = SQ_E8;
  const uint8_t rooks[CASTLING_RIGHTS] = {SQ_H1, SQ_A1, SQ_H8, SQ_A8};
  for (int i = 0; i < CASTLING_RIGHTS; ++i) s.rook[i] = rooks[i];
  fill_geometry(WHITE_OO | WHITE_OOO | BLACK_OO | BLACK_OOO, s);
  return s;
}

// The castling geometry of the position set up; until the first set-up, standard chess's.
CastlingStarts castling_starts = standard_castling_starts();

namespace {

bool refuse(char* why, size_t why_size, const char* text, char letter) {
  std::snprintf(why, why_size, "castling field: %s (%c)", text, letter);
  return false;
}

}  // namespace

bool chess960_start_fen(int number, char* buffer, size_t size) {
  if (number < 0 || number >= START_POSITIONS) return false;
  char rank[BACK_RANK_FILES];
  start_back_rank(number, rank);
  char white[BACK_RANK_FILES + 1], black[BACK_RANK_FILES + 1];
  int rooks[2] = {-1, -1};  // the files of the queen-side and king-side rooks
  for (int f = 0; f < BACK_RANK_FILES; ++f) {
    white[f] = rank[f];
    black[f] = char(rank[f] - 'A' + 'a');
    if (rank[f] == 'R') rooks[rooks[0] < 0 ? 0 : 1] = f;
  }
  white[BACK_RANK_FILES] = black[BACK_RANK_FILES] = '\0';
  const char h = char('A' + rooks[1]), a = char('A' + rooks[0]);
  std::snprintf(buffer, size, "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %c%c%c%c - 0 1", black, white, h, a,
                char(h - 'A' + 'a'), char(a - 'A' + 'a'));
  return true;
}

bool read_castling_960(const char* field, const uint8_t scratch[128], int& rights, CastlingStarts& starts,
                       char* why, size_t why_size) {
  rights = 0;
  starts = CastlingStarts{};
  for (const char* p = field; *p; ++p) {
    const char c = *p;
    if (c == '-') continue;
    const bool white = (c >= 'A' && c <= 'Z');
    const int colour = white ? WHITE : BLACK;
    const int back = white ? SQ_A1 : SQ_A8;
    const uint8_t rook_code = uint8_t(colour | ROOK);
    int king_file = -1;
    for (int f = 0; f < BACK_RANK_FILES; ++f)
      if (scratch[back + f] == uint8_t(colour | KING)) king_file = f;
    if (king_file < 0) return refuse(why, why_size, "a castling king is not on its first rank", c);
    const char upper = white ? c : char(c - 'a' + 'A');
    int rook_file = -1;
    if (upper == 'K' || upper == 'Q') {
      // The outermost rook on that wing.
      const bool king_side = upper == 'K';
      for (int f = king_side ? 7 : 0; f != king_file; f += king_side ? -1 : 1)
        if (scratch[back + f] == rook_code) {
          rook_file = f;
          break;
        }
    } else if (upper >= 'A' && upper <= 'H') {
      rook_file = upper - 'A';
      if (scratch[back + rook_file] != rook_code) rook_file = -1;
    } else {
      return refuse(why, why_size, "unexpected character", c);
    }
    if (rook_file < 0 || rook_file == king_file) return refuse(why, why_size, "no rook to castle with", c);
    const int bit = rook_file > king_file ? (white ? WHITE_OO : BLACK_OO) : (white ? WHITE_OOO : BLACK_OOO);
    const int i = right_index(bit);
    if ((rights & bit) && starts.rook[i] != back + rook_file)
      return refuse(why, why_size, "two rooks for one wing", c);
    rights |= bit;
    starts.king[colour_index(colour)] = uint8_t(back + king_file);
    starts.rook[i] = uint8_t(back + rook_file);
  }
  fill_geometry(rights, starts);
  return true;
}

Key castling_rights_key(int rights) {
  Key key = 0;
  for (int i = 0; i < CASTLING_RIGHTS; ++i)
    if (rights & (1 << i)) key ^= chess960 ? castling_starts.key[i] : castling_key(1 << i);
  return key;
}

}  // namespace board
