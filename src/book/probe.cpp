// The choice of a book move for the position on the board, from the own format's clusters or
// through the Polyglot probe, and the listings of the choice.
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"

static_assert(std::endian::native == std::endian::little, "book files hold little-endian words");

namespace book {

int polyglot_choice = CHOICE_WEIGHTED;   // CHOICE_BEST or CHOICE_WEIGHTED, for a Polyglot book
char book_text[4096];                    // book summary of the last probe in analysis mode
int book_strategy = 5;                   // how a move is chosen among the book moves, 0-7
uint32_t book_accept_mask = 0xffffff1c;  // flags that qualify a move
uint32_t book_reject_mask = 0x3;         // flags that exclude a move
int book_min_played = 1;                 // play count below which a move is marked and left out
float book_min_fraction = 0.005f;        // share of the games the most played move must reach

namespace {

using board::move_entry;

struct Candidate {
  move_entry move;
  uint32_t flags;
  int64_t weight;  // the play count, then the selection weight
  int value;       // static value of the position after the move, for the side that made it
};

// A legal move of the root and what the book says about it.
struct Probe {
  int stack_index;
  uint32_t child_word0;  // word 0 of the position after the move
  uint32_t key[2];       // its book key under the parent key being read
  bool found;
  book_record record;
};

constexpr int CHUNK_RECORDS = 512;

Candidate candidates[board::MAX_MOVES_PER_POSITION];  // the book moves of the probed position
Candidate eligible[board::MAX_MOVES_PER_POSITION];    // the set the choice is made from
Probe probes[board::MAX_MOVES_PER_POSITION];          // the legal root moves being looked up
book_record chunk[CHUNK_RECORDS];                     // a stretch of the cluster being read
polyglot::Found polyglot_found[board::MAX_MOVES_PER_POSITION];  // the moves of a Polyglot book

bool read_at(long offset, void* buffer, size_t bytes) {
  if (std::fseek(book_file, offset, SEEK_SET) != 0) return false;
  return std::fread(buffer, 1, bytes, book_file) == bytes;
}

// Coordinate text as the listings show it: from, to, promotion letter or a blank, a blank.
void format_move(const move_entry& move, char* out) {
  char from[3], to[3];
  std::snprintf(out, 8, "%s%s%c ", board::square_to_text(board::move_from(move.move), from),
                board::square_to_text(board::move_to(move.move), to), board::piece_char(move.promotion));
}

// The mark of the accepted flags; the padded form lines up the listing.
void format_mark(uint32_t flags, bool padded, char* out) {
  const uint32_t kept = flags & book_accept_mask & ~RESULT_BITS;
  out[0] = '\0';
  if (!kept) {
    if (padded) std::strcpy(out, "  ");
    return;
  }
  const char* annotation = nullptr;
  if (kept & MARK_BLUNDER) annotation = "??";
  else if (kept & MARK_DUBIOUS) annotation = padded ? "? " : "?";
  else if (kept & MARK_EQUAL) annotation = padded ? "= " : "=";
  else if (kept & MARK_GOOD) annotation = padded ? "! " : "!";
  else if (kept & MARK_EXCELLENT) annotation = "!!";
  if (annotation) {
    std::strcpy(out, annotation);
    return;
  }
  std::strcpy(out, padded ? "  /" : "/");
  size_t len = std::strlen(out);
  for (int bit = 0; bit < 16; ++bit)
    if (kept & (0x100u << bit)) out[len++] = "0123456789ABCDEF"[bit];
  out[len] = '\0';
}

int percent(int64_t part, int64_t whole) { return whole > 0 ? int(part * 100 / whole) : 0; }

// Static value after the move just made at ply 0, seen from the side that made it.
int value_after_move() {
  board::ply = 1;
  board::turn = board::other_colour(board::turn);
  const int value = -eval::evaluate(-32000, 32000);
  board::turn = board::other_colour(board::turn);
  board::ply = 0;
  return value;
}

// Reads the cluster of the parent key word `root_word0` and marks the probes whose record it
// holds; false when the book is damaged there (reported).
bool scan_cluster(uint32_t root_word0, int probe_count, long file_size) {
  uint32_t entry;
  if (!read_at(4L * index_value(root_word0), &entry, 4)) {
    report_damage("index unreadable");
    return false;
  }
  if (int32_t(entry) <= 0) return true;
  const long offset = long(entry);
  if (offset < INDEX_BYTES || offset > file_size - 4) {
    report_damage("cluster offset outside the file");
    return false;
  }
  int32_t records;
  if (!read_at(offset, &records, 4)) {
    report_damage("cluster unreadable");
    return false;
  }
  if (records < 0 || records > (file_size - offset - 4) / long(sizeof(book_record))) {
    report_damage("cluster longer than the file");
    return false;
  }
  for (int k = 0; k < probe_count; ++k) probes[k].key[0] = book_key0(root_word0, probes[k].child_word0);
  if (std::fseek(book_file, offset + 4, SEEK_SET) != 0) return false;
  for (int32_t left = records; left > 0;) {
    const int want = left < CHUNK_RECORDS ? int(left) : CHUNK_RECORDS;
    if (std::fread(chunk, sizeof(book_record), size_t(want), book_file) != size_t(want)) {
      report_damage("cluster unreadable");
      return false;
    }
    left -= want;
    for (int r = 0; r < want; ++r)
      for (int k = 0; k < probe_count; ++k)
        if (!probes[k].found && probes[k].key[0] == chunk[r].key[0] && probes[k].key[1] == chunk[r].key[1]) {
          probes[k].found = true;
          probes[k].record = chunk[r];
        }
  }
  return true;
}

// The root's key as the book may hold it when the root's en passant square is not the one of
// the game the book was built from: a position set up with "-" after a double step (one key per
// file a pawn may just have stepped on), or with the square where the book was built without it.
int other_root_keys(board::Key* out) {
  using namespace board;
  const Key key = ply_states[0].hash_key;
  if (const int ep = ply_states[0].ep_sq) {
    out[0] = key ^ ep_key(ep);
    return 1;
  }
  const unsigned files = polyglot::possible_ep_files(false);
  const int passed_rank = turn == WHITE ? 5 : 2;  // the square the opponent's pawn passed
  int n = 0;
  for (int file = 0; file < 8; ++file)
    if (files & (1u << file)) out[n++] = key ^ ep_key(passed_rank * 16 + file);
  return n;
}

// Looks up the legal moves of the stack segment [0, end) in the book and fills the candidate
// list with those not rejected; returns their number and the sum of their play counts.
int find_candidates(int end, int64_t& total) {
  using namespace board;
  total = 0;
  struct stat st;
  if (fstat(fileno(book_file), &st) != 0) return 0;
  const long file_size = long(st.st_size);
  if (file_size < INDEX_BYTES) {
    report_damage("shorter than its index");
    return 0;
  }

  search::set_game_phase();
  int probe_count = 0;
  int values[MAX_MOVES_PER_POSITION];
  for (int i = 0; i < end; ++i) {
    if (make_move(move_stack[i], 0)) {
      Probe& p = probes[probe_count];
      p.stack_index = i;
      p.child_word0 = key_word0(ply_states[1].hash_key);
      p.key[1] = key_word1(ply_states[1].hash_key);
      p.found = false;
      values[probe_count] = value_after_move();
      ++probe_count;
    }
    Undo_move(move_stack[i], 0);
  }

  if (!scan_cluster(key_word0(ply_states[0].hash_key), probe_count, file_size)) return 0;
  bool any = false;
  for (int k = 0; k < probe_count; ++k) any = any || probes[k].found;
  Key others[8];
  const int other_count = any ? 0 : other_root_keys(others);
  for (int v = 0; v < other_count && !any; ++v) {
    if (!scan_cluster(key_word0(others[v]), probe_count, file_size)) return 0;
    for (int k = 0; k < probe_count; ++k) any = any || probes[k].found;
  }

  int n = 0;
  for (int k = 0; k < probe_count; ++k) {
    if (!probes[k].found || (probes[k].record.flags & book_reject_mask)) continue;
    Candidate& c = candidates[n++];
    c.move = move_stack[probes[k].stack_index];
    c.flags = probes[k].record.flags;
    c.weight = probes[k].record.count > 0 ? probes[k].record.count : 0;
    c.value = values[k];
    total += c.weight;
  }
  return n;
}

// Most played first, equal counts in move-generation order; strategy 2 orders by static value.
void sort_candidates(int n, bool by_value) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i) {
      const bool out_of_order = by_value ? candidates[i].value < candidates[i + 1].value
                                         : candidates[i].weight < candidates[i + 1].weight;
      if (out_of_order) {
        const Candidate c = candidates[i];
        candidates[i] = candidates[i + 1];
        candidates[i + 1] = c;
        swapped = true;
      }
    }
  }
}

