// Fuzz target: FEN and EPD set-up with its validity check. A text the check accepts must set
// up a consistent position whose moves, notation, evaluation and a one-ply search all work;
// a text it refuses must also be refused by the set-up.
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "fuzz/fuzz_support.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

using namespace board;

struct SetUpRun {
  std::vector<char> text;
};

void set_up(void* argument) { search::new_position(static_cast<SetUpRun*>(argument)->text.data()); }

void require_consistent(const char* where) {
  char why[128];
  if (!position_consistent(why, sizeof why)) {
    std::string what = std::string(where) + ": " + why;
    fuzz::fail(what.c_str());
  }
}

// Every legal move: made and taken back exactly, the position after it evaluated and its
// captures valued, and its coordinate text read back as the same move.
void walk_moves() {
  const Key key = ply_states[0].hash_key;
  std::vector<move_entry> legal;
  const int end = gen_moves(turn, 0);
  for (int i = 0; i < end; ++i) {
    move_entry& m = move_stack[i];
    if (make_move(m, 0)) {
      legal.push_back(m);
      ++ply;
      turn = board::other_colour(turn);
      require_consistent("after a move");
      eval::evaluate(-search::INFINITE_SCORE, search::INFINITE_SCORE);
      const int captures = gen_captures(turn, end);
      for (int c = end; c < captures; ++c) see(turn, move_stack[c]);
      clear_moves(end, captures);
      --ply;
      turn = board::other_colour(turn);
    }
    Undo_move(m, 0);
    if (ply_states[0].hash_key != key) fuzz::fail("a move was not taken back");
  }
  clear_moves(0, end);
  for (const move_entry& m : legal) {
    char text[8];
    move_text(m, text);
    move_entry read{};
    if (!shell::parse_coord_move(text, read)) fuzz::fail("own move text not read");
    if (!shell::match_legal_move(read, 0) || read.move != m.move || read.promotion != m.promotion)
      fuzz::fail("own move text read as another move");
  }
  require_consistent("after the moves");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::input_text(data, size);
  char why[128];
  const int playable = check_position_text(text.c_str(), why, sizeof why);

  SetUpRun run{std::vector<char>(text.begin(), text.end())};
  run.text.push_back('\0');
  const int status = fuzz::run_catching_exit(set_up, &run);
  if (!playable) {
    if (status == -1) fuzz::fail("a refused text was set up");
    fuzz::reset_engine();
    return 0;
  }
  if (status != -1) fuzz::fail("an accepted text ended the program");
  require_consistent("after the set-up");
  walk_moves();

  // A one-ply search, unless several queens a side make the capture search too big to wait for
  // in this build (the clock is looked at only between full-width nodes).
  const auto queens = [](uint32_t signature) { return (signature >> 12) & 0xf; };
  if (queens(ply_states[0].material[0]) > 1 || queens(ply_states[0].material[1]) > 1) return 0;
  search::clear_search_stats();
  search::time_settings.start_time = int32_t(search::clock_cs());
  search::iterate(1, frame::STATE_THINKING, nullptr);
  frame::search_state = frame::STATE_IDLE;
  if (ply != 0) fuzz::fail("the search did not come back to the root");
  require_consistent("after the search");
  return 0;
}
