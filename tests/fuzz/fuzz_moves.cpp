// Fuzz target: the algebraic and coordinate move readers and command recognition. The first
// line may set up a position; every further line is read as the input reader reads it, in
// pieces of at most 127 characters. A move read must be legal and is played into the game
// record; anything else must be recognised as a command id or refused with a reason.
#include <cstring>
#include <string>

#include "board/board.h"
#include "fuzz/fuzz_support.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

using namespace board;

bool is_legal(const move_entry& move) {
  const int end = gen_moves(turn, 0);
  bool found = false;
  for (int i = 0; i < end && !found; ++i) {
    move_entry& m = move_stack[i];
    if (m.move != move.move || m.kind != move.kind || m.promotion != move.promotion) continue;
    found = make_move(m, 0) != 0;
    Undo_move(m, 0);
  }
  clear_moves(0, end);
  return found;
}

void play_line(const char* line) {
  move_entry move{};
  bool read = board::parse_san_move(line, move) != 0;
  if (!read && shell::parse_coord_move(line, move)) read = shell::match_legal_move(move, ply) != 0;
  if (read) {
    if (!is_legal(move)) fuzz::fail("a move was read that is not legal");
    if (!shell::make_user_move(shell::the_game, move)) fuzz::fail("a legal move was not played");
    shell::announce_draw();
    return;
  }
  const int id = shell::parse_command(line);
  if (id < 0 || id >= shell::COMMAND_COUNT) fuzz::fail("command id out of range");
  const int error = shell::command_error;
  if (id == shell::CMD_UNKNOWN && error != shell::ERR_UNKNOWN && error != shell::ERR_AMBIGUOUS && error != shell::ERR_EMPTY)
    fuzz::fail("an unrecognised line without a reason");
  if (id != shell::CMD_UNKNOWN && error != shell::ERR_NONE) fuzz::fail("a recognised command with an error");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::reset_engine();
  std::string text = fuzz::input_text(data, size);
  size_t at = 0;
  const size_t first_end = text.find('\n');
  const std::string first = text.substr(0, first_end);
  char why[128];
  if (check_position_text(first.c_str(), why, sizeof why)) {
    std::string copy = first;
    search::new_position(copy.data());
    shell::mark_setup(shell::the_game);
    at = first_end == std::string::npos ? text.size() : first_end + 1;
  }
  char line[sizeof shell::static_inbuf];
  while (at < text.size()) {
    // As fgets fills the reader's buffer: up to and including a newline, at most 127 characters.
    size_t n = 0;
    while (at < text.size() && n + 1 < sizeof line) {
      line[n++] = text[at++];
      if (line[n - 1] == '\n') break;
    }
    line[n] = '\0';
    play_line(line);
    char reason[128];
    if (!position_consistent(reason, sizeof reason)) fuzz::fail(reason);
  }
  return 0;
}
