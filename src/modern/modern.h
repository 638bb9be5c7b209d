// The Modern search: principal variation search with aspiration windows, its own bucketed
// transposition table, reductions and pruning, history-based move ordering and its own time
// manager, over the board, move generator, make/undo and exchange evaluation of board/.
// Everything a search keeps lives in the records below, passed by reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "modern/evaluate.h"

namespace modern {

using board::Key;
using board::move_entry;

// ---------------------------------------------------------------- scores

constexpr int MATE_SCORE = 30000;      // being mated at the root; mated n plies below scores n - MATE_SCORE
constexpr int MATE_BOUND = 29800;      // scores beyond are mates
constexpr int INFINITE_SCORE = 32000;  // beyond every score a search returns
constexpr int DRAW_SCORE = 0;

constexpr int MAX_PLY = 100;     // the deepest node below the root
constexpr int MAX_MOVES = 256;   // room for one position's moves (218 is the most known)

inline bool is_mate(int score) { return score > MATE_BOUND || score < -MATE_BOUND; }

// ---------------------------------------------------------------- transposition table

constexpr uint8_t BOUND_NONE = 0;
constexpr uint8_t BOUND_UPPER = 1;  // the score is at most this
constexpr uint8_t BOUND_LOWER = 2;  // the score is at least this
constexpr uint8_t BOUND_EXACT = 3;

// A stored position: sixteen bytes, four to a cache line.
struct TableEntry {
  uint32_t check;      // the key's high word, to tell positions sharing a bucket apart
  uint16_t move;       // from-square in bits 0..7, to-square in bits 8..15 (0: none)
  uint8_t promotion;   // promotion piece of the move, 0 for none
  uint8_t depth;       // draft of the search that stored it (qsearch stores 0)
  int16_t score;       // score, mates counted from this node
  int16_t eval;        // static evaluation of the position (meaningless when in check)
  uint8_t bound;       // BOUND_* in bits 0..1, the search's generation in bits 2..7
  uint8_t unused[3];   // pads the record to sixteen bytes
};
static_assert(sizeof(TableEntry) == 16, "a table entry is sixteen bytes");

constexpr int BUCKET_ENTRIES = 4;
// Entries 0..2 keep the deepest results (stale ones give way); entry 3 takes whatever else comes.
struct alignas(64) TableBucket {
  TableEntry entry[BUCKET_ENTRIES];
};
static_assert(sizeof(TableBucket) == 64, "a bucket is one cache line");

struct Table {
  TableBucket* buckets;  // memory lent by the owner of the table's room; nullptr: no table
  uint64_t count;        // buckets, any number (the key picks one by a multiply)
  uint8_t generation;    // advanced by each search, in steps of 4 (the bound keeps bits 0..1)
};

// What a probe found.
struct Probe {
  bool hit;         // the position was found; the fields below are meaningless without
  move_entry move;  // move and promotion only; move 0 when none
  int score;        // relative to the probing node
  int eval;         // the static evaluation stored with it, NO_EVAL for a position in check
  int depth;        // the draft it was searched to
  uint8_t bound;    // BOUND_* of the score
};

// Lends the table `bytes` of memory at `room` (aligned to 64), emptied; nullptr or too few bytes: no table.
void table_attach(Table& t, void* room, size_t bytes);
void table_clear(Table& t);
// A new search begins: entries of earlier ones age.
void table_new_search(Table& t);
// Looks the position of `key` up for a node at `ply` (mates come back counted from the root).
bool table_probe(const Table& t, Key key, int ply, Probe& out);
// Stores a node's result; `move` may be nullptr or move 0 (the entry keeps the move it had).
void table_store(Table& t, Key key, int ply, const move_entry* move, int score, int eval, int depth, uint8_t bound);
// Per mille of a sample of entries that hold a position of the current search.
int table_fullness(const Table& t);

// ---------------------------------------------------------------- limits and results

// What the search may spend. Times are in milliseconds from `start_ms` (a steady clock).
struct Limits {
  int max_depth;       // deepest iteration
  int64_t nodes;       // node limit, 0: none
  bool timed;          // the clock stops the search (false: depth, nodes or a stop)
  int64_t start_ms;    // when the clock started
  int64_t soft_ms;     // no new iteration after this, sooner when the best move is stable
  int64_t hard_ms;     // the search stops here, whatever it is doing
  bool settle;         // a game's move: the search ends once the move is settled (see Search::settled)
};

// The front end's look-in, called every few thousand nodes: reads input, may ask the search to
// stop (returns true) or move the limits (a ponder hit turns pondering into a timed search).
using PollFn = bool (*)(Limits& limits);
// A completed iteration or a new best move at the root, for the thinking lines.
constexpr int REPORT_NEW_BEST = 0;
constexpr int REPORT_ITERATION = 1;
constexpr int REPORT_FAIL_HIGH = 2;
constexpr int REPORT_FAIL_LOW = 3;
constexpr int REPORT_FINAL = 4;
struct Search;
using ReportFn = void (*)(const Search& s, int depth, int kind, int score);
// The root begins its `number`th legal move at `depth`.
using RootMoveFn = void (*)(int depth, const move_entry& move, int number);
// Asked before each iteration: false ends the search there, as if the last depth had been reached.
using DepthFn = bool (*)(int depth);

// How the search talks to the front end; any may be nullptr.
struct Hooks {
  PollFn poll;           // nullptr: nothing to read
  ReportFn report;       // nullptr: silent
  RootMoveFn root_move;  // nullptr: silent
  DepthFn next_depth;    // nullptr: every depth up to the limit
};

// ---------------------------------------------------------------- search state

// Move ordering memory, kept from search to search of a game.
constexpr int HISTORY_MAX = 16384;
// What a quiet move scored after another move: [type][to] of the earlier move, [type][to] of this one.
using ContinuationTable = int16_t[7][64][7][64];
struct Ordering {
  int16_t history[2][64][64];       // [side][from][to] of quiet moves, by the gravity formula
  ContinuationTable continuation;   // quiet moves after the move one ply and two plies before them
  uint32_t counter[2][64][64];      // [side][from][to] of the opponent's last move: the quiet reply that refuted it
  uint32_t killers[MAX_PLY + 2][2]; // two quiet moves per ply that caused cut-offs
};

// One ply of the line being searched.
struct PlyFrame {
  move_entry moves[MAX_MOVES];  // the node's moves, scored for ordering
  move_entry quiets_tried[64];  // quiet moves searched before the cut-off, for the history malus
  move_entry pv[MAX_PLY + 1];   // principal variation from this ply, ended by a zero move
  int pv_length;                // moves in pv
  move_entry current;           // the move being searched from this ply (move 0: a null move)
  int moved_type;               // the type of the man that makes `current`
  move_entry excluded;          // a move left out of this node's search (the singular test), move 0: none
  int static_eval;              // static evaluation here, or NO_EVAL in check
  int plies_from_null;          // plies since the last null move of the line (a repetition cannot span one)
};

constexpr int NO_EVAL = -INFINITE_SCORE;

struct Counters {
  int64_t nodes;        // full-width nodes
  int64_t qnodes;       // quiescence nodes
  int64_t evals;        // static evaluations
  int seldepth;         // deepest ply reached
  int64_t next_poll;    // node count at which the hooks are next asked
};

// ---------------------------------------------------------------- root moves and lines

constexpr int MAX_LINES = 16;  // the most lines a multi-line search gives

// One line of a multi-line search: its score and its moves from the root.
struct RootLine {
  int score;                    // from the side to move
  int length;                   // moves in `pv`
  move_entry pv[MAX_PLY + 1];
};

// Which root moves the search plays and how many lines it gives, set by the front end before
// iterate; the rest is kept by the search. With one line and no list the search is the ordinary one.
struct RootChoice {
  int lines;                           // lines asked for, 1..MAX_LINES (0 counts as 1)
  int allowed;                         // moves in `allowed_moves`, the only ones searched; 0: every legal move
  move_entry allowed_moves[MAX_MOVES]; // by squares and promotion piece
  int skipped;                         // root moves left out now: the first moves of the lines already found
  move_entry skipped_moves[MAX_LINES];
  int found;                           // lines of the last completed iteration, best first
  RootLine line[MAX_LINES];
  RootLine pending[MAX_LINES];         // the lines of the iteration under way
  int shown_line;                      // the line a report shows, 1-based; 0: the only one
  bool quiet;                          // one line's search of several is under way: its reports are not shown
};

// The full state of one search thread.
struct Search {
  Table* table;                // the transposition table (its memory lent by the caller)
  Hooks hooks;                 // the front end's look-ins
  Limits limits;               // what the running search may spend (a ponder hit moves them)
  Counters counters;           // nodes and the selective depth of the running search
  Ordering ordering;           // history, counter moves and killers
  EvalCache eval_cache;        // the evaluation's own memory (pawn structures)
  PlyFrame frames[MAX_PLY + 2];  // the line being searched, ply by ply
  int root_depth;              // the iteration under way
  int depths_completed;        // iterations finished
  bool stopped;                // the search was stopped: results of the unfinished iteration are void
  move_entry best;             // best root move of the last completed iteration (or better, see iterate)
  move_entry ponder;           // the reply expected to it, move 0 when unknown
  int best_score;              // the score of the best move for the side to move
  move_entry root_pv[MAX_PLY + 1];  // the line reported, ended by a zero move
  int root_pv_length;          // moves in root_pv
  int root_legal_moves;        // legal moves of the root position
  bool settled;                // the move is settled (one legal move, or a mate within half the depth searched)
  int null_min_ply;            // while verifying a null move: no null move for null_side above this ply
  int null_side;               // the side whose null moves the verification bars
  RootChoice root;             // the root's moves and lines
};

// Empties the ordering memory (a new game).
void clear_ordering(Search& s);
// Searches the position on the board (board::ply must be 0) within `limits`; returns the score of
// the side to move. The best line is in s.root_pv, s.best and s.ponder.
int iterate(Search& s, const Limits& limits);
// Milliseconds of a steady clock.
int64_t now_ms();
// Whether the clock has passed the hard limit.
bool past_hard_limit(const Limits& limits);

}  // namespace modern
