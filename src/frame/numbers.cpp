// Numbers from outside the engine (the front end, the user, the command line) read into bounds
// before anything computes with them.
#include <cstdint>
#include <cstdlib>

#include "frame/frame.h"

namespace frame {

bool read_bounded(const char* text, int64_t lo, int64_t hi, int64_t& value, const char** end) {
  char* stop = nullptr;
  // strtoll holds a number of any length at LLONG_MIN or LLONG_MAX: the bounds take it from there.
  const long long v = std::strtoll(text, &stop, 10);
  if (stop == text) return false;
  value = v < lo ? lo : v > hi ? hi : int64_t(v);
  if (end) *end = stop;
  return true;
}

bool read_bounded_int(const char* text, int lo, int hi, int& value, const char** end) {
  int64_t v = 0;
  if (!read_bounded(text, lo, hi, v, end)) return false;
  value = int(v);
  return true;
}

bool read_whole_int(const char* text, int lo, int hi, int& value) {
  char* stop = nullptr;
  const long long v = std::strtoll(text, &stop, 10);
  if (stop == text || v < lo || v > hi) return false;
  while (*stop == ' ' || *stop == '\t' || *stop == '\n' || *stop == '\r') ++stop;
  if (*stop) return false;
  value = int(v);
  return true;
}

}  // namespace frame
