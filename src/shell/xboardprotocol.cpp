// The XBoard protocol's own commands: entering it, the version and its features, ping, the
// opponent's name and ratings, and the settings the engine accepts without a use for them.
#include <cstdio>

#include "book/book.h"
#include "frame/frame.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

// Besides switching the mode, this turns the thinking lines on, as "post" does; with FLAG_XBOARD
// set, do_ponder also prints its "Hint:" line. The 1 returned here and by the other handlers means
// done: a 0 would make run_or_put_aside stop a running search and keep the command for later.
int xboard_command(int, const char*) {
  frame::set_flag(frame::FLAG_XBOARD | frame::FLAG_POST);
  std::printf("\n");
  return 1;
}

// The version is stored whatever it is, but below 2 no feature line goes out.
int protover_command(int, const char* args) {
  const char* p = args;
  int version = 0;
  next_int(p, version);
  frame::log_printf("Xboard protocol version %d.\n", version);
  protocol_version = version;
  // done=0 stands alone: a client (PyChess) stops reading a feature line at it.
  if (version >= 2) {
    // done=0 asks the front end to wait for more features, so the line with done=1 has to stay the
    // last one.
    std::printf("feature done=0\n");
    std::printf("feature ping=1 setboard=1 name=1 analyze=1 memory=1 sigint=0 sigterm=0 variants=\"normal,fischerandom\"\n");
    // The numbers are default, minimum and maximum. Name and range come from the constants
    // option_command checks against, so what is offered here is what it accepts.
    std::printf("feature exclude=1 option=\"%s -spin %d 1 %d\"\n", MULTIPV_OPTION, search::root_selection.lines,
                search::MAX_LINES);
    std::printf("feature option=\"%s -combo %s /// %s\"\n", STYLE_OPTION, frame::style_name(frame::STYLE_CLASSIC),
                frame::style_name(frame::STYLE_MODERN));
    std::printf("feature option=\"%s -file %s\"\n", BOOK_FILE_OPTION, book::DEFAULT_BOOK);
    // A check option travels as 0 or 1, the two values option_command reads back.
    std::printf("feature option=\"%s -check %d\"\n", LIMIT_STRENGTH_OPTION, search::strength.limited ? 1 : 0);
    std::printf("feature option=\"%s -spin %d %d %d\"\n", ELO_OPTION, search::strength.elo, search::MIN_ELO,
                search::MAX_ELO);
    std::printf("feature myname=\"%s\" done=1\n", the_game->engine_name);
  }
  return 1;
}

// The number goes back unchanged, "ping 7" giving "pong 7", so the front end can tell which ping
// is answered.
int ping_command(int, const char* args) {
  const char* p = args;
  int n = 0;
  if (!next_int(p, n)) {
    frame::log_printf("ping-pong without a number\n");
    std::printf("pong\n");
    return 1;
  }
  frame::log_printf("ping-pong %d\n", n);
  std::printf("pong %d\n", n);
  return 1;
}

int name_command(int, const char* args) {
  const char* p = args;
  frame::log_printf("name %.*s\n", logged_length(args), args);
  next_word(p, the_game->opponent_name, sizeof the_game->opponent_name);
  return 1;
}

// The engine's own rating comes first: "rating 2000 1800" stores 2000 for the engine and 1800 for
// the opponent.
int rating_command(int, const char* args) {
  const char* p = args;
  frame::log_printf("rating %.*s\n", logged_length(args), args);
  next_int(p, the_game->engine_rating);
  next_int(p, the_game->opponent_rating);
  return 1;
}

// FLAG_KEEP_TABLES is also what reset_command requires; without it "reset" is refused as not legal
// now.
int fritz_command(int, const char*) {
  frame::set_flag(frame::FLAG_XBOARD | frame::FLAG_POST | frame::FLAG_KEEP_TABLES);
  return 1;
}

// The protocol's settings the engine has no use for: accepted and noted in the log.
int noted_command(int id, const char* args) {
  // Stays empty for an id without a case below, which is then logged with its name and arguments
  // only.
  const char* note = "";
  switch (id) {
    case CMD_CORES: note = "the engine searches with one thread"; break;
    case CMD_EGTPATH: note = "the engine uses no endgame tables"; break;
    case CMD_COMPUTER: note = "the opponent is a computer; the engine plays as ever"; break;
    case CMD_RANDOM: note = "the engine has no random mode; its play varies only through the book"; break;
    default: break;
  }
  frame::log_printf("%s: %s: %.*s\n", command_table[id].name, note, logged_length(args), args);
  return 1;
}

int no_action_command(int id, const char* args) {
  frame::log_printf("No action taken: %s %.*s\n", command_table[id].name, logged_length(args), args);
  return 1;
}

}  // namespace shell
