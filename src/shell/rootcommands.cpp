// The commands that choose what a search plays at the root: xboard's "exclude" and "include"
// for the analysed position.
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

}  // namespace shell
