// Start-up of the engine: streams, banner, log, options, tables, then play.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/board.h"
#include "book/book.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "harness/harness.h"
#include "modern/evaluate.h"
#include "search/search.h"
#include "shell/shell.h"

#ifndef MORVELIN_COMPILER
#define MORVELIN_COMPILER "unknown compiler"
#endif

namespace {

const char* platform_name() {
#if defined(__linux__) && defined(__x86_64__)
  return "Linux x86_64";
#elif defined(__linux__) && defined(__aarch64__)
  return "Linux aarch64";
#elif defined(__linux__)
  return "Linux";
#else
  return "POSIX";
#endif
}

// Whether the command line asks for UCI (--uci, or a prefix getopt takes for it): the banner
// must stay off standard output before the options are read.
bool uci_asked(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const size_t n = std::strlen(argv[i]);
    if (n >= 3 && std::strncmp(argv[i], "--uci", n) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The pending-input test looks at the descriptor itself, so stdio must not read ahead.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  // A UCI front end reads only the protocol on standard output: banner and build lines go to the log.
  const bool uci = uci_asked(argc, argv);
  if (!uci) frame::hold_output();
  if (!uci) std::printf("Morvelin %s, chess playing program.\n\n", frame::ENGINE_VERSION);
  frame::log_open();
  frame::find_program_folder(argv[0]);
  frame::install_signal_handlers();
  frame::set_defaults();
  search::input_hook = shell::poll_input;
  if (harness::read_options(argc, argv) == -1)
    frame::err_printf("\nI couldn't fully understand the options.\nType \"quit\" and try \"%s --help\".\n", argv[0]);

  board::init_hash_keys();
  modern::init_eval();
  if (frame::settings.hash_exponent == 0) frame::log_printf("main: Skipping initialization of main hash table.\n");
  if (!search::allocate_tables(frame::settings.hash_exponent, eval::START_PAWN_ENTRIES, true)) return -1;
  if (uci)
    frame::log_printf("Last compiled %s %s with %s, %s system.\n", __DATE__, __TIME__, MORVELIN_COMPILER,
                      platform_name());
  else
    std::printf("Last compiled %s %s with %s.\n%s system.\n", __DATE__, __TIME__, MORVELIN_COMPILER,
                platform_name());
  if (frame::settings.test_mode != frame::TEST_NONE) {
    frame::release_output(false);
    return harness::run_tests();
  }

  search::new_position(nullptr);
  if (!shell::init_the_game(&shell::the_game)) frame::fatal_printf("init_the_game");
  if (!book::book_file && frame::flag(frame::FLAG_BOOK)) {
    if (book::open_default_book(&book::book_file))
      frame::log_printf("Using default opening book %s.\n", book::book_name);
    else {
      frame::err_printf("No default book file: %s", book::DEFAULT_BOOK);
      frame::clear_flag(frame::FLAG_BOOK);
    }
  }
  std::srand(unsigned(std::time(nullptr)));
  if (frame::flag(frame::FLAG_UCI)) shell::uci_loop();
  shell::play();
}
