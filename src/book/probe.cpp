// The opening book file and the choice of a book move for the position on the board.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "shell/shell.h"

namespace book {

FILE* book_file = nullptr;            // the open book, read with seek and read
char book_name[1024];                 // name the book was opened under
int32_t book_size = 0;                // size of the open book in bytes
char book_text[4096];                 // book summary of the last probe in analysis mode
int book_strategy = 5;                // how a move is chosen among the book moves, 0-7
uint32_t book_accept_mask = 0xffffff1c;  // flags that qualify a move
uint32_t book_reject_mask = 0x3;      // flags that exclude a move
int book_min_played = 1;              // play count below which a move is marked and left out
float book_min_fraction = 0.005f;     // share of the games the most played move must reach

int open_book(const char* name, FILE** file) {
  if (*file) std::fclose(*file);
  *file = std::fopen(name, "rb");
  if (!*file) {
    shell::err_printf("Unable to open (%s) book file: %s", "rb", name);
    return 0;
  }
  std::fseek(*file, 0, SEEK_END);
  const long size = std::ftell(*file);
  std::fseek(*file, 0, SEEK_SET);
  if (size == -1 && errno) {
    shell::err_printf_sys("ftell");
    return 0;
  }
  book_size = int32_t(size);
  std::snprintf(book_name, sizeof book_name, "%s", name);
  return 1;
}

int book_status() {
  if (!shell::flag(shell::FLAG_BOOK)) {
    std::printf("\tbook is off.\n");
    return 0;
  }
  std::printf("\tUsing: %s, size %ld (about %ld positions)\n", book_name, long(book_size),
              (long(book_size) - 131072) / 16);
  std::printf("%s\n", book_text);
  return 1;
}

int book_probe() { return 0; }

}  // namespace book
