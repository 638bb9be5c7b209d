// Reading PGN games for the book builders: tags, move text with its comments, variations and
// marks, each game replayed from the initial position and its moves handed to the builder.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "book/pgnread.h"
#include "frame/frame.h"
#include "search/search.h"

namespace book::pgn {

namespace {

using board::move_entry;

// The next character of the games, counting their lines.
int next_char(Reader& b) {
  const int c = std::getc(b.games);
  if (c == '\n') ++b.line;
  return c;
}

// A comment or a variation ran to the end of the input: it swallowed whatever games followed.
void note_unclosed(Reader& b, int c, const char* what, int begun) {
  if (c == EOF && !b.unclosed_line) {
    b.unclosed = what;
    b.unclosed_line = begun;
  }
}

// Reads the next word. In move text, comments in braces, variations in parentheses and
// comments from ';' to the end of the line are passed over. Returns false at the end of input.
bool next_word(Reader& b, char* word, bool move_text) {
  FILE* in = b.games;
  b.word_end = EOF;
  for (;;) {
    int c = next_char(b);
    while (c != EOF && std::isspace(c)) c = next_char(b);
    if (c == EOF) {
      if (std::ferror(in) && !b.read_error) b.read_error = errno ? errno : EIO;
      word[0] = '\0';
      return false;
    }
    if (move_text && c == '{') {
      const int begun = b.line;
      while (c != EOF && c != '}') c = next_char(b);
      note_unclosed(b, c, "comment", begun);
      continue;
    }
    if (move_text && c == ';') {
      while (c != EOF && c != '\n') c = next_char(b);
      continue;
    }
    if (move_text && c == '(') {
      const int begun = b.line;
      for (int depth = 1; depth > 0 && c != EOF;) {
        c = next_char(b);
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == '{')
          while (c != EOF && c != '}') c = next_char(b);
      }
      note_unclosed(b, c, "variation", begun);
      continue;
    }
    size_t len = 0;
    while (c != EOF && !std::isspace(c)) {
      if (move_text && (c == '{' || c == '(' || c == ';')) {
        std::ungetc(c, in);
        c = EOF;  // nothing after the word was consumed
        break;
      }
      if (len + 1 < WORD_SIZE) word[len++] = char(c);
      c = next_char(b);
    }
    if (c == EOF && std::ferror(in) && !b.read_error) b.read_error = errno ? errno : EIO;
    word[len] = '\0';
    b.word_end = c;
    return true;
  }
}

bool is_end(const char* word) { return std::strcmp(word, "end") == 0; }

bool ends_with(const char* word, char c) {
  const size_t len = std::strlen(word);
  return len && word[len - 1] == c;
}

// A word that starts with a digit is a move number or a result, or a move with its number
// glued on ("1.e4", "12...Nf6"); castling may be written with zeros. Returns the move, or
// nullptr for a word without one.
const char* move_of_word(const char* word) {
  if (word[0] == '.') {
    while (*word == '.') ++word;
    return *word ? word : nullptr;
  }
  if (!std::isdigit(static_cast<unsigned char>(word[0]))) return word;
  const char* p = word;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (*p == '.') {
    while (*p == '.') ++p;
    return *p ? p : nullptr;
  }
  return std::strncmp(word, "0-0", 3) == 0 ? word : nullptr;
}

// Cuts the marks off a move word and returns their flag bits: after a '/' the user marks,
// else from the first '?' or '!' the annotation.
uint32_t cut_marks(char* move) {
  if (char* slash = std::strchr(move, '/')) {
    *slash = '\0';
    return parse_mask(slash + 1);
  }
  if (char* mark = std::strpbrk(move, "?!")) {
    const uint32_t flags = parse_mask(mark);
    *mark = '\0';
    return flags;
  }
  return 0;
}

// Reads a tag whose first word is in `word`, up to the word that closes it.
bool read_tag(Reader& b, char* word, uint32_t& result_marks, int& famous) {
  if (ends_with(word, ']')) return true;
  char name[WORD_SIZE];
  std::snprintf(name, sizeof name, "%s", word);
  const bool result_tag = std::strstr(name, "esult") != nullptr;
  const int player = !std::strcmp(name, "[White") ? 1 : !std::strcmp(name, "[Black") ? 2 : 0;
  for (bool first = true;; first = false) {
    if (!next_word(b, word, false) || is_end(word)) return false;
    if (result_tag && first) {
      result_marks = std::strstr(word, "1-0")       ? WHITE_WON
                     : std::strstr(word, "0-1")     ? BLACK_WON
                     : std::strstr(word, "1/2-1/2") ? DRAWN
                                                    : 0;
    }
    if (player && std::strstr(word, "Hallbrek")) famous |= player;
    if (std::strchr(word, ']')) return true;
  }
}

// Passes over words up to the next tag; false when the input ends first.
bool skip_to_tag(Reader& b, char* word) {
  while (word[0] != '[') {
    if (is_end(word)) return false;
    if (!next_word(b, word, true)) return false;
  }
  return true;
}

void count_parsed(Reader& b) {
  ++b.parsed;
  if (b.parsed % 1000 == 0) {
    std::printf(".");
    if (b.parsed % 60000 == 0) std::printf(" (%d)\n", b.parsed);
    std::fflush(stdout);
  }
}

// The initial position, put back before every game: a full set-up would also clear the
// search tables each time, which costs more than replaying the game.
struct StartPosition {
  uint32_t pieces[board::PIECE_SLOTS];
  uint32_t* squares[128];
  int ends[4];
  board::ply_state root;
  int turn;
};

void save_start(StartPosition& s) {
  using namespace board;
  std::memcpy(s.pieces, piece_list, sizeof s.pieces);
  std::memcpy(s.squares, board::board, sizeof s.squares);
  s.ends[0] = white_pieces_end;
  s.ends[1] = white_pawns_end;
  s.ends[2] = black_pieces_end;
  s.ends[3] = black_pawns_end;
  s.root = ply_states[0];
  s.turn = turn;
}

void restore_start(const StartPosition& s) {
  using namespace board;
  std::memcpy(piece_list, s.pieces, sizeof s.pieces);
  std::memcpy(board::board, s.squares, sizeof s.squares);
  sync_square_codes();
  white_pieces_end = s.ends[0];
  white_pawns_end = s.ends[1];
  black_pieces_end = s.ends[2];
  black_pawns_end = s.ends[3];
  ply_states[0] = s.root;
  ply = 0;
  turn = s.turn;
}

enum class MovesEnd { TAG, INPUT, ERROR, STOPPED };

// Replays the moves of one game from the initial position, storing its records. Returns with
// the word that ended the moves in `word`; `played` tells whether any move word was read.
MovesEnd read_moves(Reader& b, MoveSink& sink, char* word, uint32_t result_marks, int famous, bool& played) {
  using namespace board;
  int in_game = 0;
  int number = 1;
  played = false;
  for (;;) {
    if (b.interactive) std::printf(turn == WHITE ? "WhitePieces(%d): " : "BlackPieces(%d): ", number);
    const char* text = nullptr;
    do {
      if (!next_word(b, word, true) || is_end(word)) return MovesEnd::INPUT;
      if (word[0] == '[') return MovesEnd::TAG;
      text = move_of_word(word);
    } while (!text);
    char move[WORD_SIZE];
    std::snprintf(move, sizeof move, "%s", text);
    uint32_t flags = cut_marks(move) | result_marks;
    if (((famous & 1) && turn == WHITE) || ((famous & 2) && turn == BLACK)) flags |= FAMOUS_PLAYER;
    if (std::strchr(move, '$') || std::strchr(move, '*')) continue;
    const size_t len = std::strlen(move);
    if (len >= 4 && std::strcmp(move + len - 4, "e.p.") == 0) move[len - 4] = '\0';
    if (!move[0]) continue;

    played = true;
    move_entry m{};
    if (!parse_san_move(move, m)) {
      ++b.errors;
      std::printf("ERROR!  move %d: %s is illegal\n", number, word);
      if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
      return MovesEnd::ERROR;
    }
    ++in_game;
    if (in_game > b.deepest) b.deepest = in_game;
    count_parsed(b);

    if (!sink.before_move(m, flags, in_game)) return MovesEnd::STOPPED;
    const Key parent = ply_states[0].hash_key;
    if (!make_move(m, 0)) {
      sink.abandon();
      frame::fatal_printf("book_up - make_move");
    }
    ply_states[0] = ply_states[1];
    turn = board::other_colour(turn);
    if (!sink.after_move(parent, m, flags, in_game)) return MovesEnd::STOPPED;
    if (turn == WHITE) ++number;
  }
}

// Steps through the games: tags, then moves, until "end" or the end of the input.
}  // namespace

