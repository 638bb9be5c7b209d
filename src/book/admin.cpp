// The book administration: building, switching and tuning the opening book.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "book/polyglot.h"
#include "frame/frame.h"

namespace book {

namespace {

constexpr const char* USAGE = "usage:  book edit/create/off [filename]\n";
constexpr const char* POLYGLOT_USAGE =
    "usage:  book polyglot <games.pgn> <book.bin> [max-ply N] [min-game N] [only-white] [only-black] [uniform]\n";
constexpr const char* CHOICE_USAGE = "usage:  book choice best|weighted\n";

const char* const strategy_lines[8] = {
    "play best book line after search.\n",
    "play the most popular book line.\n",
    "play the book move that produces the best static value.\n",
    "play best book lines.\n",
    "play from the most popular book lines.\n",
    "play from the most popular book lines, but vary more.\n",
    "play random book lines.\n",
    "play only lines which have the famous player flag.\n",
};

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// The next word of the line whose last word ended with `ended`; "" when the line is over, for
// the next line is not the administration's to take.
int word_on_line(FILE* input, char* word, size_t size, int ended) {
  word[0] = '\0';
  return is_blank(ended) ? read_word(input, word, size, true) : ended;
}

// Reads a whole decimal word from the rest of the line, brought within an int; false when the
// word is not one or there is none.
bool read_int(FILE* input, int& value, int& ended) {
  char word[64];
  ended = word_on_line(input, word, sizeof word, ended);
  const char* stop = nullptr;
  return frame::read_bounded_int(word, INT_MIN, INT_MAX, value, &stop) && *stop == '\0';
}

// A floating-point word, likewise, from `lo` to `hi` (not a number is none).
bool read_double(FILE* input, double lo, double hi, double& value, int& ended) {
  char word[64];
  ended = word_on_line(input, word, sizeof word, ended);
  char* stop = nullptr;
  const double v = std::strtod(word, &stop);
  if (!word[0] || *stop != '\0' || v != v) return false;
  value = v < lo ? lo : v > hi ? hi : v;
  return true;
}

// "create" and "add": an optional file name and, after it, an optional max ply and the word
// "force" (a book from games that look broken is used all the same), in either order. Without a
// file name the games are typed on `console`.
int build_command(FILE* input, FILE* console, bool create, int ended) {
  char name[1024] = "";
  int max_ply = 40;
  bool force = false;
  if (is_blank(ended)) {
    bool cut = false;
    ended = read_word(input, name, sizeof name, true, &cut);
    // A name cut short would open another file than the one asked for.
    if (cut) {
      std::printf("file name too long (at most %zu characters).\n", sizeof name - 1);
      return ended;
    }
    for (bool ply_read = false; name[0] && is_blank(ended);) {
      char word[32];
      ended = read_word(input, word, sizeof word, true);
      if (!word[0]) break;
      if (!std::strcmp(word, "force")) {
        force = true;
        continue;
      }
      if (ply_read) continue;
      ply_read = true;
      const char* stop = nullptr;
      int value = -1;
      if (frame::read_bounded_int(word, -1, INT_MAX, value, &stop) && *stop == '\0' && value >= 0 &&
          value < 100000)
        max_ply = value;
      else std::printf("max ply %s is not a number, using %d.\n", word, max_ply);
    }
  }
  FILE* games = console;
  if (name[0]) {
    games = std::fopen(name, "r");
    if (!games) {
      std::printf("file %s does not exist.\n", name);
      return ended;
    }
  }
  if (!create) {
    if (games != console) std::fclose(games);
    std::printf("%s", USAGE);
    return ended;
  }
  if (games == console) {
    // Typed games end at the word "end", whose line the builder finishes reading.
    create_book(games, true, max_ply);
    return games == input ? '\n' : ended;
  }
  create_book(games, false, max_ply, force);
  std::fclose(games);
  return ended;
}

// "polyglot GAMES OUT [options]": a Polyglot book from the games, with the options of the
// format's own builder; every word is checked before anything is built.
int polyglot_command(FILE* input, int ended) {
  char games_name[1024], out_name[1024], option[64];
  bool cut = false;
  ended = word_on_line(input, games_name, sizeof games_name, ended);
  if (is_blank(ended)) ended = read_word(input, out_name, sizeof out_name, true, &cut);
  else out_name[0] = '\0';
  if (!games_name[0] || !out_name[0] || cut) {
    std::printf("%s", POLYGLOT_USAGE);
    return ended;
  }
  polyglot::PolyglotOptions options;
  for (;;) {
    ended = word_on_line(input, option, sizeof option, ended);
    if (!option[0]) break;
    int value = 0;
    if (!std::strcmp(option, "only-white")) {
      options.only_white = true;
    } else if (!std::strcmp(option, "only-black")) {
      options.only_black = true;
    } else if (!std::strcmp(option, "uniform")) {
      options.uniform = true;
    } else if ((!std::strcmp(option, "max-ply") || !std::strcmp(option, "min-game")) &&
               read_int(input, value, ended) && value >= 0) {
      (option[1] == 'a' ? options.max_ply : options.min_games) = value;
    } else {
      std::printf("%s", POLYGLOT_USAGE);
      return ended;
    }
  }
  FILE* games = std::fopen(games_name, "r");
  if (!games) {
    std::printf("file %s does not exist.\n", games_name);
    return ended;
  }
  polyglot::build_book(games, out_name, options);
  std::fclose(games);
  return ended;
}

}  // namespace

uint32_t parse_mask(const char* text) {
  uint32_t mask = 0;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c == '!' || c == '?') {
      const bool doubled = p[1] == c;
      if (c == '!') mask |= doubled ? MARK_EXCELLENT : MARK_GOOD;
      else mask |= doubled ? MARK_BLUNDER : MARK_DUBIOUS;
      if (doubled) ++p;
    } else if (c == '=') {
      mask |= MARK_EQUAL;
    } else if (c == '*') {
      mask = 0xffffffffu;
    } else if (c >= '0' && c <= '9') {
      mask |= 1u << (8 + (c - '0'));
    } else if (c >= 'a' && c <= 'f') {
      mask |= 1u << (18 + (c - 'a'));
    } else if (c >= 'A' && c <= 'F') {
      mask |= 1u << (18 + (c - 'A'));
    } else {
      std::printf("unknown book mask character -%c- ignored.\n", c);
    }
  }
  return mask;
}

