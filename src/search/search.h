// Search: the one entry into a search, iterative deepening, alpha-beta and quiescence, the
// transposition table, the limits and the time policy, move ordering with killers and the
// principal variation, thinking output and the per-search statistics.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"
#include "frame/frame.h"

namespace search {

using board::Key;
using board::move_entry;

// ---------------------------------------------------------------- scores

constexpr int MATE_SCORE = 30000;       // being mated at the root; a mate n plies away scores MATE_SCORE - n
constexpr int MATE_THRESHOLD = 29800;   // scores beyond are mates, kept relative to the node in the table
constexpr int MATE_FOUND = 29750;       // a completed search beyond it reports the mate (iterate_reason)
constexpr int INFINITE_SCORE = 50000;

// ---------------------------------------------------------------- statistics

// The node counters are 64 bits wide: an analysis of some minutes passes 2^31.
struct SearchStats {
  int64_t search_nodes;      // full-width nodes
  int64_t quies_nodes;       // quiescence nodes
  unsigned moves_generated;  // moves generated at full-width nodes
  unsigned moves_looked_at;  // moves of those tried before a cut-off or the end of the list
};

extern SearchStats search_stats;  // counters of the running search
// Clears the search's counters and the evaluation's (eval::eval_stats).
void clear_search_stats();

// Thinking-line kinds.
constexpr int LINE_NEW_BEST = 0;
constexpr int LINE_ITERATION = 1;
constexpr int LINE_FAIL_HIGH = 2;
constexpr int LINE_FAIL_LOW = 3;
constexpr int LINE_FINAL = 4;
// One thinking line for one event of the search, when FLAG_POST is set: at the console the
// engine's own form (kind marker, score in pawns, evaluation count, moves in columns); with
// FLAG_XBOARD the protocol's "depth score time nodes pv" on one line. The one printer of the
// event lines: another protocol's form is another branch in it, built from the helpers below.
void print_thinking(FILE* stream, int depth, int kind, int score, double seconds);
constexpr int XBOARD_MATE = 100000;  // the protocol's mate score: XBOARD_MATE + moves to mate
// Moves to mate of a score beyond MATE_THRESHOLD: N when the side to move mates in N, -N when it
// is mated in N (0: mated now); 0 for any other score.
int mate_moves(int score);
// The nodes a thinking line reports: full-width and quiescence nodes.
int64_t thinking_nodes();
// The leading moves of pv row 0 that are legal one after the other from the root, at most
// `most`, as generated (a move from the table gets its kind and promotion piece); their number.
// Called at the root; the board is as it was afterwards.
int legal_pv(move_entry* line, int most);
// pv row 0 in coordinate notation (e2e4 e7e8q) as far as legal_pv walks it, moves separated by
// one blank, no line end.
void print_pv_coordinates(FILE* stream);
// The root of the search begins its `number`th legal move at `depth`.
void root_move_begins(int depth, const move_entry& move, int number, int stack_index);
void print_search_stats(double seconds);

// ---------------------------------------------------------------- transposition table

constexpr uint32_t EMPTY = 0;
constexpr uint32_t EXACT_VALUE = 0x10000;
constexpr uint32_t LOWER_BOUND = 0x20000;
constexpr uint32_t UPPER_BOUND = 0x40000;

struct tt_entry {
  uint32_t key[2];
  uint32_t move;
  int32_t score;
  uint32_t depth_bound;  // depth in bits 0..15, bound kind in bits 16..31
};
static_assert(sizeof(tt_entry) == 20, "a transposition-table entry is five 32-bit words");

extern tt_entry* ttable;   // 2^n entries, from allocate_tables
extern uint32_t sizemask;  // entries - 1; 0 while no table exists

// The sizes the main table may have: 2^MIN_HASH_EXPONENT to 2^MAX_HASH_EXPONENT entries.
constexpr int MIN_HASH_EXPONENT = 10;
constexpr int MAX_HASH_EXPONENT = 23;
// The largest pawn table "memory" and Hash give (1/16 of the memory, at least eval::MIN_PAWN_ENTRIES).
constexpr size_t MAX_PAWN_ENTRIES = 65536;
// Megabytes, rounded up, that a main table and a pawn table of these many entries take.
constexpr int table_megabytes(size_t tt_entries, size_t pawn_entries) {
  constexpr size_t MB = size_t(1) << 20;
  return int((tt_entries * sizeof(tt_entry) + pawn_entries * sizeof(eval::pawn_entry) + MB - 1) / MB);
}
// The UCI Hash option: by default the tables the engine starts with, at most the largest.
constexpr int HASH_DEFAULT_MB =
    table_megabytes(size_t(1) << frame::DEFAULT_HASH_EXPONENT, size_t(eval::START_PAWN_ENTRIES));
constexpr int HASH_MAX_MB = table_megabytes(size_t(1) << MAX_HASH_EXPONENT, MAX_PAWN_ENTRIES);

// The one way the hash tables get their storage: a main table of 2^exponent entries (0: none;
// out of range: the default size) and a pawn table of `pawn_entries` (a power of two), both
// empty, in place of the old ones. With `halve` (start-up), a size that cannot be had is halved
// until it can, down to the smallest, and an error reported when not even that can be; without
// it the sizes are had as asked or not at all. True once both are in place; false, with the old
// tables kept as they were, otherwise.
bool allocate_tables(int exponent, size_t pawn_entries, bool halve);
// Replaces the tables by the largest (powers of two, the main table from 2^MIN_HASH_EXPONENT to
// 2^MAX_HASH_EXPONENT entries) that fit `megabytes` together, for "memory" and Hash, and sets
// settings.hash_exponent. False, with the old tables kept, when the size is below 1 MB or the
// memory cannot be had.
bool resize_tables(int megabytes);
// Empties the main table, whether in use or not, and the pawn table (UCI's Clear Hash).
void clear_tables();
int clear_ttable();
int tt_probe(Key key, uint32_t* move, int* score, int* depth, uint32_t* bound);
void tt_store(Key key, uint32_t move, int score, int depth, uint32_t bound);

// ---------------------------------------------------------------- time control

// How often a search looks at the clock and the input: after this many evaluations or this
// many full-width nodes since the last look, whichever comes first. Either alone can be rare
// (a position of bare kings is hardly ever evaluated); together they keep a look within about
// a millisecond of search in the release build.
constexpr int64_t POLL_EVALS = 1024;
constexpr int64_t POLL_NODES = 1024;

// The time policy. A fixed time per move ("st", --time, the default) is a hard limit: the
// search stops a safety margin before it. Under a time control ("level", or a UCI clock) the
// search gets the clock divided by the moves still to go in the control (a whole game counts
// as SUDDEN_DEATH_MOVES), plus most of the increment, less the lag the clock has shown (what
// each move costs beyond the engine's thinking), never more than half the clock; it stops at
// that budget, and with only LOW_CLOCK left it moves at once. The clock never stops a search
// before a depth is complete and pv row 0 holds a move of the position (root_move_found), so
// there is always a move.
//
// The limits come from the front ends, which write the clock only through the setters (their
// names give the unit the front end speaks); the time policy alone reads the clock (the test
// runs and the log only print the time per move). The search reads the depth and the node
// limit; infinite and ponder say what the search's mode says, for a search that wants them; the
// XBoard thinking line reads ponder_move.
struct Limits {
  // The clock: a time control, or else a fixed time per move.
  int32_t clock_mode;         // 1 once a time control is set ("level", a UCI clock): the budget comes from own_clock
  int32_t own_clock;          // the engine's clock, 1/100 s
  int32_t opp_clock;          // the opponent's clock, 1/100 s
  int32_t increment;          // 1/100 s added to the clock with each move
  int32_t moves_per_control;  // moves in each control ("level"); 0: the whole game is one control
  int32_t moves_to_go;        // moves left before the next control as the front end counts them; 0: counted here
  int32_t base_time;          // the clock at the start of each control ("level"), s
  int32_t move_time;          // 1/10 s per move without a time control ("st", --time)
  int32_t move_time_ms;       // ms per move in place of move_time for one search (UCI movetime); 0: none
  int32_t moves_made;         // the engine's moves in the game so far (the shell's moves_since_setup)
  // What the search is asked for beyond the clock.
  int32_t depth;              // the deepest iteration
  int32_t mate;               // a mate in this many moves is looked for (UCI go mate); 0: none
  int64_t nodes;              // stop at the first poll past this many nodes, once a depth is complete; 0: no limit
  int64_t started_ms;         // clock_ms() when the engine's clock started (its turn began); 0: as the search starts
  bool infinite;              // the search goes on until it is told to stop (analysis, UCI go infinite)
  bool ponder;                // the search runs on the opponent's time (UCI go ponder)
  move_entry ponder_move;     // the opponent's move an XBoard ponder search assumes, at the head of its lines; 0: none