bool read_games(Reader& b, MoveSink& sink) {
  if (b.line == 0) b.line = 1;
  char word[WORD_SIZE];
  // Set up as any new position is, its tables emptied: the games are replayed from here.
  search::new_position(nullptr);
  StartPosition start;
  save_start(start);
  std::printf("parsing pgn move file (1000 moves/dot)\n");
  if (b.interactive) {
    std::printf("enter book text, first line must be [title information],\n");
    std::printf("type \"end\" to exit.\n");
    std::printf("title(1): ");
  }
  uint32_t result_marks = 0;
  int famous = 0;
  bool game_begun = true;  // the next tag starts a new game's set of tags
  bool stopped = false;
  bool more = next_word(b, word, false) && skip_to_tag(b, word);
  while (more && !stopped) {
    if (game_begun) {
      result_marks = 0;
      famous = 0;
      game_begun = false;
    }
    if (!read_tag(b, word, result_marks, famous)) break;
    bool played = false;
    const MovesEnd end = read_moves(b, sink, word, result_marks, famous, played);
    if (end == MovesEnd::STOPPED) stopped = true;
    if (played) {
      ++b.games_read;
      game_begun = true;
      restore_start(start);
    }
    if (end == MovesEnd::INPUT || end == MovesEnd::STOPPED) break;
    if (end == MovesEnd::ERROR) more = skip_to_tag(b, word);
  }
  search::new_position(nullptr);
  // Typed games end with the line of "end": the rest of that line goes, and nothing after it.
  if (b.interactive && is_end(word)) {
    for (int c = b.word_end; c != '\n' && c != EOF;) c = next_char(b);
  }
  return !stopped;
}

