// Opening book: the book file, the choice of book moves, the book commands, and
// building a book from PGN games.
#pragma once

#include <cstdint>
#include <cstdio>

namespace book {

struct book_record {
  uint32_t key[2];   // upper 16 bits of the parent key word 0 joined with the child's lower 16; child word 1
  uint32_t flags;
  int32_t count;     // how often the move was played
};
static_assert(sizeof(book_record) == 16, "a book record is four 32-bit words");

extern FILE* book_file;
extern char book_name[1024];
extern int32_t book_size;
extern char book_text[4096];
extern int book_strategy;
extern uint32_t book_accept_mask;
extern uint32_t book_reject_mask;
extern int book_min_played;
extern float book_min_fraction;

int open_book(const char* name, FILE** file);
int book_status();
int book_probe();
// The book administration ("book admin"): reads its word from standard input.
void book_up(FILE* input);

}  // namespace book
