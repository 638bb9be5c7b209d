// Fuzz target: the book probe on arbitrary book-file bytes, with arbitrary choice settings.
//
// Input: byte 0 the strategy (any value, as "book random" stores it); byte 1 bit 0 a raw
// file, bit 1 the probe of analysis mode, bits 2-4 how many plies of a common opening are
// played first; bytes 2-9 the accept and reject masks; bytes 10-11 the least play count;
// byte 12 the least share of the most played move. A raw file is the rest of the input as it
// stands (an own book or a Polyglot book, told by its content). Otherwise bytes 13-16 are written into every index entry and the rest follows the
// index, so each probe finds its cluster there. Every move the book gives must be legal; a file
// the opening refuses gives none.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "frame/frame.h"
#include "fuzz/fuzz_support.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

constexpr size_t HEADER = 13;
const char* const OPENING[] = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4"};

uint32_t word_at(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void play_san(const char* san) {
  board::move_entry move{};
  if (!board::parse_san_move(san, move) || !shell::make_user_move(shell::the_game, move))
    fuzz::fail("the opening line cannot be played");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HEADER) return 0;
  fuzz::reset_engine();
  const bool raw = data[1] & 1;
  if (raw) {
    fuzz::write_file("book.bin", data + HEADER, size - HEADER);
  } else {
    if (size < HEADER + 4) return 0;
    std::vector<uint8_t> file(size_t(book::INDEX_BYTES), 0);
    for (size_t i = 0; i < file.size(); i += 4) std::memcpy(&file[i], data + HEADER, 4);
    file.insert(file.end(), data + HEADER + 4, data + size);
    fuzz::write_file("book.bin", file.data(), file.size());
  }
  // A file whose size or index cannot be a book's is refused at once; that is an answer too.
  if (!book::open_book("book.bin", &book::book_file)) return 0;
  frame::settings.flags |= frame::FLAG_BOOK;
  book::book_strategy = int8_t(data[0]);
  book::book_accept_mask = word_at(data + 2);
  book::book_reject_mask = word_at(data + 6);
  book::book_min_played = int16_t(data[10] | data[11] << 8);
  book::book_min_fraction = data[12] / 1000.0f;

  const int opening_plies = (data[1] >> 2) & 7;
  for (int i = 0; i < opening_plies; ++i) play_san(OPENING[i]);
  if (data[1] & 2) {
    frame::search_state = frame::STATE_ANALYSING;
    shell::game_book_probe();
    frame::search_state = frame::STATE_IDLE;
    book::book_status();
    return 0;
  }
  for (int n = 0; n < 8; ++n) {
    std::memset(search::pv, 0, sizeof search::pv);
    if (!shell::game_book_probe()) break;
    board::move_entry move = search::pv[0][0];
    // An answer without a move leaves the choice to the search, as the game loop would.
    if (move.move == 0) break;
    if (!shell::make_user_move(shell::the_game, move)) fuzz::fail("the book gave an illegal move");
  }
  book::book_status();
  return 0;
}