bool sound_games(const Reader& b, bool force) {
  constexpr int BROKEN_OF = 4, BROKEN = 3;  // three games in four failed: mostly broken
  bool sound = true;
  if (b.errors > 0 && b.errors * BROKEN_OF >= b.games_read * BROKEN) {
    frame::err_printf("book_up: %d of the %d games failed to parse.", b.errors, b.games_read);
    sound = false;
  }
  if (b.unclosed_line) {
    frame::err_printf("book_up: the games end inside a %s begun on line %d: nothing after it was read.",
                      b.unclosed, b.unclosed_line);
    sound = false;
  }
  if (sound) return true;
  if (force) {
    std::printf("force: the new book is used all the same.\n");
    return true;
  }
  std::printf("the new book is not used: add \"force\" to the command to use it all the same.\n");
  return false;
}

bool found_moves(const Reader& b, int stored, int max_ply) {
  if (b.read_error) {
    errno = b.read_error;
    frame::err_printf_sys("book_up: cannot read the games");
    return false;
  }
  if (b.parsed == 0) {
    frame::err_printf("book_up: no game was read (the input holds no legal move).");
    return false;
  }
  if (stored == 0) {
    frame::err_printf("book_up: no move was stored (%d moves read, max ply %d).", b.parsed, max_ply);
    return false;
  }
  return true;
}

}  // namespace book::pgn