int read_word(FILE* input, char* word, size_t size, bool same_line, bool* cut) {
  int c = std::getc(input);
  while (c == ' ' || c == '\t' || c == '\r' || (!same_line && c == '\n')) c = std::getc(input);
  size_t len = 0;
  bool too_long = false;
  while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
    if (len + 1 < size)
      word[len++] = char(c);
    else
      too_long = true;
    c = std::getc(input);
  }
  word[len] = '\0';
  if (cut) *cut = too_long;
  return c;
}

void book_up(FILE* input, FILE* console) {
  char word[256];
  int ended = read_word(input, word, sizeof word, false);
  if (!std::strcmp(word, "create") || !std::strcmp(word, "add")) {
    ended = build_command(input, console ? console : input, word[0] == 'c', ended);
  } else if (!std::strcmp(word, "polyglot")) {
    ended = polyglot_command(input, ended);
  } else if (!std::strcmp(word, "choice")) {
    char how[32];
    ended = word_on_line(input, how, sizeof how, ended);
    if (!std::strcmp(how, "best") || !std::strcmp(how, "weighted")) {
      polyglot_choice = how[0] == 'b' ? CHOICE_BEST : CHOICE_WEIGHTED;
      std::printf("a Polyglot book plays %s.\n", how[0] == 'b' ? "its heaviest move" : "its moves by weight");
    } else {
      std::printf("%s", CHOICE_USAGE);
    }
  } else if (!std::strcmp(word, "off")) {
    if (book_file) std::fclose(book_file);
    book_file = nullptr;
    std::printf("book file disabled.\n");
  } else if (!std::strcmp(word, "on")) {
    // The default book, from the same places as at start-up.
    if (!book_file && open_default_book(&book_file)) std::printf("book file enabled.\n");
  } else if (!std::strcmp(word, "played")) {
    double p;
    if (read_double(input, 0, 100, p, ended)) {  // a share of the games, in per cent
      book_min_fraction = float(p / 100);
      std::printf("moves must be played at least %6.2f to be used.\n", p);
    } else {
      std::printf("%s", USAGE);
    }
  } else if (!std::strcmp(word, "random")) {
    int s;
    if (read_int(input, s, ended)) {
      book_strategy = s;
      std::printf("%s", s >= 0 && s <= 7 ? strategy_lines[s] : "valid options are 0-7.\n");
    } else {
      std::printf("%s", USAGE);
    }
  } else if (!std::strcmp(word, "mask")) {
    char which[32], chars[256] = "";
    ended = word_on_line(input, which, sizeof which, ended);
    const bool known = !std::strcmp(which, "accept") || !std::strcmp(which, "reject");
    if (known) ended = word_on_line(input, chars, sizeof chars, ended);
    if (known && chars[0]) {
      const uint32_t mask = parse_mask(chars);
      if (which[0] == 'a') {
        book_accept_mask = mask;
        book_reject_mask &= ~mask;
      } else {
        book_reject_mask = mask;
        book_accept_mask &= ~mask;
      }
    } else {
      std::printf("usage:  book mask accept|reject <chars>\n");
    }
  } else if (!std::strcmp(word, "lower")) {
    int n;
    if (read_int(input, n, ended)) book_min_played = n;
    else std::printf("%s", USAGE);
  } else {
    std::printf("%s", USAGE);
  }
  // The administration takes whole lines: what is left of the last one is dropped.
  while (ended != '\n' && ended != EOF) ended = std::getc(input);
}

}  // namespace book
