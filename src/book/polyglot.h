// Inside the book folder: the Polyglot book format, its position key, its move code, its
// entries, and the probe of an open Polyglot book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "board/board.h"

namespace book::polyglot {

// An entry of the file: 16 bytes, every field highest byte first, sorted by key.
constexpr int ENTRY_BYTES = 16;
struct Entry {
  uint64_t key;     // the position's key
  uint16_t move;    // to file, to rank, from file, from rank (3 bits each), promotion piece (3)
  uint16_t weight;  // how much the move is worth playing; 0 never plays it
  uint32_t learn;   // left to the book's user, 0 from a build
};
Entry read_entry(const unsigned char* bytes);
void write_entry(const Entry& entry, unsigned char* bytes);

// The key of the position on the board (ply 0) with the en passant file `ep_file` (-1: none).
uint64_t board_key(int ep_file);
// The en passant file the key counts: the root's en passant square, when a pawn of the side to
// move stands beside the pawn that made the double step; -1 otherwise.
int capture_ep_file();
// The files on which the side not to move may just have made a double step that a pawn of the
// side to move could take (the pawn on its fourth rank, the two squares behind it empty), as a
// set of bits; a position set up without its en passant square may have come from one.
unsigned possible_ep_files(bool capture_needed);

// The code of a legal move: castling as the king taking its own rook.
uint16_t move_code(const board::move_entry& move);

// Why the open file cannot be a sound Polyglot book (nullptr when it is one): its size, the
// order of its keys, codes that are no move. `size` is the file's size in bytes.
const char* damage(FILE* file, long size);
// Whether most of the file's first entries read as Polyglot moves: then a damage is reported as
// the damage of a Polyglot book.
bool looks_like_one(FILE* file, long size);

// The legal moves of the root (the move stack's [0, end)) that the open book holds for the
// position, best first, at most `max`; their weights' sum in `total`. A position whose own
// entries name a move that is not legal gives none, and the book is reported damaged once.
struct Found {
  board::move_entry move;  // the legal move as generated
  int64_t weight;          // its weight in the book
};
int find_moves(int end, Found* out, int max, int64_t& total);
// The probe of the open book in the root position: playing, the chosen move goes to
// search::pv[0][0] (1 when there is one); analysing, only book_text is written (1 when the book
// knows the position). `listings` shows the moves and the choice.
int probe(int end, bool analysing, bool listings);
// The lines of "book status" for an open Polyglot book: its size and the root's moves.
void show_status();

// What a build takes from the games, with the defaults of the format's own builder.
struct PolyglotOptions {
  int max_ply = 1024;       // moves past this ply of a game are left out
  int min_games = 3;        // a move played in fewer games is left out
  bool only_white = false;  // White's moves alone
  bool only_black = false;  // Black's moves alone
  bool uniform = false;     // every move kept weighs 1
};
// Builds the Polyglot book `out_name` from the games read from `games`: 1 when the new book has
// replaced the file; a failed build, or one that keeps no move, leaves the file as it was.
int build_book(FILE* games, const char* out_name, const PolyglotOptions& options);

}  // namespace book::polyglot

namespace book {
// Reports, once per open book, that it is damaged and gives no moves where the damage lies.
void report_damage(const char* what);
}  // namespace book
