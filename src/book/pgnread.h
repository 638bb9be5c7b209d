// Inside the book folder: the reader of PGN games that both book builders replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "board/board.h"

namespace book::pgn {

constexpr size_t WORD_SIZE = 256;  // the longest word kept; a longer one is cut

// What a builder does with the moves of the games, one at a time, in the order played.
class MoveSink {
 public:
  virtual ~MoveSink() = default;
  // The board (ply 0) stands before `move`, the game's `ply_in_game`-th (1 for its first);
  // `flags` holds the move's marks, the game's result and the famous player's bit. False stops
  // the reading.
  virtual bool before_move(const board::move_entry& move, uint32_t flags, int ply_in_game) = 0;
  // The move has been made: ply 0 holds the position after it, `parent` is the key before it.
  virtual bool after_move(board::Key parent, const board::move_entry& move, uint32_t flags, int ply_in_game) = 0;
  // The reading ends the program: what the build made on disk goes first.
  virtual void abandon() = 0;
};

// One reading of games and what it counted.
struct Reader {
  FILE* games;       // where the games come from
  bool interactive;  // typed at the console, with prompts, up to the word "end"
  int parsed;        // legal moves read
  int errors;        // games cut short by a move that is not legal
  int deepest;       // the most moves read from one game
  int word_end;      // the character that ended the last word read, consumed with it
  int read_error;    // errno of a failed read of the games, 0 when none failed
  int games_read;    // games whose moves were begun, those that failed among them
  int line;          // the line of the games being read, from 1 (0 is taken as 1)
  int unclosed_line; // where a comment or variation that the input never closed began; 0: none
  const char* unclosed;  // what it was: "comment" or "variation"
};
// Games that mostly failed (three in four or more), or a comment or variation that swallowed
// the rest of the input, make a book that should not replace a good one: false, said on
// standard error, unless `force` (then said on standard output and true).
bool sound_games(const Reader& reader, bool force);
// A book without a move would replace the old one with nothing, and a failed read of the games
// leaves it unsure: false, said on standard error, when the reading failed, found no legal move,
// or the builder stored none of them (`stored` records, `max_ply` plies of each game).
bool found_moves(const Reader& reader, int stored, int max_ply);

// Reads every game from the initial position, set up afresh (with the search's tables) before
// and after; false when the sink stopped the reading.
bool read_games(Reader& reader, MoveSink& sink);

}  // namespace book::pgn
