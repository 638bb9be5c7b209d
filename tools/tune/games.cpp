// Reading games for the tuner: PGN tags and moves replayed on the board, and the quiet positions
// kept with the game's result and their weight counts.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "tune.h"

namespace tune {

namespace {

constexpr int OPENING_PLIES = 8;    // the first plies are the book's, not the evaluation's
constexpr int QUIET_DEPTH = 6;      // captures followed below a position to tell it quiet
constexpr int LOPSIDED = 2000;      // positions scored beyond are decided, whatever the terms say
constexpr int WIDE = 30000;         // beyond every evaluation

modern::EvalCache cache;  // the pawn table of the quiescence

// The best score of captures that do not lose material, from the side to move's view.
int quiesce(int alpha, int beta, int depth, int first) {
  using namespace board;
  const int stand = modern::evaluate(cache);
  if (stand >= beta || depth == 0) return stand;
  if (stand > alpha) alpha = stand;
  int best = stand;
  const int end = gen_captures(turn, first);
  for (int i = first; i < end; ++i) {
    move_entry& m = move_stack[i];
    if (see(turn, m) < 0) continue;
    if (!make_move(m, ply)) {
      Undo_move(m, ply);
      continue;
    }
    ++ply;
    turn = other_colour(turn);
    const int score = -quiesce(-beta, -alpha, depth - 1, end);
    --ply;
    turn = other_colour(turn);
    Undo_move(m, ply);
    if (score > best) best = score;
    if (score > alpha) alpha = score;
    if (alpha >= beta) break;
  }
  clear_moves(first, end);
  return best;
}

// Keeps the position on the board when it is quiet: not in check, and no capture changes its score.
bool keep_if_quiet(Samples& samples, float result, bool held) {
  if (board::in_check()) return false;
  const int stand = modern::evaluate(cache);
  if (quiesce(-WIDE, WIDE, QUIET_DEPTH, 0) != stand) return false;
  modern::EvalTrace trace;
  const int score = modern::evaluate_traced(trace);
  if (trace.special || trace.scale == 0 || score > LOPSIDED || score < -LOPSIDED) return false;
  Sample x{};
  x.first = uint32_t(samples.uses.size());
  for (int w = 0; w < modern::W_COUNT; ++w)
    if (const int n = trace.count[w][0] - trace.count[w][1]) samples.uses.push_back(Use{int16_t(w), int16_t(n)});
  x.uses = uint16_t(samples.uses.size() - x.first);
  x.phase = uint8_t(trace.phase);
  x.scale = uint8_t(trace.scale);
  x.result = result;
  (held ? samples.held : samples.train).push_back(x);
  return true;
}

constexpr int WORD_SIZE = 512;  // room for a tag line or a move word; longer ones are cut

// The next PGN word into `word`: a tag line whole, comments and variations skipped, else up to
// white space.
bool next_token(FILE* in, char* word) {
  int n = 0;
  const auto keep = [&](int c) {
    if (n < WORD_SIZE - 1) word[n++] = char(c);
  };
  int c;
  for (;;) {
    do c = std::getc(in);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    if (c == '{') {
      while ((c = std::getc(in)) != EOF && c != '}') {
      }
    } else if (c == '(') {
      for (int depth = 1; depth > 0 && (c = std::getc(in)) != EOF;) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    } else if (c == ';') {
      while ((c = std::getc(in)) != EOF && c != '\n') {
      }
    } else {
      break;
    }
  }
  if (c == '[') {
    do keep(c);
    while ((c = std::getc(in)) != EOF && c != '\n');
  } else {
    while (c != EOF && !std::isspace(c) && c != '{' && c != '(') {
      keep(c);
      c = std::getc(in);
    }
    if (c != EOF) std::ungetc(c, in);
  }
  word[n] = '\0';
  return true;
}

bool starts(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

void start_position() {
  char start[128];
  std::snprintf(start, sizeof start, "%s", board::START_EPD);
  board::SetUpBoard(start);
}

}  // namespace

ReadCounts read_games(const char* path, Samples& samples) {
  ReadCounts counts;
  FILE* in = std::fopen(path, "r");
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return counts;
  }
  cache.clear();
  char word[WORD_SIZE];
  float result = -1;
  int plies = 0;
  bool dead = false;  // the game's moves can no longer be followed
  bool in_moves = false;
  start_position();
  while (next_token(in, word)) {
    if (word[0] == '[') {
      if (in_moves) {  // a game without a closing result
        in_moves = false;
        dead = false;
        result = -1;
      }
      if (starts(word, "[Result \"")) {
        const char* r = word + 9;
        result = starts(r, "1-0") ? 1.0f : starts(r, "0-1") ? 0.0f : starts(r, "1/2-1/2") ? 0.5f : -1;
      } else if (starts(word, "[FEN ")) {
        dead = true;  // games from set positions are left out
      }
      continue;
    }
    if (!in_moves) {
      in_moves = true;
      start_position();
      plies = 0;
      ++counts.games;
    }
    if (!std::strcmp(word, "1-0") || !std::strcmp(word, "0-1") || !std::strcmp(word, "1/2-1/2") || !std::strcmp(word, "*")) {
      in_moves = false;
      dead = false;
      result = -1;
      continue;
    }
    if (dead || result < 0) continue;
    // Move numbers ("12." or "12...") may stick to their move.
    const char* move = word;
    while (std::isdigit(static_cast<unsigned char>(*move)) || *move == '.') ++move;
    if (!*move || word[0] == '$') continue;
    board::move_entry m{};
    if (board::read_san_move(move, m) != board::SAN_LEGAL) {
      ++counts.bad_moves;
      dead = true;
      continue;
    }
    board::make_move(m, 0);
    board::ply_states[0] = board::ply_states[1];
    board::turn = board::other_colour(board::turn);
    if (++plies > OPENING_PLIES) {
      ++counts.positions;
      if (keep_if_quiet(samples, result, counts.games % 10 == 0)) ++counts.quiet;
    }
  }
  std::fclose(in);
  return counts;
}

}  // namespace tune
