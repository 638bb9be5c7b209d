// XBoard and console commands on the clock and the depth: a time control ("level"), the
// clocks the front end reports ("time", "otim"), a fixed time per move ("st") and the depth
// ("sd", "depth").
#include <climits>
#include <cstdlib>

#include "frame/frame.h"
#include "search/search.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

namespace {

// A base time as the protocol writes it: minutes, or minutes:seconds.
bool next_base_time(const char*& p, int& seconds) {
  char word[32];
  if (!next_word(p, word, sizeof word)) return false;
  char* end = nullptr;
  const long minutes = std::strtol(word, &end, 10);
  if (end == word || minutes < 0) return false;
  long secs = 0;
  if (*end == ':') {
    const char* s = end + 1;
    secs = std::strtol(s, &end, 10);
    if (end == s || secs < 0 || secs > 59) return false;
  }
  if (*end || minutes > INT_MAX / 60) return false;
  const long total = minutes * 60 + secs;
  // The clock holds the base in centiseconds.
  if (total > INT_MAX / 100) return false;
  seconds = int(total);
  return true;
}

// The most seconds "st" takes, as for --time: 10^7 s.
constexpr double MAX_MOVE_SECONDS = 1e7;

}  // namespace

int depth_command(int, const char* args) {
  const char* p = args;
  next_int(p, frame::settings.max_depth, INT_MIN, search::MAX_SEARCH_PLY);  // no search goes deeper
  frame::log_printf("DEPTH set to: %d\n", frame::settings.max_depth);
  return 1;
}

int sd_command(int, const char* args) {
  const char* p = args;
  int depth = 0;
  if (!next_int(p, depth, INT_MIN, search::MAX_SEARCH_PLY) || depth < 1) return execution_failed();
  frame::settings.max_depth = depth;
  frame::log_printf("DEPTH set to: %d\n", depth);
  return 1;
}

int st_command(int, const char* args) {
  const char* p = args;
  char word[32];
  char* end = nullptr;
  const double seconds = next_word(p, word, sizeof word) ? std::strtod(word, &end) : 0;
  // In tenths, the unit of a fixed time per move; the most --time takes.
  if (!(seconds > 0) || *end || seconds > MAX_MOVE_SECONDS) return execution_failed();
  search::limits.set_move_time_tenths(seconds * 10 < 1 ? 1 : int(seconds * 10 + 0.5));
  frame::log_printf("Time per move: %g s.\n", search::limits.move_time / 10.0);
  return 1;
}

int level_command(int, const char* args) {
  const char* p = args;
  int moves = 0, base_seconds = 0, increment = 0;
  // A partial control would leave a half-changed clock; the whole line is refused instead.
  if (!next_int(p, moves) || !next_base_time(p, base_seconds) || !next_int(p, increment) || moves < 0 ||
      increment < 0)
    return execution_failed();
  search::limits.set_level(moves, base_seconds, increment);
  frame::log_printf("Set up %d %d match.\n", base_seconds / 60, increment);
  return 1;
}

int time_command(int, const char* args) {
  const char* p = args;
  int centiseconds = 0;
  if (next_int(p, centiseconds)) search::limits.set_own_clock_cs(centiseconds);
  return 1;
}

int otim_command(int, const char* args) {
  const char* p = args;
  int centiseconds = 0;
  if (next_int(p, centiseconds)) search::limits.set_opp_clock_cs(centiseconds);
  return 1;
}

}  // namespace shell