void write_summary(int n, int64_t total) {
  char move[8];
  size_t len = size_t(std::snprintf(book_text, sizeof book_text, "\t%lld games, %d different moves.\n",
                                    static_cast<long long>(total), n));
  for (int i = 0; i < n && len < sizeof book_text; ++i) {
    format_move(candidates[i].move, move);
    len += size_t(std::snprintf(book_text + len, sizeof book_text - len, "\t%s %3d%%\n", move,
                                percent(candidates[i].weight, total)));
  }
}

void list_candidates(int n, int64_t total) {
  char move[8], mark[24];
  for (int i = 0; i < n; ++i) {
    const Candidate& c = candidates[i];
    format_move(c.move, move);
    format_mark(c.flags, true, mark);
    std::printf("%3d%% %d %s%s {played %lld times}", percent(c.weight, total), c.value, move, mark,
                static_cast<long long>(c.weight));
    if (c.weight < book_min_played) std::printf(" (<%d)", book_min_played);
    std::printf("\n");
  }
}

// Replaces the candidates by the first non-empty eligible set, weighted; returns its size.
int choose_eligible(int n) {
  for (int rule = 1; rule <= 5; ++rule) {
    int k = 0;
    for (int i = 0; i < n; ++i) {
      const Candidate& c = candidates[i];
      const bool played_enough = c.weight >= book_min_played;
      bool in = false;
      int64_t weight = c.weight;
      switch (rule) {
        case 1:
          in = (book_accept_mask & MARK_EXCELLENT) && (c.flags & MARK_EXCELLENT);
          weight = 100 * c.weight;
          break;
        case 2:
          in = (book_accept_mask & MARK_GOOD) && (c.flags & MARK_GOOD);
          weight = 100 * c.weight;
          break;
        case 3:
          in = (book_accept_mask & MARK_EQUAL) && (c.flags & MARK_EQUAL) && played_enough;
          break;
        case 4:
          in = (c.flags & book_accept_mask) && played_enough;
          break;
        default:
          in = true;
      }
      if (in) {
        eligible[k] = c;
        eligible[k].weight = weight;
        ++k;
      }
    }
    if (k) {
      std::memcpy(candidates, eligible, sizeof(Candidate) * size_t(k));
      return k;
    }
  }
  return 0;
}

