// Search: iterative deepening, alpha-beta and quiescence, the transposition table, time
// control, move ordering with killers and the principal variation,
// thinking output and the per-search statistics.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"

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

extern tt_entry* ttable;   // 2^n entries, allocated once at start-up
extern uint32_t sizemask;  // entries - 1; 0 while no table exists

int init_transref_table(int exponent);
// Replaces the transposition and pawn tables by the largest (powers of two, the main table from
// 2^10 to 2^23 entries) that fit `megabytes` together, both empty, and sets
// settings.hash_exponent. 1 on success; 0, with the old tables kept as they were, when the size
// is below 1 MB or the memory cannot be had.
int resize_tables(int megabytes);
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
struct TimeSettings {
  int32_t move_time;          // 1/10 s per move without a time control ("st", --time)
  int32_t move_time_ms;       // ms per move in place of move_time for one search (UCI movetime); 0: none
  int64_t poll_evals;         // eval_count beyond which the search next polls
  int64_t poll_nodes;         // search_stats.search_nodes beyond which the search next polls
  int32_t start_time;         // clock_cs() when the engine's clock started; start_clock() by the caller of iterate
  int32_t deadline;           // clock_cs() value at which the search stops, set with the millisecond one
  int32_t allocated;          // budget of the current search, 1/100 s
  int32_t increment;          // 1/100 s added to the clock with each move
  int32_t moves_per_control;  // moves in each control ("level"); 0: the whole game is one control
  int32_t moves_to_go;        // moves left before the next control as the front end counts them; 0: counted here
  int32_t moves_made;         // the engine's moves in the game so far; the shell fills it before each search
  int32_t base_time;          // s
  int32_t own_clock;          // 1/100 s
  int32_t opp_clock;          // 1/100 s
  int32_t clock_mode;         // 1 once a time control ("level") is set: the budget comes from own_clock
};

constexpr int SUDDEN_DEATH_MOVES = 32;  // moves still to play assumed when the whole game is one control
constexpr int32_t LOW_CLOCK = 5;        // 1/100 s: with no more on the clock the engine moves at once

extern TimeSettings time_settings;  // time control of the game and budget of the running search
uint32_t clock_cs();
double elapsed_seconds(uint32_t now, uint32_t then);
void time_defaults();
// The moves still to play in the current control: moves_to_go when given, else counted from
// moves_made and moves_per_control; SUDDEN_DEATH_MOVES for a game in one control.
int moves_left_in_control();
// The engine's clock starts now: start_time, kept to the millisecond for the deadline.
void start_clock();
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

extern int null_move_made;         // set before a null-move search; the next node clears it
extern int analysis_root_info[3];  // legal root move number, its move-stack index, root depth
extern int max_depth_reached;      // 1 when the last iterate went through all its depths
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
extern int64_t node_limit;         // the running search stops at its next poll past this many nodes; 0: none
// The running search ends with the first completed depth that proves the side to move mates in
// this many moves or fewer; 0: none. A mate search asks for it (UCI "go mate N").
extern int mate_limit;
constexpr int MAX_MATE_MOVES = MAX_SEARCH_PLY / 2;  // the longest mate a search of MAX_SEARCH_PLY plies proves

// Sets up FEN/EPD text (nullptr: the start position) as a new root to search: the board, with
// the transposition and pawn tables emptied (unless FLAG_KEEP_TABLES), the killers, the deeper
// pv rows, the lazy margin and the statistics cleared, and the clock back to its defaults
// unless a time control ("level") is set.
int new_position(char* text);
int search(int alpha, int beta, int depth, int first);
int quiesce(int alpha, int beta, int first);
void make_null_move(int ply);
void set_game_phase();
// What iterate records of each completed depth d, at index d - 1, for the test runs.
constexpr int STATS_DEPTHS = 40;  // the deepest iteration the record holds
struct DepthStats {
  int depths;                 // iterations completed
  int move[STATS_DEPTHS];     // move word of the best move at the end of the depth
  int seconds[STATS_DEPTHS];  // seconds since the start of the search, rounded
  int evals[STATS_DEPTHS];    // evaluations since the statistics were cleared, held to INT32_MAX
};
// Searches the position to max_depth or until stopped, as `mode` (a frame::STATE_* value);
// returns the score. depth_stats, when given, is filled as the depths complete. In play (no
// test run) the engine's own search ends early once search_settled, and pv row 0 holds a move
// of the position from the start.
int iterate(int max_depth, int mode, DepthStats* depth_stats);

}  // namespace search
