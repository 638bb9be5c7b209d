// Helpers shared by the unit tests: a fresh working directory, tables, set-up, perft.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"

namespace testing_support {

// Sets up a FEN or EPD text (copied, since the set-up cuts its text up).
void setup(const std::string& text);
// Legal move sequences of the given length from the current position, by generate/make/undo.
uint64_t perft(int depth);
// Makes the legal move written in algebraic form at the root, as the game does.
void play(const std::string& san);
// The engine's log file as it stands.
std::string log_text();
// Captures everything written to standard output while `fn` runs.
template <typename Fn>
std::string capture_stdout(Fn fn);

std::string begin_capture();
std::string end_capture();

template <typename Fn>
std::string capture_stdout(Fn fn) {
  begin_capture();
  fn();
  return end_capture();
}

}  // namespace testing_support
