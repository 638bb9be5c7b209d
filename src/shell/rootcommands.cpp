// The commands that choose what a search shows and plays at the root: xboard's "exclude" and
// "include" for the analysed position, and "option NAME=VALUE" for the options the engine
// announces to xboard (the number of lines).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

namespace {

int failed() {
  command_error = ERR_FAILED;
  return command_failed("");
}

// "exclude MOVE", "include MOVE", "exclude all", "include all".
int root_move_command(const char* args, bool allowed) {
  const char* p = args;
  char word[16];
  if (!next_word(p, word, sizeof word)) return failed();
  if (std::strcmp(word, "all") == 0) {
    // Everything in or out: a restriction that lists the exceptions to that.
    search::restrict_root(!allowed);
  } else {
    board::move_entry move{};
    if (!parse_coord_move(word, move)) return failed();
    search::set_root_move(move, allowed);
  }
  return 1;
}

}  // namespace

int exclude_command(int, const char* args) { return root_move_command(args, false); }

int include_command(int, const char* args) { return root_move_command(args, true); }

int option_command(int, const char* args) {
  // "option MultiPV=3": the one option announced with feature option.
  const char* p = args;
  const char* equals = std::strchr(p, '=');
  if (!equals || std::strncmp(p, MULTIPV_OPTION, std::strlen(MULTIPV_OPTION)) != 0 ||
      equals != p + std::strlen(MULTIPV_OPTION))
    return failed();
  char* end = nullptr;
  const long lines = std::strtol(equals + 1, &end, 10);
  while (end && is_blank(*end)) ++end;
  if (end == equals + 1 || (end && *end) || lines < 1 || lines > search::MAX_LINES) return failed();
  search::root_selection.lines = int(lines);
  frame::log_printf("option %s=%ld.\n", MULTIPV_OPTION, lines);
  return 1;
}

}  // namespace shell
