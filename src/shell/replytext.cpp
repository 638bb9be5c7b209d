// The front end's own text in the engine's replies: control bytes written out, and the line
// an error reply names shown without its line end, NUL bytes and all.
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace shell {

const char* escape_controls(const char* text, size_t length, char* out, size_t size) {
  constexpr size_t ESCAPE_LENGTH = 4;  // \xNN
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool control = c < 0x20 || c == 0x7f;
    // A cut text ends before the byte that does not fit, never inside an escape.
    if (n + (control ? ESCAPE_LENGTH : 1) >= size) break;
    if (control)
      n += size_t(std::snprintf(out + n, size - n, "\\x%02x", c));
    else
      out[n++] = char(c);
  }
  if (size > 0) out[n] = '\0';
  return out;
}

const char* shown_line(const char* buffer, size_t size, char* out, size_t out_size) {
  // The reader stops at the newline and clears the rest of its buffer: the line ends at its
  // newline, or (the input's last line, or one cut short) after its last byte that is not NUL.
  const void* newline = std::memchr(buffer, '\n', size);
  size_t length = newline ? size_t(static_cast<const char*>(newline) - buffer) : size;
  if (!newline)
    while (length > 0 && buffer[length - 1] == '\0') --length;
  // A "\r\n" line end is the line end too.
  if (newline && length > 0 && buffer[length - 1] == '\r') --length;
  return escape_controls(buffer, length, out, out_size);
}

}  // namespace shell
