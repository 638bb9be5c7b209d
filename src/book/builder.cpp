// Building the opening book from PGN games: replaying the games into move records, sorting
// them in runs, and merging the runs into counted records grouped in clusters behind the index.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "frame/frame.h"
#include "search/search.h"

namespace book {

namespace {

using board::move_entry;

constexpr int WRITE_BUFFER_RECORDS = 100;
constexpr int RUN_RECORDS = 200000;
constexpr int MAX_RUNS = 9999;
constexpr int MERGE_BUFFER_RECORDS = 1000;
constexpr size_t WORD_SIZE = 256;
constexpr size_t DIR_SIZE = 960;
constexpr size_t PATH_SIZE = 1024;

// One sorted run being merged.
struct Run {
  FILE* file;
  book_record* buffer;
  int filled;
  int next;
  int number;
};

// Everything that lives for one build.
struct Build {
  FILE* games;
  bool interactive;
  int max_ply;
  char dir[DIR_SIZE];       // private directory of the run files, empty when not made
  char moves_path[PATH_SIZE];
  char book_path[PATH_SIZE];  // the new book until it replaces book.bin, empty when not made
  FILE* moves;
  int runs;
  int parsed, errors, discarded, deepest, unique, longest_cluster, small;
  int stored;        // move records written for the sort
  int buffered;
  int word_end;      // the character that ended the last word read, consumed with it
  int read_error;    // errno of a failed read of the games, 0 when none failed
  bool failed;
  bool force;             // the book replaces book.bin even when the games look broken
  int games_read;         // games whose moves were begun, those that failed among them
  int line;               // the line of the games being read, from 1
  int unclosed_line;      // where a comment or variation that the input never closed began; 0: none
  const char* unclosed;   // what it was: "comment" or "variation"
};

book_record write_buffer[WRITE_BUFFER_RECORDS];  // move records on their way to the moves file
int32_t new_index[INDEX_ENTRIES];                  // cluster offsets of the book being written

bool record_less(const book_record& a, const book_record& b) {
  return a.key[0] != b.key[0] ? a.key[0] < b.key[0] : a.key[1] < b.key[1];
}

bool same_key(const book_record& a, const book_record& b) {
  return a.key[0] == b.key[0] && a.key[1] == b.key[1];
}

void run_path(const Build& b, int run, char* out) { std::snprintf(out, PATH_SIZE, "%s/sort.%d", b.dir, run); }

// ---------------------------------------------------------------- files of one build

bool make_run_dir(Build& b) {
  const char* tmp = std::getenv("TMPDIR");
  if (!tmp || !tmp[0]) tmp = "/tmp";
  remove_dead_sort_folders(tmp);
  const int len = std::snprintf(b.dir, sizeof b.dir, "%s/%s%ld.XXXXXX", tmp, SORT_FOLDER_PREFIX, long(getpid()));
  if (len >= int(sizeof b.dir) || !mkdtemp(b.dir)) {
    frame::err_printf_sys("book_up: cannot make a directory for the sort files (%s)", b.dir);
    b.dir[0] = '\0';
    return false;
  }
  std::snprintf(b.moves_path, sizeof b.moves_path, "%s/moves", b.dir);
  b.moves = std::fopen(b.moves_path, "wb+");
  if (!b.moves) {
    frame::err_printf_sys("book_up: could not open (wb+) %s", b.moves_path);
    return false;
  }
  return true;
}

void remove_run_files(Build& b) {
  if (b.moves) std::fclose(b.moves);
  b.moves = nullptr;
  if (!b.dir[0]) return;
  std::remove(b.moves_path);
  char path[PATH_SIZE];
  for (int r = 1; r <= b.runs; ++r) {
    run_path(b, r, path);
    std::remove(path);
  }
  rmdir(b.dir);
  b.dir[0] = '\0';
}

void fail_write(Build& b, const char* what) {
  if (!b.failed) frame::err_printf_sys("book_up: cannot write %s", what);
  b.failed = true;
}

// ---------------------------------------------------------------- reading the games

// The next character of the games, counting their lines.
int next_char(Build& b) {
  const int c = std::getc(b.games);
  if (c == '\n') ++b.line;
  return c;
}

// A comment or a variation ran to the end of the input: it swallowed whatever games followed.
void note_unclosed(Build& b, int c, const char* what, int begun) {
  if (c == EOF && !b.unclosed_line) {
    b.unclosed = what;
    b.unclosed_line = begun;
  }
}

// Reads the next word. In move text, comments in braces, variations in parentheses and
// comments from ';' to the end of the line are passed over. Returns false at the end of input.
bool next_word(Build& b, char* word, bool move_text) {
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
bool read_tag(Build& b, char* word, uint32_t& result_marks, int& famous) {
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
bool skip_to_tag(Build& b, char* word) {
  while (word[0] != '[') {
    if (is_end(word)) return false;
    if (!next_word(b, word, true)) return false;
  }
  return true;
}

void store(Build& b, const book_record& record) {
  ++b.stored;
  write_buffer[b.buffered++] = record;
  if (b.buffered < WRITE_BUFFER_RECORDS) return;
  if (std::fwrite(write_buffer, sizeof(book_record), size_t(b.buffered), b.moves) != size_t(b.buffered))
    fail_write(b, b.moves_path);
  b.buffered = 0;
}

void count_parsed(Build& b) {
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

enum class MovesEnd { TAG, INPUT, ERROR };

// Replays the moves of one game from the initial position, storing its records. Returns with
// the word that ended the moves in `word`; `played` tells whether any move word was read.
MovesEnd read_moves(Build& b, char* word, uint32_t result_marks, int famous, bool& played) {
  using namespace board;
  int in_game = 0;
  bool extension = true;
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

    const uint32_t parent_word0 = key_word0(ply_states[0].hash_key);
    if (!make_move(m, 0)) {
      remove_run_files(b);
      frame::fatal_printf("book_up - make_move");
    }
    ply_states[0] = ply_states[1];
    turn = board::other_colour(turn);
    if (in_game <= b.max_ply || (extension && is_tactical(m))) {
      const Key child = ply_states[0].hash_key;
      store(b, book_record{{book_key0(parent_word0, key_word0(child)), key_word1(child)}, flags, 0});
      if (b.failed) return MovesEnd::INPUT;
    } else {
      ++b.discarded;
      extension = false;
    }
    if (turn == WHITE) ++number;
  }
}

// Steps through the games: tags, then moves, until "end" or the end of the input.
bool parse_games(Build& b) {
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
  bool more = next_word(b, word, false) && skip_to_tag(b, word);
  while (more && !b.failed) {
    if (game_begun) {
      result_marks = 0;
      famous = 0;
      game_begun = false;
    }
    if (!read_tag(b, word, result_marks, famous)) break;
    bool played = false;
    const MovesEnd end = read_moves(b, word, result_marks, famous, played);
    if (played) {
      ++b.games_read;
      game_begun = true;
      restore_start(start);
    }
    if (end == MovesEnd::INPUT) break;
    if (end == MovesEnd::ERROR) more = skip_to_tag(b, word);
  }
  search::new_position(nullptr);
  // Typed games end with the line of "end": the rest of that line goes, and nothing after it.
  if (b.interactive && is_end(word)) {
    for (int c = b.word_end; c != '\n' && c != EOF;) c = std::getc(b.games);
  }
  if (b.buffered && !b.failed &&
      std::fwrite(write_buffer, sizeof(book_record), size_t(b.buffered), b.moves) != size_t(b.buffered))
    fail_write(b, b.moves_path);
  b.buffered = 0;
  if (!b.failed && std::fflush(b.moves) != 0) fail_write(b, b.moves_path);
  return !b.failed;
}

// ---------------------------------------------------------------- sorting into runs

bool sort_runs(Build& b) {
  std::printf("\nsorting %d moves (%dK/dot) ", b.parsed, RUN_RECORDS / 1000);
  std::fflush(stdout);
  auto* buffer = static_cast<book_record*>(std::malloc(sizeof(book_record) * RUN_RECORDS));
  if (!buffer) {
    std::printf("out of memory.  aborting. \n");
    return false;
  }
  bool ok = std::fseek(b.moves, 0, SEEK_SET) == 0;
  char path[PATH_SIZE];
  while (ok) {
    const size_t n = std::fread(buffer, sizeof(book_record), RUN_RECORDS, b.moves);
    if (std::ferror(b.moves)) {
      frame::err_printf_sys("book_up: cannot read %s", b.moves_path);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (b.runs == MAX_RUNS) {
      std::printf("ERROR.  more than %d sort files\n", MAX_RUNS);
      ok = false;
      break;
    }
    std::sort(buffer, buffer + n, record_less);
    run_path(b, ++b.runs, path);
    FILE* run = std::fopen(path, "wb+");
    if (!run) {
      std::printf("ERROR.  unable to open sort output file\n");
      ok = false;
      break;
    }
    const bool written = std::fwrite(buffer, sizeof(book_record), n, run) == n;
    if (std::fclose(run) != 0 || !written) {
      fail_write(b, path);
      ok = false;
      break;
    }
    std::printf(b.runs % 10 == 0 ? "(%d)" : ".", b.runs);
    std::fflush(stdout);
    if (n < size_t(RUN_RECORDS)) break;
  }
  std::free(buffer);
  std::fclose(b.moves);
  b.moves = nullptr;
  std::remove(b.moves_path);
  return ok;
}

// ---------------------------------------------------------------- merging into the book

// The runs being merged, kept as a heap on their next record (lower run first on equal keys).
struct Merge {
  Run* runs;
  int count;
  int* heap;
  int heap_size;
  bool failed;
};

bool run_before(const Merge& m, int a, int b) {
  const book_record& x = m.runs[a].buffer[m.runs[a].next];
  const book_record& y = m.runs[b].buffer[m.runs[b].next];
  if (same_key(x, y)) return m.runs[a].number < m.runs[b].number;
  return record_less(x, y);
}

void sift_down(Merge& m, int i) {
  for (;;) {
    int best = i;
    const int l = 2 * i + 1, r = 2 * i + 2;
    if (l < m.heap_size && run_before(m, m.heap[l], m.heap[best])) best = l;
    if (r < m.heap_size && run_before(m, m.heap[r], m.heap[best])) best = r;
    if (best == i) return;
    std::swap(m.heap[i], m.heap[best]);
    i = best;
  }
}

// Refills a run's buffer; false when the run is used up or cannot be read.
bool refill(Merge& m, Run& run) {
  run.next = 0;
  run.filled = int(std::fread(run.buffer, sizeof(book_record), MERGE_BUFFER_RECORDS, run.file));
  if (std::ferror(run.file)) {
    std::printf("unable to read sort.%d file.\n", run.number);
    m.failed = true;
    return false;
  }
  return run.filled > 0;
}

// The smallest next record over all runs; false when every run is used up.
bool merge_next(Merge& m, book_record& out) {
  if (m.heap_size == 0) return false;
  Run& run = m.runs[m.heap[0]];
  out = run.buffer[run.next++];
  if (run.next == run.filled && !refill(m, run)) m.heap[0] = m.heap[--m.heap_size];
  sift_down(m, 0);
  return true;
}

// Writes 32-bit words at a place in the new book and comes back to its end.
bool write_at(FILE* out, long offset, const void* data, size_t bytes, long end) {
  return std::fseek(out, offset, SEEK_SET) == 0 && std::fwrite(data, 1, bytes, out) == bytes &&
         std::fseek(out, end, SEEK_SET) == 0;
}

// Merges the records of all runs into `out`, with play counts, ORed marks and clusters.
bool write_clusters(Build& b, Merge& m, FILE* out) {
  book_record current;
  if (!merge_next(m, current)) return !m.failed;
  current.count = 1;
  const int32_t placeholder = 0;
  long end = INDEX_BYTES;
  long cluster_start = end;
  int members = 0;
  int merged = 1;
  new_index[index_value(current.key[0])] = int32_t(cluster_start);
  if (std::fseek(out, end, SEEK_SET) != 0 || std::fwrite(&placeholder, 4, 1, out) != 1) return false;
  end += 4;
  for (;;) {
    book_record next;
    const bool more = merge_next(m, next);
    if (m.failed) return false;
    if (more) {
      if (++merged % 10000 == 0) {
        std::printf(".");
        if (merged % 600000 == 0) std::printf("(%d)\n", merged);
        std::fflush(stdout);
      }
      if (same_key(next, current)) {
        ++current.count;
        current.flags |= next.flags;
        continue;
      }
    }
    if (std::fwrite(&current, sizeof current, 1, out) != 1) return false;
    end += long(sizeof current);
    ++b.unique;
    if (++members > b.longest_cluster) b.longest_cluster = members;
    if (current.count < book_min_played) ++b.small;
    if (!more || index_value(next.key[0]) != index_value(current.key[0])) {
      const int32_t n = members;
      if (!write_at(out, cluster_start, &n, 4, end)) return false;
      if (!more) return true;
      if (end > INT32_MAX - 4) {
        std::printf("book_up: the book would be too large.\n");
        return false;
      }
      cluster_start = end;
      new_index[index_value(next.key[0])] = int32_t(cluster_start);
      if (std::fwrite(&placeholder, 4, 1, out) != 1) return false;
      end += 4;
      members = 0;
    }
    current = next;
    current.count = 1;
  }
}

// The new book file next to book.bin, readable like any file the user makes.
FILE* create_new_book(Build& b) {
  std::snprintf(b.book_path, sizeof b.book_path, "book.bin.XXXXXX");
  const int fd = mkstemp(b.book_path);
  if (fd < 0) {
    frame::err_printf_sys("book_up: could not open (wb+) %s", b.book_path);
    b.book_path[0] = '\0';
    return nullptr;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* out = fdopen(fd, "wb");
  if (!out) close(fd);
  return out;
}

bool merge_runs(Build& b) {
  std::printf("<done>\n");
  std::printf("merging sorted files (%d) (10K/dot)\n", b.runs);
  std::fill(new_index, new_index + INDEX_ENTRIES, -1);
  Merge m{};
  m.runs = static_cast<Run*>(std::calloc(size_t(b.runs) + 1, sizeof(Run)));
  m.heap = static_cast<int*>(std::calloc(size_t(b.runs) + 1, sizeof(int)));
  bool ok = m.runs && m.heap;
  if (!ok) std::printf("out of memory.  aborting. \n");
  char path[PATH_SIZE];
  for (int r = 1; ok && r <= b.runs; ++r) {
    Run& run = m.runs[m.count];
    run.number = r;
    run_path(b, r, path);
    run.file = std::fopen(path, "rb");
    if (!run.file) {
      std::printf("unable to open sort.%d file, may be too many files open.\n", r);
      ok = false;
      break;
    }
    ++m.count;
    run.buffer = static_cast<book_record*>(std::malloc(sizeof(book_record) * MERGE_BUFFER_RECORDS));
    if (!run.buffer) {
      std::printf("out of memory.  aborting. \n");
      ok = false;
      break;
    }
    if (refill(m, run)) m.heap[m.heap_size++] = m.count - 1;
    ok = !m.failed;
  }
  if (ok)
    for (int i = m.heap_size / 2 - 1; i >= 0; --i) sift_down(m, i);

  FILE* out = ok ? create_new_book(b) : nullptr;
  if (out) {
    ok = write_clusters(b, m, out);
    ok = ok && std::fseek(out, 0, SEEK_SET) == 0 &&
         std::fwrite(new_index, sizeof new_index, 1, out) == 1 && std::fflush(out) == 0 &&
         fsync(fileno(out)) == 0;
    if (!ok && !m.failed) fail_write(b, b.book_path);
    if (std::fclose(out) != 0 && ok) {
      fail_write(b, b.book_path);
      ok = false;
    }
  } else {
    ok = false;
  }
  for (int i = 0; m.runs && i < m.count; ++i) {
    std::fclose(m.runs[i].file);
    std::free(m.runs[i].buffer);
  }
  std::free(m.runs);
  std::free(m.heap);
  return ok;
}

void print_statistics(const Build& b, double seconds) {
  std::printf("\n\nparsed %d moves.\n", b.parsed);
  std::printf("found %d errors during parsing.\n", b.errors);
  std::printf("discarded %d moves (maxply=%d).\n", b.discarded, b.max_ply);
  std::printf("book contains %d unique positions.\n", b.unique);
  std::printf("deepest book line was %d plies.\n", b.deepest);
  std::printf("longest cluster of moves was %d.\n", b.longest_cluster);
  std::printf("%d positions were played less than %d times.\n", b.small, book_min_played);
  std::printf("time used:  %10.3f s\n", seconds);
}

// A book without a move would replace the old one with nothing: the build ends here and
// says why. A failed read of the games ends it too.
bool found_moves(const Build& b) {
  if (b.read_error) {
    errno = b.read_error;
    frame::err_printf_sys("book_up: cannot read the games");
    return false;
  }
  if (b.parsed == 0) {
    frame::err_printf("book_up: no game was read (the input holds no legal move).");
    return false;
  }
  if (b.stored == 0) {
    frame::err_printf("book_up: no move was stored (%d moves read, max ply %d).", b.parsed, b.max_ply);
    return false;
  }
  return true;
}

// Games that mostly failed, or a comment or variation that swallowed the rest of the input, make
// a book that should not replace a good one: it is kept out unless the command said "force".
bool sound_games(const Build& b) {
  // Mostly broken: at least three games in four failed (a game fails once at most).
  constexpr int BROKEN_OF = 4, BROKEN = 3;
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
  if (b.force) {
    std::printf("force: the new book is used all the same.\n");
    return true;
  }
  std::printf("the new book is not used: add \"force\" to the command to use it all the same.\n");
  return false;
}

// Puts the new book in the place of book.bin and makes it the open book.
bool install_book(Build& b) {
  if (std::rename(b.book_path, "book.bin") != 0) {
    frame::err_printf_sys("book_up: cannot rename %s to book.bin", b.book_path);
    return false;
  }
  b.book_path[0] = '\0';
  return open_book("book.bin", &book_file) == 1;
}

}  // namespace

int create_book(FILE* games, bool interactive, int max_ply, bool force) {
  const auto start = std::chrono::steady_clock::now();
  Build b{};
  b.games = games;
  b.interactive = interactive;
  b.max_ply = max_ply;
  b.force = force;
  b.line = 1;
  bool ok = make_run_dir(b) && parse_games(b) && found_moves(b);
  if (ok) ok = sort_runs(b) && merge_runs(b);
  remove_run_files(b);
  if (ok) {
    const std::chrono::duration<double> used = std::chrono::steady_clock::now() - start;
    print_statistics(b, used.count());
    ok = sound_games(b) && install_book(b);
  }
  if (b.book_path[0]) std::remove(b.book_path);
  if (!ok) std::printf("book.bin was not changed.\n");
  std::fflush(stdout);
  return ok ? 1 : 0;
}

}  // namespace book
