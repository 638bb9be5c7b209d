// Input while the engine searches: the pending-input test on standard input, and the
// handlers that read one line while thinking, pondering or analysing.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frame/frame.h"
#include "harness/harness.h"
#include "search/search.h"
#include "shell/shell.h"

namespace shell {

int input_pending = 0;
char analysis_move_line[sizeof static_inbuf];  // a move in algebraic form read during an analysis search

namespace {

bool announced = false;   // the kind of input has been logged
bool input_closed = false;  // the input has ended: the polls ask no more (a test run's searches run on)

// A test run from the command line reads no commands, so the end of its input lets its searches
// run on. In play the end of the input stops the search, the "bench" command's benchmark too.
bool command_line_run() { return frame::settings.test_mode != frame::TEST_NONE && !harness::bench_in_play; }

// The end of the input in play: the search stops (and a benchmark with it); the engine leaves
// at its next read.
void stop_at_end_of_input() {
  frame::request_stop();
  if (harness::bench_in_play) harness::bench_input_ended = true;
}

void announce_input_kind() {
  if (announced) return;
  announced = true;
  if (isatty(0))
    frame::log_printf("Unix - console input.\n");
  else
    frame::log_printf("Unix: pipe input. Forced *unbuffered* input.\n");
}

struct HandlerTexts {
  const char* read_error;
  const char* retry;
  const char* end_of_file;
};

constexpr HandlerTexts SEARCH_TEXTS = {"morv2:input:handle_search_input:fgets",
                                       "handle_search_input: fgets: %s. Retrying...",
                                       "EOF encountered while reading search input?"};
constexpr HandlerTexts PONDER_TEXTS = {"morv2:input:handle_ponder_input:fgets",
                                       "handle_ponder_input: fgets: %s. Retrying...",
                                       "EOF encountered while reading ponder input?"};
constexpr HandlerTexts ANALYSIS_TEXTS = {"morv2:input:handle_analysis_input:fgets",
                                         "handle_analysis_input: fgets: %s. Retrying...",
                                         "EOF encountered while reading analysis input?"};

// Reads one line into static_inbuf; false when there is none to act on: at the end of input
// (the search is then stopped) and for an over-long line, which is refused as a whole.
bool read_line(FILE* stream, const HandlerTexts& texts) {
  size_t bytes = 0;
  LineRead read;
  while ((read = read_input_line(stream, static_inbuf, sizeof static_inbuf, bytes)) == LineRead::ERROR) {
    const int e = errno;
    std::perror(texts.read_error);
    frame::log_printf_nl(texts.retry, std::strerror(e));
    std::clearerr(stream);
  }
  if (read == LineRead::END) {
    frame::log_printf_nl("%s", texts.end_of_file);
    std::clearerr(stream);
    input_pending = 0;  // nothing is left: the next poll asks the descriptor and meets the end
    if (command_line_run())
      input_closed = true;  // nobody will type during this test run
    else
      stop_at_end_of_input();
    return false;
  }
  // Counted in bytes read, not by strlen: a NUL byte in the line would leave input_pending
  // claiming input that is gone, and the next poll would block in the middle of a search.
  input_pending -= int(bytes);
  if (input_pending < 0) input_pending = 0;
  if (read == LineRead::TOO_LONG) {
    refuse_long_line(static_inbuf);
    return false;
  }
  return true;
}

// Recognises a coordinate move with the side to move at the root, whatever node polled.
int parse_root_move(const char* line, board::move_entry& move) {
  const int keep = board::turn;
  if (board::ply & 1) board::turn = board::other_colour(board::turn);
  const int r = parse_coord_move(line, move);
  board::turn = keep;
  return r;
}

// Runs a command during a search; one that must wait stops the search and is kept.
int run_or_put_aside(int id) {
  const int r = do_command(id);
  if (r == 0) {
    frame::put_aside(id);
    frame::request_stop();
  }
  return r;
}

}  // namespace

int check_input() {
  announce_input_kind();
  if (input_pending > 0) return input_pending;
  if (input_closed) return 0;
  pollfd fd = {0, POLLIN, 0};
  const int ready = poll(&fd, 1, 0);
  if (ready < 0) {
    if (errno != EINTR) frame::err_printf("check_input: code %d.\n", errno);
    return 0;
  }
  if (ready == 0) return 0;
  int waiting = 0;
  if (ioctl(0, FIONREAD, &waiting) == -1) waiting = 1;  // not a pipe or terminal: let the reader see
  // Readable with nothing to read: the front end closed the pipe, or the user typed the end.
  if (waiting == 0) {
    if (!command_line_run()) {
      if (!harness::bench_in_play) frame::fatal_printf("WIN32 - pipe is broken, exiting now.\n");
      stop_at_end_of_input();
    }
    input_closed = true;
    return 0;
  }
  input_pending = waiting;
  return input_pending;
}

void poll_input() {
  frame::end_if_terminated();
  switch (frame::search_state) {
    case frame::STATE_THINKING:
      if (check_input()) handle_search_input();
      break;
    case frame::STATE_PONDERING:
      if (check_input() && !frame::stop_search) handle_ponder_input();
      break;
    case frame::STATE_ANALYSING:
      if (check_input()) handle_analysis_input(stdin, user_move);
      break;
    default:
      break;
  }
}

void handle_search_input() {
  if (!read_line(stdin, SEARCH_TEXTS)) return;
  const int id = parse_command(static_inbuf);
  if (run_or_put_aside(id) != 0) frame::log_printf("Handled command %d (%s) while searching.\n", id, static_inbuf);
}

void handle_ponder_input() {
  user_move.move = 0;
  if (!read_line(stdin, PONDER_TEXTS)) return;
  if (parse_root_move(static_inbuf, user_move)) {
    if (is_expected_move(user_move))
      frame::set_search_state(frame::STATE_THINKING);  // ponder hit: this search becomes the engine's own
    else
      frame::request_stop();
    return;
  }
  run_or_put_aside(parse_command(static_inbuf));
}

int handle_analysis_input(FILE* stream, board::move_entry& move) {
  if (frame::stop_search) return 0;
  move.move = 0;
  if (!read_line(stream, ANALYSIS_TEXTS)) return 0;
  if (parse_root_move(static_inbuf, move)) {
    frame::request_stop();
    return 0;
  }
  // A move in algebraic form is read against the root position, which the search has left.
  if (board::san_form(static_inbuf)) {
    std::snprintf(analysis_move_line, sizeof analysis_move_line, "%s", static_inbuf);
    frame::request_stop();
    return 0;
  }
  return run_or_put_aside(parse_command(static_inbuf)) == 0 ? 0 : 1;
}

}  // namespace shell