// A move that keeps its place among the choices whatever its weight.
bool always_considered(const Candidate& c) { return (c.flags & (MARK_EXCELLENT | WHITE_WON)) != 0; }

// How many of the leading candidates the choice is made from; 0 when none is fit.
int choice_count(int n) {
  if (candidates[0].weight >= 10LL * book_min_played) {
    int m = 1;
    while (m < n && (candidates[m].weight >= book_min_played || always_considered(candidates[m]))) ++m;
    return m;
  }
  if (candidates[0].weight <= 0) return 0;
  int m = 1;
  while (m < n && (candidates[m].weight > 0 || always_considered(candidates[m]))) ++m;
  return m;
}

// Strategy 0 lets the search choose: the considered moves are shown and the probe answers 0.
void list_considered(int n, int count) {
  frame::err_printf("book strategy not supported");
  int v = n;
  if (count < 20 && n >= 2) {
    for (int i = 1; i < n; ++i)
      if (candidates[i].weight * 4 < candidates[0].weight) {
        v = i;
        break;
      }
  }
  char move[8];
  std::printf("              moves considered {");
  for (int i = 0; i < v; ++i) {
    format_move(candidates[i].move, move);
    std::printf("%s%s", i ? ", " : "", move);
  }
  std::printf("}\n");
}

// Writes the game's ply of its last book answer, when there is a game.
void note_book_ply(int* last_book_ply, int count) {
  if (last_book_ply) *last_book_ply = count;
}

