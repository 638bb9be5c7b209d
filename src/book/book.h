// Opening book: the book file, the choice of book moves, the book commands, and
// building a book from PGN games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "board/board.h"

namespace book {

// Flag bits of a book record; the same bits are the marks of the move text and the masks.
constexpr uint32_t MARK_BLUNDER = 0x01;    // "??"
constexpr uint32_t MARK_DUBIOUS = 0x02;    // "?"
constexpr uint32_t MARK_EQUAL = 0x04;      // "="
constexpr uint32_t MARK_GOOD = 0x08;       // "!"
constexpr uint32_t MARK_EXCELLENT = 0x10;  // "!!"
constexpr uint32_t WHITE_WON = 0x20;
constexpr uint32_t BLACK_WON = 0x40;
constexpr uint32_t DRAWN = 0x80;
constexpr uint32_t RESULT_BITS = WHITE_WON | BLACK_WON | DRAWN;
constexpr uint32_t FAMOUS_PLAYER = 0x800000;  // user mark F, also the moves of the famous player

// The file starts with an index of cluster offsets, one per top 15 bits of a position key.
constexpr int INDEX_ENTRIES = 32768;
constexpr long INDEX_BYTES = INDEX_ENTRIES * 4;
inline int index_value(uint32_t key_word0) { return int(key_word0 >> 17); }
// Word 0 of the book key of a move: the parent's upper half joined with the child's lower half.
inline uint32_t book_key0(uint32_t parent_word0, uint32_t child_word0) {
  return (parent_word0 & 0xffff0000u) | (child_word0 & 0xffffu);
}

struct book_record {
  uint32_t key[2];   // upper 16 bits of the parent key word 0 joined with the child's lower 16; child word 1
  uint32_t flags;
  int32_t count;     // how often the move was played
};
static_assert(sizeof(book_record) == 16, "a book record is four 32-bit words");

// The two kinds of book file: Morvelin's own, with its index and clusters, and the Polyglot
// format of sorted 16-byte entries that front ends and other engines share. A file is known by
// its content, whatever its name.
enum class BookFormat { OWN, POLYGLOT };
// How a move is chosen from a Polyglot book: the one of the highest weight, or at random in
// proportion to the weights.
constexpr int CHOICE_BEST = 0;
constexpr int CHOICE_WEIGHTED = 1;

extern FILE* book_file;            // the open book, read with seek and read
extern BookFormat book_format;     // the format of the open book
extern int polyglot_choice;        // CHOICE_BEST or CHOICE_WEIGHTED, for a Polyglot book
extern char book_name[4096];       // name the book was opened under (a path fits)
extern int32_t book_size;          // size of the open book in bytes
extern char book_text[4096];       // book summary of the last probe in analysis mode
extern int book_strategy;          // how a move is chosen among the book moves, 0-7
extern uint32_t book_accept_mask;  // flags that qualify a move
extern uint32_t book_reject_mask;  // flags that exclude a move
extern int book_min_played;        // play count below which a move is marked and left out
extern float book_min_fraction;    // share of the games the most played move must reach

// Opens the file `name` as the opening book in place of the book open in `file` (closed in any
// case): 1 when it is a regular file with a sound index, and then `file`, book_name and
// book_size describe it; 0 otherwise, with the reason on standard error.
int open_book(const char* name, FILE** file);
// The default book, DEFAULT_BOOK, is looked for in the working folder, then beside the binary,
// then in the folder where `make install` puts it: INSTALLED_BOOK_FOLDER from the binary's folder
// (PREFIX/bin to PREFIX/share/morvelin). As open_book with the first found; book_name is
// DEFAULT_BOOK for the working folder's and the absolute path for the others. A place without
// the file is passed over quietly; one whose file cannot be used is reported and passed over.
constexpr const char* DEFAULT_BOOK = "book.bin";
constexpr const char* INSTALLED_BOOK_FOLDER = "../share/morvelin";
int open_default_book(FILE** file);
int book_status();
// Looks the position up in the book. Playing, the chosen move goes to search::pv[0][0] and the
// answer is 1 when there is one; analysing (frame::STATE_ANALYSING), only book_text is written,
// 1 when the book knows the position. `game_plies` is the length of the game record and
// `last_book_ply` the record's ply of its last book answer, which the probe moves on: a game
// more than OUT_OF_BOOK_PLIES past it has left the book. nullptr: no game, no such limit.
constexpr int OUT_OF_BOOK_PLIES = 10;
int book_probe(int game_plies, int* last_book_ply);
// A move of the book for the position on the board, and how often it was played.
struct BookMove {
  board::move_entry move;  // the legal move as generated
  int64_t played;          // its play count in the book; a Polyglot book's weight
};
// The book moves of the root position (on the board at ply 0, no search running), most played
// first, at most `max` of them into `out`; `total` gets the sum of their counts. 0 when no book
// is open or it does not know the position.
int book_moves(BookMove* out, int max, int64_t* total);
// A book move's share of `total` in per cent as the listings give it: to the nearest for a
// Polyglot book (a half to the even neighbour, as the format's own tools show it), rounded
// down for the own.
int move_share(int64_t played, int64_t total);
// The book administration ("book admin"): reads its word and what follows it on that line from
// `input`; the games of a create without a file name are typed on `console` (`input` when none).
void book_up(FILE* input, FILE* console = nullptr);

// Flag bits of mask characters ("!!", "!", "??", "?", "=", "0".."9", "a".."f", "*").
uint32_t parse_mask(const char* text);
// Reads one word separated by white space; with `same_line` only blanks are skipped before it.
// Returns the character that ended it (EOF at the end of the input); an over-long word is cut,
// and `cut` (when given) says so.
int read_word(FILE* input, char* word, size_t size, bool same_line, bool* cut = nullptr);
// Builds book.bin from the games read from `games` (typed at the console when `interactive`),
// storing `max_ply` plies of each game; 1 when the new book has replaced book.bin. Games that
// mostly failed to parse, or that end inside a comment or a variation, leave book.bin as it was
// unless `force`.
int create_book(FILE* games, bool interactive, int max_ply, bool force = false);
// A build sorts its moves in a folder of the temporary folder named SORT_FOLDER_PREFIX, its
// process id, a dot and six random characters.
constexpr const char* SORT_FOLDER_PREFIX = "morvelin-book-sort-files.";
// Removes from `tmp` the sort folders the user's builds left when they were killed: those whose
// process is gone, with nothing in them but a build's own files.
void remove_dead_sort_folders(const char* tmp);

}  // namespace book
