// XBoard and console commands on the opening book: choosing, switching and administering it
// ("book"), and the book moves of the position ("bk").
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "frame/frame.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

int book_command(int, const char* args) {
  const char* p = args;
  char word[128];
  if (!next_word(p, word, sizeof word)) std::strcpy(word, "status");
  if (std::strcmp(word, "admin") == 0) {
    // The book builder leaves the start position on the board; the game's position must come back.
    board::PositionSnapshot snapshot;
    board::save_position(snapshot);
    while (*p && is_blank(*p)) ++p;
    if (*p) {
      // "book admin random 3": the administration's words are on this line, not the next one.
      char words[sizeof static_inbuf];
      std::snprintf(words, sizeof words, "%s", p);
      FILE* line = fmemopen(words, std::strlen(words), "r");
      if (!line) return execution_failed();
      book::book_up(line, stdin);
      std::fclose(line);
    } else {
      book::book_up(stdin);
    }
    input_pending = 0;  // the administration read standard input itself: what was counted is gone
    board::restore_position(snapshot);
  } else if (std::strcmp(word, "on") == 0) {
    if (book::book_file)
      frame::set_flag(frame::FLAG_BOOK);
    else
      std::printf("No book loaded.\n");
  } else if (std::strcmp(word, "off") == 0) {
    frame::clear_flag(frame::FLAG_BOOK);
  } else if (std::strcmp(word, "status") == 0) {
    book::book_status();
  } else if (book::open_book(word, &book::book_file)) {
    frame::set_flag(frame::FLAG_BOOK);
    std::printf("Using book %s.\n", word);
  } else {
    frame::clear_flag(frame::FLAG_BOOK);
  }
  return 1;
}

// The protocol's form: each line begins with a blank, and an empty line ends the answer.
int bk_command(int, const char*) {
  // A ponder search has the expected move on the board: the answer was looked up before it.
  if (frame::search_state == frame::STATE_PONDERING) {
    std::fputs(ponder_book_listing(), stdout);
    return 1;
  }
  char listing[BOOK_LISTING_SIZE];
  book_listing(listing, sizeof listing);
  std::fputs(listing, stdout);
  return 1;
}

}  // namespace shell
