// The variant command: standard chess or Chess960 (xboard's "fischerandom"), and at the
// console a Chess960 start position by its number.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr const char* NORMAL = "normal";
constexpr const char* FISCHERANDOM = "fischerandom";
// The number of the standard start position among the Chess960 ones.
constexpr int STANDARD_START_NUMBER = 518;
constexpr int LAST_START_NUMBER = 959;  // the Chess960 start positions are numbered 0 to 959

// A new game from `fen` in the variant now set, as after "new" and "setboard".
void start_game(const char* fen) {
  char text[INPUT_LINE_SIZE];
  std::snprintf(text, sizeof text, "%s", fen);
  search::new_position(text);
  if (!init_the_game(&the_game)) frame::fatal_printf("init_the_game");
  mark_setup(the_game);
}

}  // namespace

int variant_command(int, const char* args) {
  const char* p = args;
  char word[32];
  if (!next_word(p, word, sizeof word)) {
    std::printf("variant %s\n", board::chess960 ? FISCHERANDOM : NORMAL);
    return 1;
  }
  const bool normal = std::strcmp(word, NORMAL) == 0;
  if (!normal && std::strcmp(word, FISCHERANDOM) != 0) {
    command_error = ERR_FAILED;
    return command_failed(word);
  }
  int number = STANDARD_START_NUMBER;
  char number_word[16];
  if (next_word(p, number_word, sizeof number_word)) {
    if (normal || !frame::read_whole_int(number_word, 0, LAST_START_NUMBER, number)) {
      command_error = ERR_FAILED;
      return command_failed(word);
    }
  }
  board::chess960 = !normal;
  char fen[96];
  board::chess960_start_fen(number, fen, sizeof fen);
  start_game(normal ? board::START_EPD : fen);
  frame::log_printf("variant %s, start position %d.\n", word, number);
  if (!frame::flag(frame::FLAG_XBOARD)) board::show_board();
  return 1;
}

}  // namespace shell
