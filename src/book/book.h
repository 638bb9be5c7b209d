// Opening book: the book file, the choice of book moves, the book commands, and
// building a book from PGN games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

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

extern FILE* book_file;            // the open book, read with seek and read
extern char book_name[1024];       // name the book was opened under
extern int32_t book_size;          // size of the open book in bytes
extern char book_text[4096];       // book summary of the last probe in analysis mode
extern int book_strategy;          // how a move is chosen among the book moves, 0-7
extern uint32_t book_accept_mask;  // flags that qualify a move
extern uint32_t book_reject_mask;  // flags that exclude a move
extern int book_min_played;        // play count below which a move is marked and left out
extern float book_min_fraction;    // share of the games the most played move must reach

int open_book(const char* name, FILE** file);
int book_status();
// Looks the position up in the book. Playing, the chosen move goes to search::pv[0][0] and the
// answer is 1 when there is one; analysing (frame::STATE_ANALYSING), only book_text is written,
// 1 when the book knows the position. `game_plies` is the length of the game record and
// `last_book_ply` the record's ply of its last book answer, which the probe moves on: a game
// more than OUT_OF_BOOK_PLIES past it has left the book. nullptr: no game, no such limit.
constexpr int OUT_OF_BOOK_PLIES = 10;
int book_probe(int game_plies, int* last_book_ply);
// The book administration ("book admin"): reads its word from `input`.
void book_up(FILE* input);

// Flag bits of mask characters ("!!", "!", "??", "?", "=", "0".."9", "a".."f", "*").
uint32_t parse_mask(const char* text);
// Reads one word separated by white space; with `same_line` only blanks are skipped before it.
// Returns the character that ended it (EOF at the end of the input); an over-long word is cut,
// and `cut` (when given) says so.
int read_word(FILE* input, char* word, size_t size, bool same_line, bool* cut = nullptr);
// Builds book.bin from the games read from `games` (typed at the console when `interactive`),
// storing `max_ply` plies of each game; 1 when the new book has replaced book.bin.
int create_book(FILE* games, bool interactive, int max_ply);

}  // namespace book
