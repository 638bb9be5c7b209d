// Fuzz target: the PGN book builder on arbitrary text. The first byte chooses typed (console)
// or file input and the number of plies kept; the rest is the game text. A build must end
// normally, and a book it installs must give only legal moves.
#include <cstdio>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "frame/frame.h"
#include "fuzz/fuzz_support.h"
#include "search/search.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::start_engine(argc, argv);
  return 0;
}

namespace {

struct BuildRun {
  FILE* games;
  bool interactive;
  int max_ply;
  int result;
};

void build(void* argument) {
  auto* run = static_cast<BuildRun*>(argument);
  run->result = book::create_book(run->games, run->interactive, run->max_ply);
}

// Plays book moves from the start position while the new book gives them.
void play_from_book() {
  fuzz::reset_engine();
  if (!book::open_book("book.bin", &book::book_file)) fuzz::fail("the new book cannot be opened");
  frame::settings.flags |= frame::FLAG_BOOK;
  for (int n = 0; n < 12 && shell::game_book_probe(); ++n) {
    board::move_entry move = search::pv[0][0];
    if (!shell::make_user_move(shell::the_game, move)) fuzz::fail("the book gave an illegal move");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::reset_engine();
  std::remove("book.bin");
  fuzz::write_file("games.pgn", data + 1, size - 1);
  BuildRun run{std::fopen("games.pgn", "r"), (data[0] & 0x80) != 0, data[0] & 0x7f, 0};
  if (!run.games) fuzz::fail("cannot read the game file");
  const int status = fuzz::run_catching_exit(build, &run);
  std::fclose(run.games);
  if (status != -1) fuzz::fail("the book builder ended the program");
  if (run.result) play_from_book();
  return 0;
}