// The probe proper, once the root moves are on the move stack at [0, end).
int probe_moves(int end, int count, int* last_book_ply) {
  // A UCI front end reads only the protocol's lines: the listings stay out of its way.
  const bool listings = !frame::flag(frame::FLAG_UCI);
  if (!book_file) {
    if (listings) std::printf("no book.bin file\n");
    return 0;
  }
  int64_t total = 0;
  int n = find_candidates(end, total);
  if (n == 0) return 0;
  sort_candidates(n, book_strategy == 2);

  if (frame::search_state == frame::STATE_ANALYSING) {
    note_book_ply(last_book_ply, count);
    write_summary(n, total);
    return 1;
  }

  if (listings) list_candidates(n, total);
  n = choose_eligible(n);
  char move[8], mark[24];
  if (listings) {
    std::printf("              book moves {");
    for (int i = 0; i < n; ++i) {
      format_move(candidates[i].move, move);
      std::printf("%s", move);
    }
    std::printf("}\n");
  }

  if (book_strategy == 0) {
    if (listings) list_considered(n, count);
    note_book_ply(last_book_ply, count);
    return 0;
  }
  if (double(candidates[0].weight) < double(total) * double(book_min_fraction) &&
      !always_considered(candidates[0]))
    return 0;
  int m = n == 1 ? 1 : choice_count(n);
  if (m == 0) return 0;

  const int64_t r = std::rand();
  switch (book_strategy) {
    case 1:
    case 2:
      m = 1;
      break;
    case 3:
      for (int i = 1; i < m; ++i)
        if (candidates[i].weight * 4 < candidates[0].weight) candidates[i].weight = 0;
      break;
    case 5:
      for (int i = 0; i < m; ++i)
        candidates[i].weight = int64_t(std::floor(std::sqrt(double(candidates[i].weight)))) + 1;
      break;
    case 6:
      for (int i = 0; i < m; ++i) candidates[i].weight = 100;
      break;
    default:
      break;
  }
  int64_t sum = 0;
  for (int i = 0; i < m; ++i) sum += candidates[i].weight;
  if (sum <= 0) return 0;
  int64_t left = (r < 0 ? -r : r) % sum;
  int chosen = 0;
  for (int i = 0; i < m; ++i) {
    left -= candidates[i].weight;
    if (left < 0) {
      chosen = i;
      break;
    }
  }

  const Candidate& c = candidates[chosen];
  std::memset(search::pv, 0, sizeof search::pv);
  search::pv_update(0, c.move);
  format_move(c.move, move);
  format_mark(c.flags, false, mark);
  if (listings) std::printf("               book   0.0s    %3d%%   %s%s\n", percent(c.weight, sum), move, mark);
  note_book_ply(last_book_ply, count);
  return 1;
}

}  // namespace

int book_probe(int game_plies, int* last_book_ply) {
  if (!frame::flag(frame::FLAG_BOOK)) return 0;
  book_text[0] = '\0';
  if (last_book_ply && *last_book_ply + OUT_OF_BOOK_PLIES < game_plies) return 0;
  const int end = board::gen_moves(board::turn, 0);
  int answer = 0;
  if (book_file && book_format == BookFormat::POLYGLOT) {
    const bool analysing = frame::search_state == frame::STATE_ANALYSING;
    answer = polyglot::probe(end, analysing, !frame::flag(frame::FLAG_UCI));
    if (answer) note_book_ply(last_book_ply, game_plies);
  } else {
    answer = probe_moves(end, game_plies, last_book_ply);
  }
  board::clear_moves(0, end);
  return answer;
}

int book_moves(BookMove* out, int max, int64_t* total) {
  *total = 0;
  if (!book_file) return 0;
  const int end = board::gen_moves(board::turn, 0);
  if (book_format == BookFormat::POLYGLOT) {
    int64_t sum = 0;
    const int n = polyglot::find_moves(end, polyglot_found, max, sum);
    board::clear_moves(0, end);
    for (int i = 0; i < n; ++i) out[i] = {polyglot_found[i].move, polyglot_found[i].weight};
    *total = sum;
    return n;
  }
  int64_t sum = 0;
  const int n = find_candidates(end, sum);
  sort_candidates(n, false);
  board::clear_moves(0, end);
  int kept = 0;
  for (; kept < n && kept < max; ++kept) out[kept] = {candidates[kept].move, candidates[kept].weight};
  *total = sum;
  return kept;
}

int move_share(int64_t played, int64_t total) {
  if (total <= 0) return 0;
  const int64_t whole = played * 100 / total, rest = played * 100 % total;
  if (book_format != BookFormat::POLYGLOT) return int(whole);
  // To the nearest, a half to the even neighbour.
  return int(whole + (2 * rest > total || (2 * rest == total && whole % 2 == 1) ? 1 : 0));
}

}  // namespace book