  // "level MOVES BASE INCREMENT": a time control of `moves` moves (0: the whole game) in
  // `base_seconds`, the clock set to it, `increment_seconds` added after each move.
  void set_level(int moves, int base_seconds, int increment_seconds);
  void set_own_clock_cs(int cs);  // xboard's "time"
  void set_opp_clock_cs(int cs);  // xboard's "otim"
  // A UCI clock: the engine's and the opponent's time, the increment, and the moves to go (0:
  // the rest of the game), in milliseconds as the front end gives them.
  void set_clock_ms(int64_t own_ms, int64_t opp_ms, int64_t increment_ms, int moves_to_go);
  // A fixed time per move ("st", --time) in place of any time control.
  void set_move_time_tenths(int tenths);
  // A hard limit for the next search alone (UCI movetime), at least a millisecond.
  void set_movetime_ms(int ms);
  // The engine's own fixed time per move again, with no time control (a bare UCI go).
  void drop_time_control();
  // What the clock gives now, 1/100 s: the engine's clock under a time control, else the time per move.
  int32_t clock_cs() const;
};

// The time policy's record of the running search: its budget, its deadline and its polls.
struct TimeSettings {
  int64_t poll_evals;         // eval_count beyond which the search next polls
  int64_t poll_nodes;         // search_stats.search_nodes beyond which the search next polls
  int32_t start_time;         // clock_cs() when the engine's clock started; start_clock() by run_search
  int32_t deadline;           // clock_cs() value at which the search stops, set with the millisecond one
  int32_t allocated;          // budget of the current search, 1/100 s
};

constexpr int SUDDEN_DEATH_MOVES = 32;  // moves still to play assumed when the whole game is one control
constexpr int32_t LOW_CLOCK = 5;        // 1/100 s: with no more on the clock the engine moves at once

// The game's clock, and while a search runs its limits. The front ends start from a copy, set
// what they were told and hand it to run_search, which puts it here: the clock ("level",
// "time", "st", a UCI clock) holds for the game, the rest (movetime, depth, nodes, ...) for
// that search alone.
extern Limits limits;
extern TimeSettings time_settings;  // budget of the running search
int64_t clock_ms();   // a monotonic clock, ms
uint32_t clock_cs();  // the same clock, 1/100 s
constexpr int64_t MS_PER_CS = 10;  // milliseconds in the clock's hundredth of a second
double elapsed_seconds(uint32_t now, uint32_t then);
// The clock and the limits back to a new game's: no time control, the time per move kept (10 s
// when none was set), and the clock's lag learnt afresh.
void time_defaults();
// The moves still to play in the current control: moves_to_go when given, else counted from
// moves_made and moves_per_control; SUDDEN_DEATH_MOVES for a game in one control.
int moves_left_in_control();
// The engine's clock starts at `started_ms` (a clock_ms() value; 0: now): start_time, kept to
// the millisecond for the deadline.
void start_clock(int64_t started_ms);
// allocated and deadline for a search whose clock started at start_time (iterate calls it).
void set_time_budget();
// 1 once the clock has reached the deadline (to the millisecond after start_clock).
int time_up();
// Recomputes the budget when the opponent plays the expected move while pondering: the time
// pondered is charged to the move, and the deadline counts from now, when the clock started.
void ponder_hit_budget();
// The engine's move has been sent: its time counts in the next look at the clock, and the log
// says how long it took since its clock started, against its deadline (ms).
void note_move_sent(const char* move_text);

// ---------------------------------------------------------------- ordering, killers, pv

constexpr int PV_ROWS = 70;
// The deepest ply a node may have: it keeps pv_update's ply + 1 row inside the table.
constexpr int MAX_SEARCH_PLY = PV_ROWS - 2;

extern move_entry pv[PV_ROWS][PV_ROWS];  // row p: the best line found from ply p, ended by a zero record
extern uint32_t killers[PV_ROWS][2];     // two moves per ply that recently caused cut-offs

void pv_clear(int ply);
void pv_update(int ply, const move_entry& record);
void pv_set_tt_move(int ply, uint32_t move);
void pv_clear_deeper();
void clear_killers();
void killer_update(int ply, uint32_t move);
void killers_from_pv();
// Scores the moves of [first, end) and makes the first selection, bringing the best of them to
// first; returns how many of the others got a score other than 0.
int order(int first, int end, uint32_t tt_move, uint32_t tt_bound, int child_depth);
// Brings the best-scored move of [i, end) to i (the first of equals; none moves among zeros).
void select_move(int i, int end);

// ---------------------------------------------------------------- input while searching

// Looks for input while a search runs and handles it as frame::search_state asks: a command
// runs, or waits and stops the search, and the expected move turns a ponder search into the
// engine's own (frame::STATE_THINKING). The shell installs it; until then a search reads no input.
using InputHook = void (*)();
extern InputHook input_hook;  // the shell's reader, or one that reads nothing

// A seam for the fuzz targets, which keep every search short: when set, iterate asks it before
// each depth and ends the search there, as if that were its last depth, when it says no. The
// engine never sets it.
using IterationHook = bool (*)(int depth);
extern IterationHook iteration_hook;  // nullptr: every search runs to its own depth

// ---------------------------------------------------------------- root moves and lines

constexpr int MAX_ROOT_LIST = 256;  // more than the legal moves of any position
constexpr int MAX_LINES = 16;       // the most lines a multi-line search gives

// Which root moves a search plays, and how many lines it gives. The shell sets the restriction
// (UCI "searchmoves" names the only moves; xboard's "exclude" and "include" take moves out and
// put them back) for the position then at the root; a search of another root, or one whose
// restriction leaves no legal move, searches every move. With more than one line the search
// gives each depth once per line, each time without the root moves of the lines before it, and
// shows them best first. With no restriction and one line the search is the ordinary one.
struct RootSelection {
  int lines;                        // lines asked for, 1..MAX_LINES ("MultiPV")
  Key root;                         // the position the restriction belongs to
  bool restricted;                  // a restriction is set for `root`
  bool only_listed;                 // the list holds the only moves searched; else the moves left out
  int listed;                       // moves in the list
  move_entry list[MAX_ROOT_LIST];   // by squares and promotion piece
  // Kept by the search while it runs:
  int searching_lines;              // `lines` as the running search began (a change waits for the next);
                                    // 1 when the root has fewer than two moves to choose from
  bool filtering;                   // the root skips the moves not searched now (no table cut or store there)
  int searchable;                   // legal root moves the restriction lets through, when it was counted
  int chosen;                       // lines already given at this depth
  move_entry chosen_moves[MAX_LINES];  // their first moves, left out of the next line's search
  int shown_line;                   // the line a thinking line shows, 1-based (UCI "multipv"); 0: the only one
  bool quiet;                       // the lines of the searches behind a multi-line depth are not shown
};
extern RootSelection root_selection;  // the restriction and the line count of the next searches

// Every root move is searched again (the line count stays).
void clear_root_restriction();
// A restriction for the position at the root, empty: `only_listed` searches no move until some
// are included, otherwise every move until some are excluded. Replaces any restriction.
void restrict_root(bool only_listed);
// Leaves the root's move out of the search (allowed false) or lets it in again (true); a
// restriction of another position is dropped first, as if none were set.
void set_root_move(const move_entry& move, bool allowed);
// Whether the root searches `move` now: the restriction, and the lines already given.
bool root_move_searched(const move_entry& move);
// For iterate, before its first depth: whether the restriction applies to this root
// (root_selection.filtering), and the moves it lets through counted when it does or when
// several lines are asked for.
void prepare_root_selection();
// The legal root moves the search may play, with the first of them (or `preferred` among
// them) in `pick` when given; no search may be running.
int count_searchable_root_moves(uint32_t preferred, move_entry* pick);
// One depth of a multi-line search: a search per line, each without the moves of the lines
// before, around `prev` (the last depth's best score) for the first. Shows the lines best
// first and leaves the best in pv row 0; its score. Stopped, pv row 0 is the last depth's again.
int search_lines(int depth, int prev);
constexpr int ASPIRATION = 40;  // half the window around the last depth's score that a depth is searched in

// ---------------------------------------------------------------- searching

// Where the root of an analysis is, for the status line ("."): published as each root move begins.
struct AnalysisRootInfo {
  int move_number;  // the legal root move being searched, counted from 1
  int stack_index;  // its place in the move stack
  int depth;        // the depth being searched
};

extern int null_move_made;                    // set before a null-move search; the next node clears it
extern AnalysisRootInfo analysis_root_info;   // the analysis root's progress; init_analysis clears it
// True when the last iterate ended on its own (all its depths, a settled move, the iteration
// seam), false when it was stopped: only then is iterate_reason its verdict.
extern bool iterate_completed;
extern int iterate_reason;         // after a completed iterate: MATE_SCORE mating, -MATE_SCORE mated, else 0
extern int user_nulloption;        // the user's null-move setting, fixed at the first search
extern int depths_completed;       // depths the running search has completed
// Set once pv row 0 holds a move of the position being searched: in play from the start (the
// table's move for the root, or the first legal one), else once the root has put one there; a
// table hit at the root returns without one, and the row may hold another position's line.
extern bool root_move_found;
// Set when the last completed depth of the engine's own search in play settles the move: a
// forced mate within the depth searched, or only one legal move; the search then stops.
extern bool search_settled;
constexpr int MAX_MATE_MOVES = MAX_SEARCH_PLY / 2;  // the longest mate a search of MAX_SEARCH_PLY plies proves

// Sets up FEN/EPD text (nullptr: the start position) as a new root to search: the board, with
// the transposition and pawn tables emptied (unless FLAG_KEEP_TABLES), the killers, the deeper
// pv rows, the lazy margin and the statistics cleared, and the clock back to its defaults
// unless a time control ("level") is set.
int new_position(char* text);
// The full-width search of the node at board::ply to `depth` plies, in the window (alpha, beta),
// fail-hard: the score, held to the window, from the side to move's view; the best line in pv
// row ply. `stack_top` is the first free slot of board::move_stack, where this node's moves go
// (its children's go after them). 0 once the search is stopped.
int search(int alpha, int beta, int depth, int stack_top);
// The quiescence search at the leaves: the static evaluation as a stand-pat score, then the
// moves gen_captures gives; the same window, score and move-stack conventions as search.
int quiesce(int alpha, int beta, int stack_top);
// ply_states[ply + 1] after a pass at `ply`: one more reversible ply, no en passant square, the
// side to move's key flipped (the caller flips board::turn).
void make_null_move(int ply);
// Sets the game phase from the root's material and, below the null-move material on both sides,
// takes null moves out of this search (the user's setting comes back at the next root).
void set_game_phase();
// What iterate records of each completed depth d, at index d - 1, for the test runs.
constexpr int STATS_DEPTHS = 40;  // the deepest iteration the record holds
struct DepthStats {
  int depths;                 // iterations completed
  int move[STATS_DEPTHS];     // move word of the best move at the end of the depth
  int seconds[STATS_DEPTHS];  // seconds since the start of the search, rounded
  int evals[STATS_DEPTHS];    // evaluations since the statistics were cleared, held to INT32_MAX
};
// Seconds since the running search's clock started.
double search_seconds();
// Records depth `d` just completed (pv row 0's move, the time, the evaluations) at index d - 1;
// false, with nothing written, when the record has no room for it.
bool record_depth(DepthStats& stats, int d);
// Searches the position to max_depth or until stopped, as `mode` (a frame::STATE_* value);
// returns the score. depth_stats, when given, is filled as the depths complete. In play (no
// test run) the engine's own search ends early once search_settled, and pv row 0 holds a move
// of the position from the start.
int iterate(int max_depth, int mode, DepthStats* depth_stats);

// ---------------------------------------------------------------- the search entry

// The one way into a search, for play, pondering, analysis, UCI go, the benchmark and the test
// runs: the position on the board is the root; its counters are cleared, the engine's clock
// starts, and the root is searched under `limits` as `mode` (a frame::STATE_* value) until a
// limit, the clock or the input stops it; `limits` become search::limits, all but the clock
// lasting this search alone. depth_stats, when given, is filled as the depths
// complete. Returns the score; pv row 0 holds the move.
int run_search(const Limits& limits, int mode, DepthStats* depth_stats);
// The Modern search in iterate's place when it is the style: the same inputs, and its results
// where iterate leaves them (pv row 0, the flags above, the statistics, the thinking lines).
int run_modern(int max_depth, int mode, DepthStats* depth_stats);
// Sets frame::settings.style; a change of the search that plays empties the tables, which the two
// searches share.
void set_style(int style);

// ---------------------------------------------------------------- strength levels

// A limited strength plays the Modern search, whatever the style, on a node budget that grows with
// the level and with a chance, larger the lower the level, of a lesser move from several lines.
constexpr int MIN_ELO = 1000;
constexpr int MAX_ELO = 2500;
constexpr int DEFAULT_ELO = 1500;
struct Strength {
  bool limited;  // the engine plays at `elo` (UCI_LimitStrength, "strength ELO"); false: its full strength
  int elo;       // the level, MIN_ELO..MAX_ELO
};
extern Strength strength;  // the level of the next searches ("strength", UCI_LimitStrength and UCI_Elo)
// Sets the level (held to MIN_ELO..MAX_ELO); a change of the search that plays empties the tables.
void set_strength(bool limited, int elo);
// The search that plays: the style, or Modern while the strength is limited.
int playing_style();
// The nodes a search at the level may spend.
int64_t strength_nodes(int elo);
// The lines a search at the level gives, to choose its move among: LESSER_LINES while the level
// may play a lesser one, else one.
constexpr int LESSER_LINES = 4;
int strength_lines(int elo);
// Of `count` lines' scores (best first, from the side to move), the index of the one the level
// plays: the best, or by chance a lesser one within reach of the level's noise.
int strength_pick(const int* scores, int count, int elo);
// What the Modern search adds to a UCI thinking line; zero while Classic searches.
struct StyleReport {
  int seldepth;  // the deepest ply reached, 0: none reported
  int hashfull;  // per mille of its table in use, -1: the main table's own count
};
extern StyleReport style_report;  // written by run_modern, read by the UCI line

}  // namespace search
