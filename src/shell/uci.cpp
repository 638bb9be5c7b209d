// The UCI protocol's frame: entering it, the engine's announcement, the line reader, the loop
// that reads commands, the input hook of its searches, and the small commands.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frame/frame.h"
#include "search/search.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

char uci_line[UCI_LINE_SIZE];  // the UCI command line being carried out, without its line end
bool uci_debug = false;        // "debug on": the engine says more in info strings

namespace {

constexpr const char* AUTHOR = "the Morvelin developers";

void print_identity() {
  std::printf("id name %s\nid author %s\n", frame::ENGINE_NAME, AUTHOR);
  print_uci_options();
  std::printf("uciok\n");
  std::fflush(stdout);
}

// Runs what the loop read, then whatever a search put aside meanwhile (its line is still in
// uci_line: a search reads no further once it has put a command aside).
void run_uci_line() {
  int id = parse_uci_line();
  for (;;) {
    if (do_command(id) == -1) frame::log_printf("uci: command %d failed.\n", id);
    if (!frame::saved_command) return;
    id = frame::saved_command;
    frame::clear_saved_command();
  }
}

}  // namespace

void uci_info(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The front end's own words come back in many of these: none of its control bytes goes back raw.
  char shown[2 * sizeof text];
  std::printf("info string %s\n", escape_controls(text, std::strlen(text), shown, sizeof shown));
  std::fflush(stdout);
}

bool read_uci_line() {
  size_t bytes = 0;
  LineRead read;
  while ((read = read_input_line(stdin, uci_line, sizeof uci_line, bytes)) == LineRead::ERROR) {
    std::perror("morv2:input:read_uci_line");
    std::clearerr(stdin);
  }
  input_pending = input_pending > int(bytes) ? input_pending - int(bytes) : 0;
  if (read == LineRead::END) {
    std::clearerr(stdin);
    uci_line[0] = '\0';
    return false;
  }
  size_t n = std::strlen(uci_line);
  while (n > 0 && is_blank(uci_line[n - 1])) --n;
  uci_line[n] = '\0';
  frame::log_printf("uci< %.200s\n", uci_line);
  if (read == LineRead::TOO_LONG) {
    // A cut line could be a different command (a position without its last moves): none of it runs.
    uci_info("a line of %zu characters was ignored: the longest is %d", bytes - 1, UCI_LINE_SIZE - 2);
    uci_line[0] = '\0';
  }
  return true;
}

bool wait_for_uci_line() {
  frame::waiting_for_input = 1;
  frame::end_if_terminated();
  const bool read = read_uci_line();
  frame::waiting_for_input = 0;
  return read;
}

int parse_uci_line() {
  char* p = uci_line;
  for (;;) {
    while (*p && is_blank(*p)) ++p;
    const int id = parse_command(p);
    if (id != CMD_UNKNOWN || command_error == ERR_EMPTY) {
      if (p != uci_line) {
        // The protocol asks for the rest of a line whose first words are unknown to be read on;
        // blanks before the command are no words and pass without a note.
        int skipped = int(p - uci_line);
        while (skipped > 0 && is_blank(uci_line[skipped - 1])) --skipped;
        if (skipped > 0) uci_info("ignored before \"%s\": %.*s", command_table[id].name, skipped, uci_line);
        std::memmove(uci_line, p, std::strlen(p) + 1);
      }
      return id;
    }
    while (*p && !is_blank(*p)) ++p;
    while (*p && is_blank(*p)) ++p;
    if (!*p) {
      command_error = ERR_UNKNOWN;
      return CMD_UNKNOWN;
    }
  }
}

int uci_command_failed(const char* name) {
  switch (command_error) {
    case ERR_EMPTY: break;
    case ERR_NOT_LEGAL: uci_info("%s is not possible now", name); break;
    case ERR_FAILED: uci_info("command failed: %.400s", uci_line); break;
    default: uci_info("unknown command: %.400s", uci_line); break;
  }
  return -1;
}

void uci_poll_input() {
  frame::end_if_terminated();
  if (!check_input()) return;
  if (!read_uci_line()) {
    // The front end has gone: the search ends, and the loop meets the end of input again.
    frame::request_stop();
    return;
  }
  const int id = parse_uci_line();
  if (do_command(id) == 0) {
    frame::put_aside(id);
    frame::request_stop();
  }
}

void uci_loop() {
  search::input_hook = uci_poll_input;
  for (;;) {
    if (!wait_for_uci_line()) frame::fatal_printf("EOF encountered while reading input.");
    run_uci_line();
  }
}

// ---------------------------------------------------------------- the small commands

int uci_command(int, const char*) {
  // Asked again in UCI mode, even during a search, the engine announces itself again and searches on.
  if (frame::flag(frame::FLAG_UCI)) {
    print_identity();
    return 1;
  }
  // Entering UCI from another mode waits for the search to end.
  if (frame::search_state != frame::STATE_IDLE) return 0;
  // The console's prompt is still open on the line: the announcement starts on a line of its own.
  if (prompt_open) std::printf("\n");
  frame::set_flag(frame::FLAG_UCI | frame::FLAG_POST);
  frame::clear_flag(frame::FLAG_XBOARD);
  frame::log_printf("UCI mode.\n");
  print_identity();
  uci_loop();
}

int isready_command(int, const char*) {
  std::printf("readyok\n");
  return 1;
}

int ucinewgame_command(int, const char*) {
  search::new_position(nullptr);
  search::time_defaults();
  if (!init_the_game(&the_game)) frame::fatal_printf("init_the_game");
  uci_game_at_start();
  frame::log_printf("NEW game.\n");
  return 1;
}

int stop_command(int, const char*) {
  if (frame::search_state != frame::STATE_IDLE) frame::request_stop();
  return 1;
}

int ponderhit_command(int, const char*) {
  if (frame::search_state != frame::STATE_PONDERING) {
    uci_info("ponderhit ignored: the engine is not pondering");
    return 1;
  }
  // The search goes on as the engine's own; its budget counts from now (search::ponder_hit_budget).
  frame::set_search_state(frame::STATE_THINKING);
  return 1;
}

int debug_command(int, const char* args) {
  const char* p = args;
  if (std::strcmp(p, "on") == 0) {
    uci_debug = true;
  } else if (std::strcmp(p, "off") == 0) {
    uci_debug = false;
  } else {
    uci_info("debug takes on or off, not \"%.100s\"", p);
    return -1;
  }
  uci_info("debug %s", uci_debug ? "on" : "off");
  return 1;
}

int register_command(int, const char*) {
  uci_info("Morvelin needs no registration");
  return 1;
}

}  // namespace shell
