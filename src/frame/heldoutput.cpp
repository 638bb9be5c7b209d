// Start-up output held back until the front end's first line shows which protocol it speaks:
// a UCI client must read nothing on standard output but the protocol.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "frame/frame.h"

namespace frame {

namespace {

int saved_stdout = -1;      // the real standard output while the start-up text is held, else -1
FILE* held = nullptr;       // the file that takes the start-up text meanwhile
bool exit_hook_set = false;  // release_output is registered to run at exit
bool logged = false;         // the start-up text went to the log

void release_at_exit() { release_output(false); }

// Copies what was held to the log, line by line, or to `fd`.
void copy_held(bool to_log, int fd) {
  std::rewind(held);
  char chunk[512];
  if (to_log) {
    while (std::fgets(chunk, sizeof chunk, held)) log_printf_nl("start-up output: %.*s", int(std::strcspn(chunk, "\n")), chunk);
    return;
  }
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, held)) > 0) {
    for (size_t done = 0; done < got;) {
      const ssize_t n = write(fd, chunk + done, got - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }
}

}  // namespace

void hold_output() {
  if (saved_stdout >= 0 || isatty(STDIN_FILENO)) return;
  std::fflush(stdout);
  held = std::tmpfile();
  if (!held) return;  // no room for a temporary file: the text goes out at once, as at a terminal
  saved_stdout = dup(STDOUT_FILENO);
  if (saved_stdout < 0 || dup2(fileno(held), STDOUT_FILENO) < 0) {
    if (saved_stdout >= 0) close(saved_stdout);
    saved_stdout = -1;
    std::fclose(held);
    held = nullptr;
    return;
  }
  if (!exit_hook_set) exit_hook_set = std::atexit(release_at_exit) == 0;
}

bool output_held() { return saved_stdout >= 0; }

bool output_logged() { return logged; }

void release_output_without_input(int ms) {
  if (saved_stdout < 0) return;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, ms) == 0) release_output(false);
}

void release_output(bool to_log) {
  if (saved_stdout < 0) return;
  std::fflush(stdout);
  dup2(saved_stdout, STDOUT_FILENO);
  copy_held(to_log, STDOUT_FILENO);
  logged = to_log;
  close(saved_stdout);
  saved_stdout = -1;
  std::fclose(held);
  held = nullptr;
}

}  // namespace frame
