// Engine shell, the top floor that drives the engine: the input reader, the command table
// and its interpreter, the game record and loop, pondering and analysis, and the UCI front end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"

namespace shell {

// ---------------------------------------------------------------- commands

// A command's id is its row in command_table.
enum CommandId : int {
  CMD_UNKNOWN, CMD_OO, CMD_OOO, CMD_BD, CMD_LIST, CMD_UNDO, CMD_EDIT, CMD_SWITCH,
  CMD_WHITE, CMD_DEPTH, CMD_POST, CMD_SAVE, CMD_RANDOM, CMD_QUIT, CMD_MATERIAL, CMD_EASY,
  CMD_HASH, CMD_REVERSE, CMD_BOOK, CMD_REMOVE, CMD_FORCE, CMD_BOTH, CMD_BLACK, CMD_CLOCK,
  CMD_HINT, CMD_GET, CMD_NEW, CMD_GO, CMD_HELP, CMD_NOPOST, CMD_OTIM, CMD_TIME,
  CMD_LEVEL, CMD_PONDER, CMD_SETBOARD, CMD_HARD, CMD_XBOARD, CMD_BOGOMIPS, CMD_BENCH, CMD_ANALYZE,
  CMD_EXIT, CMD_MOVE_NOW, CMD_STATUS, CMD_PING, CMD_BK, CMD_NAME, CMD_RATING, CMD_COMPUTER,
  CMD_ICS, CMD_PAUSE, CMD_RESUME, CMD_FRITZ, CMD_DRAW, CMD_RESULT, CMD_PROTOVER, CMD_ACCEPTED,
  CMD_REJECTED, CMD_RESET, CMD_ST, CMD_SD, CMD_MEMORY, CMD_CORES, CMD_EGTPATH, CMD_EXCLUDE, CMD_INCLUDE,
  CMD_OPTION, CMD_VARIANT, CMD_STYLE, CMD_STRENGTH,
  // The UCI protocol's commands ("quit" is shared).
  CMD_UCI, CMD_ISREADY, CMD_UCINEWGAME, CMD_POSITION, CMD_SETOPTION, CMD_UCI_GO, CMD_STOP, CMD_PONDERHIT,
  CMD_DEBUG, CMD_REGISTER, COMMAND_COUNT
};

// What a command does when it arrives: it runs, it waits until the search is over (the search
// stops and the command is kept in frame::saved_command), or it is refused as not legal now.
enum Rule : uint8_t { RUN, WAIT, REFUSE };
struct When {
  Rule in[4];  // by search state: frame::STATE_IDLE, _THINKING, _PONDERING, _ANALYSING
};
static_assert(frame::STATE_IDLE == 0 && frame::STATE_ANALYSING == 3, "When holds one rule per search state");

// Which protocol knows a command word, and how the word is recognised.
constexpr uint8_t CONSOLE_WORD = 1;   // console and xboard: the word, or a prefix of it that no later word shares
constexpr uint8_t CONSOLE_EXACT = 2;  // console and xboard: the whole word only, so that no prefix changes meaning
constexpr uint8_t UCI_WORD = 4;       // UCI mode: the whole word (UCI has no abbreviations)

struct Command {
  CommandId id;        // its row in command_table
  const char* name;    // the word, read in full or by a prefix
  When when;           // whether it runs, waits or is refused in each search state
  // Carries it out on `args`, the line's text after the word: 1 done, 0 to wait for the search's
  // end, -1 failed (reply written).
  int (*run)(int id, const char* args);
  uint8_t words = CONSOLE_WORD;  // *_WORD bits: the protocols that know it and how it is read
};
extern const Command command_table[COMMAND_COUNT];  // every command, in id order (handlers: shell/handlers.h)

// command_error: why the last recognition or command failed, and so which reply it gets.
constexpr int ERR_NONE = 0;
constexpr int ERR_UNKNOWN = 1;           // "unknown command"
constexpr int ERR_AMBIGUOUS = 2;         // "ambiguous command"
constexpr int ERR_NOT_LEGAL = 4;         // "command not legal now"
constexpr int ERR_NOT_IMPLEMENTED = 16;  // "command not implemented"
constexpr int ERR_EMPTY = 32;            // a blank line: no reply
constexpr int ERR_FAILED = 64;           // "executing command failed"
constexpr int ERR_TOO_LONG = 128;        // "line too long": the line did not fit the reader's buffer

// The blanks between the words of a line: space, tab and the line's end.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Copies the next blank-delimited word of `p` into `out` (cut to its size) and moves `p` past it;
// false when there is none. The command handlers read their arguments with it.
bool next_word(const char*& p, char* out, size_t size);
// Runs command `id` as its row says for the search state, on the line read last (static_inbuf,
// or uci_line in UCI mode): 1 done, 0 it must wait, -1 failed.
int do_command(int id);
// Writes the error reply chosen by command_error (`name` for the codes that name the command); -1.
int command_failed(const char* name);
int edit_mode();
void list_game();

// The root's moves (rootcommands.cpp): xboard's "exclude MOVE|all" and "include MOVE|all" for
// the analysed position (an analysis waits for them and starts again with the choice).
int exclude_command(int id, const char* args);
int include_command(int id, const char* args);
// The options of xboard's feature list and UCI's option list, by the names both protocols use.
constexpr const char* MULTIPV_OPTION = "MultiPV";  // the number of lines a search shows
constexpr const char* STYLE_OPTION = "Style";      // the search that plays: Classic or Modern
constexpr const char* BOOK_FILE_OPTION = "BookFile";  // the opening book, the engine's own or a Polyglot one
constexpr const char* LIMIT_STRENGTH_OPTION = "UCI_LimitStrength";  // play at the level UCI_Elo says
constexpr const char* ELO_OPTION = "UCI_Elo";                      // the level of a limited strength

// ---------------------------------------------------------------- the front end's text in replies

// Room for a line as a reply shows it: cut well inside a message, whatever it holds.
constexpr size_t SHOWN_LINE_SIZE = 256;
// The first `length` bytes of `text` as a reply shows them: each control byte (NUL, tab and DEL
// among them) written \xNN, so only printable text goes back to the front end; cut to `size`
// without breaking an escape. Returns `out`.
const char* escape_controls(const char* text, size_t length, char* out, size_t size);
// The line the reader left in `buffer` of `size` bytes, as a reply shows it: all of it, NUL bytes
// included, up to its line end ("\n" or "\r\n"), escaped as above. Returns `out`.
const char* shown_line(const char* buffer, size_t size, char* out, size_t out_size);

// ---------------------------------------------------------------- input reader

// Room for one input line: at most INPUT_LINE_SIZE - 1 characters, its newline included.
constexpr size_t INPUT_LINE_SIZE = 128;
extern char static_inbuf[INPUT_LINE_SIZE];  // the line being read, newline included
extern board::move_entry user_move;      // the move the reader recognised
extern int command_error;               // ERR_* value of the last recognition or command
extern int input_pending;               // bytes of waiting input seen by check_input, not yet read
extern bool prompt_open;                // the line just read was typed after the console's prompt

// Reads lines until a move (returned in `move`, 0) or a command that ends the wait: "go" or
// "exit" (their id), or one that must wait for the search's end (0, in frame::saved_command).
int fread_input(FILE* stream, board::move_entry& move);
// How read_input_line went: a line, a line too long for the buffer, the end of the input, an error.
enum class LineRead { LINE, TOO_LONG, END, ERROR };
// Reads one line, through its newline, into `buffer` of `size` bytes. A longer line is read to
// its end all the same and comes back as TOO_LONG with only its beginning in `buffer`, so that no
// part of it is ever taken for a line of its own. `bytes` counts every byte taken from the
// stream, NUL bytes included. The rest of `buffer` is cleared, so a reply can show the whole
// line past a NUL byte (shown_line).
LineRead read_input_line(FILE* stream, char* buffer, size_t size, size_t& bytes);
// Refuses an over-long line as a whole: the error reply names its first word; -1.
int refuse_long_line(const char* beginning);
// The engine waits for its next line (a SIGTERM meanwhile ends it): true with a line to act on;
// false after a read error (reported as `error_label`, retried by the caller) or an over-long
// line (refused). The end of the input ends the engine: nobody will talk to it again.
bool wait_for_line(FILE* stream, char* buffer, size_t size, const char* error_label);
int parse_coord_move(const char* line, board::move_entry& move);
// "Illegal move: e2e5" for a move read in coordinate form that is not legal now.
void report_illegal_move(const board::move_entry& move);
// The reply to a line in algebraic form (board::read_san_move's `outcome`) that names no one
// legal move: "Illegal move: Nf6", or "Error (ambiguous move): Nd2".
void report_bad_algebraic_move(int outcome, const char* line);
int match_legal_move(board::move_entry& move, int ply);
// The command id of the line's first word, CMD_UNKNOWN with command_error set when there is none.
int parse_command(const char* line);

// ---------------------------------------------------------------- game record and loop

// One move of the game record.
struct game_entry {
  board::move_entry move;       // the move as it was made
  board::ply_state root_state;  // the position's state before it: a take-back puts it back at ply 0
  uint8_t rev_after;            // plies_since_conversion after the move; only `list` shows it
};

// The game record: the moves played since the game began, and what the front end told of it.
struct Game {
  int capacity;               // entries allocated; the record grows when it is full
  int count;                  // moves played, the index of the next entry
  int last_book_ply;          // count when the book last answered (book::book_probe)
  game_entry* entries;        // the moves, oldest first
  char engine_name[64];       // the name sent to the front end (protover) and logged with the result
  char opponent_name[64];     // from "name", logged with the result
  int engine_rating;          // from "rating", logged with the result
  int opponent_rating;        // likewise
  int setup_count;            // count at the last "setboard" or "edit": moves before it are not taken back
};

extern Game* the_game;  // the one game record; "new" replaces it

// The game record as it was: its header and the moves played so far.
struct GameSnapshot {
  Game* game = nullptr;            // the record it was taken of, or none
  Game header{};                   // its header then
  std::vector<game_entry> entries; // its moves then
};
GameSnapshot save_game();
// Puts the record back as it was, unless another has replaced it meanwhile.
void restore_game(const GameSnapshot& g);
int init_the_game(Game** game);
int make_user_move(Game* game, board::move_entry& move);
void take_back_move(Game* game);
int extend_the_game(Game* game);
int count_repetitions();
// 1 when the record can take one more move (it grows when full).
int game_has_room(Game* game);
// The moves the side to move has made since the game, or the last set-up, began.
int moves_since_setup();
// Remembers that the position was just set up, so take-backs stop here.
void mark_setup(Game* game);
// book::book_probe for the game's position, with the game record's plies.
int game_book_probe();
// "variant": names the variant; "variant normal" or "variant fischerandom [N]" starts a new game
// of it (Chess960 from start position N, 518 the standard one, when none is given).
int variant_command(int id, const char* args);
// The draw test after a move: the fifty-move rule and threefold repetition, at the console as
// "Draw (0.5-0.5)"; in xboard mode as the protocol's claim with its reason, "1/2-1/2 {Draw by
// repetition}", which also claims a position that neither side can win after the capture that
// made it so. 1 when announced.
int announce_draw();
// Neither side has the men to mate: bare kings, one minor piece, or one bishop each on squares
// of the same colour.
bool insufficient_material();
int computer_move(int ponder_hit);
extern int protocol_version;  // the version "protover" gave, 0 until a front end sends it
// The move number of the position on the board, counted from the last set-up's.
int move_number();
// The engine's move `number` of `colour`: "move e7e5" in xboard mode or after protover 2 or
// higher; at the console numbered, "12. e2e4" for White, "12. ... e7e5" for Black.
void print_computer_move(FILE* stream, int number, int colour, const board::move_entry& move);
// How a ponder search ended (do_ponder).
constexpr int PONDER_NO_MOVE = 0;     // nothing to ponder on, or it ended without the opponent's move
constexpr int PONDER_NEW_GAME = 1;    // "new" came: a new game waits for input
constexpr int PONDER_OTHER_MOVE = 2;  // the opponent played another move, in user_move, still to be made
constexpr int PONDER_HIT = 3;         // the opponent played the expected move: the search was the engine's own
constexpr int PONDER_GO = 4;          // "go" came: the engine moves
int do_ponder();
// The move "hint" suggests to the user: the reply the engine expects (being pondered on, or
// after its last move in the same position), or the best move of a running analysis. False
// when there is none.
bool hint_move(board::move_entry& move);
// The answer to "bk": one line per book move of the root position, " e2e4  45% (1234 games)",
// most played first, or the line that says there are none, then an empty line; cut to whole
// lines to fit `size`. Only with no search using the board.
constexpr size_t BOOK_LISTING_SIZE = 4096;
void book_listing(char* out, size_t size);
// "bk" while pondering: the listing made for the position before the expected move, as the
// ponder search began.
const char* ponder_book_listing();
// After the engine's move: its expected reply becomes the hint for the position now on the board.
void remember_hint(const board::move_entry& reply);
void forget_hint();
[[noreturn]] void play();

// ---------------------------------------------------------------- input while searching

extern board::move_entry expected_move;  // the opponent's reply the ponder search assumes
// Whether a move typed while pondering is the expected one (castling typed as O-O included).
bool is_expected_move(const board::move_entry& typed);
// A line in algebraic form read while an analysis searched, to be played once it has stopped.
extern char analysis_move_line[sizeof static_inbuf];
// The search's input hook (search::input_hook): check_input, then the handler of the search state.
void poll_input();
int check_input();
void handle_search_input();
void handle_ponder_input();
int handle_analysis_input(FILE* stream, board::move_entry& move);
int do_analyse();
int init_analysis();
void leave_analysis();
void print_analysis_status();

// ---------------------------------------------------------------- UCI protocol

// The longest UCI line: a position command with the moves of a very long game.
constexpr int UCI_LINE_SIZE = 16384;
extern char uci_line[UCI_LINE_SIZE];  // the UCI command line being carried out, without its line end
extern bool uci_debug;                // "debug on": the engine says more in info strings

// The UCI form of the error replies: an info string; -1.
int uci_command_failed(const char* name);

// Writes "info string " and the formatted text as one line.
void uci_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reads UCI commands for the rest of the run, the search reading its input the same way; the
// caller has set FLAG_UCI ("uci", --uci).
[[noreturn]] void uci_loop();
// Reads one line into uci_line; false at the end of input.
bool read_uci_line();
// The same for a reader that blocks until a line comes (SIGTERM ends the engine meanwhile).
bool wait_for_uci_line();
// The command id of uci_line; unknown words before a command are dropped from it with an info string.
int parse_uci_line();
// The search's input hook in UCI mode: every line is a command, whatever the search state.
void uci_poll_input();

// The options: their announcement for "uci", and "setoption".
void print_uci_options();
// Sets the named option (any case) from `value` (nullptr: none given); false, with an info
// string saying why, when the name is unknown or the value is refused.
bool set_uci_option(const char* name, const char* value);
int move_overhead_ms();        // "Move Overhead": kept back from the clock of every search
bool uci_analyse_mode();       // "UCI_AnalyseMode": the front end analyses, the book stays out of it

// After "ucinewgame": the game on the board is the start position with no moves played.
void uci_game_at_start();
// After a change of variant: the game on the board is unknown, the next position command sets it up.
void uci_game_unknown();

}  // namespace shell
