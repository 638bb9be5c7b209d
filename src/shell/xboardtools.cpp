// XBoard and console commands that tell about the engine: the command list and the speed
// tests ("bench", "bogomips").
#include <cstdint>
#include <cstdio>

#include "frame/frame.h"
#include "harness/harness.h"
#include "search/search.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

int help_command(int, const char*) {
  static const char* const lines[] = {
      "xboard [Set xboard compatibility]",
      "protover N [Protocol version N: moves as \"move e2e4\" from 2 on, and the feature list]",
      "new [New game, the engine plays Black]",
      "setboard FEN [Set position up from FEN or EPD string]",
      "variant [normal|fischerandom [N]] [Standard chess or Chess960 from start position N]",
      "edit [Input a chess position]",
      "bd [Show board]",
      "list [Show game moves]",
      "undo [Takeback one half move]",
      "remove [Take back one full move]",
      "force [Accept moves from both sides]",
      "go [Leave force mode. Make computer play a move]",
      "? [Move now]",
      "switch [Switch sides]",
      "white [Engine plays White]",
      "black [Engine plays Black]",
      "level MOVES MINUTES[:SECONDS] INCREMENT [Set game time format, e.g. level 40 5 0]",
      "st SECONDS [Fixed time per move]",
      "time N [Set computers remaining time in 1/100 s]",
      "otim N [Set opponents remaining time in 1/100 s]",
      "depth N [Search depth until the next new]",
      "sd N [Search depth until the next new]",
      "easy [Permanent brain OFF]",
      "hard [Permanent brain ON ]",
      "ponder [Toggle permanent brain usage]",
      "post [Show main line]",
      "nopost [Do not show main line]",
      "hint [Suggest a move]",
      "analyze [Analyse the position; moves and undo go on, exit leaves]",
      "exit [Leave analysis]",
      ". [Analysis status]",
      "book [admin | on | off | status | <book_file>]",
      "bk [Book moves of the position]",
      "hash [Toggle transposition table usage]",
      "memory MB [Size of the hash tables]",
      "style [classic | modern] [Show or choose the search; kept by new]",
      "strength [off | ELO] [Show the level, play at full strength, or at ELO 1000..2500]",
      "ping N [Answer pong N]",
      "name NAME [Opponent's name]",
      "rating OWN OPPONENT [Ratings]",
      "result RESULT [Game over]",
      "draw [Offer a draw (declined)]",
      "bench [Speed benchmark]",
      "bogomips [Speed of a counting loop]",
      "help [This screen.]",
      "quit [Exit program]",
  };
  std::printf("commands:\n");
  for (const char* line : lines) std::printf("%s\n", line);
  return 1;
}

int bogomips_command(int, const char*) {
  std::printf("Calculating bogomips number..");
  std::fflush(stdout);
  unsigned long loops = 2, elapsed = 0;
  for (;;) {
    const uint32_t start = search::clock_cs();
    // The counter lives in memory, so every step really reads and writes it.
    volatile unsigned long counter = loops;
    while (counter > 0) counter = counter - 1;
    elapsed = (search::clock_cs() - start) / 100 * 1000;
    if (elapsed >= 1000) break;
    loops <<= 1;
    if (loops == 0) {
      std::printf("failed\n");
      return 1;
    }
  }
  const unsigned long quotient = loops / elapsed;
  std::printf("ok - %lu.%02lu BogoMips\n", quotient / 100, quotient % 100);
  return 1;
}

// The benchmark keeps the game's position and clock itself, the game record is kept here; play
// goes on afterwards. A command put aside during the benchmark ("quit" among them) ended it and
// is carried out now, as after any search.
int bench_command(int, const char*) {
  const GameSnapshot game = save_game();
  const int mode = frame::settings.test_mode;
  frame::settings.test_mode = frame::TEST_BENCH;
  frame::clear_saved_command();
  harness::bench_in_play = true;
  harness::run_benchmark();
  harness::bench_in_play = false;
  frame::settings.test_mode = mode;
  restore_game(game);
  if (const int waiting = frame::saved_command) {
    frame::clear_saved_command();
    do_command(waiting);
  }
  return 1;
}

}  // namespace shell
