// Fuzz target: the game loop and the command interpreter fed arbitrary input lines, starting
// in force mode. The input becomes the engine's standard input (a file), so edit mode, the
// book administration, analysis and the readers during a search all read it as they would
// read a front end. play() runs until the input is used up: the engine then ends through its
// end-of-input report, or earlier through "quit", which must then stand on a line of its own
// that fits the reader. Any other end of the program is a fault.
//
// Searches are kept short: search::iteration_hook cuts every search to two plies and makes the
// second look for input at its first node, as a long search does.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "fuzz/fuzz_support.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

// The first ply is searched undisturbed; the second polls at once; there is no third.
bool two_plies(int depth) {
  if (depth > 2) return false;
  auto& stats = eval::eval_stats;
  if (depth > 1 && stats.eval_count <= search::time_settings.poll_evals)
    stats.eval_count = search::time_settings.poll_evals + 1;
  return true;
}

// Lines that would make a run slow or read outside the scratch directory are left out:
// bogomips measures the machine for a second, and device files never end.
bool acceptable(const std::string& text) {
  return text.find("bog") == std::string::npos && text.find("/dev") == std::string::npos &&
         text.find("/proc") == std::string::npos && text.find("/sys") == std::string::npos;
}

void run_play(void*) { shell::play(); }

// Whether the input holds a line that can quit the engine: one that fits the reader, whose first
// word is "quit" or a prefix of it. An over-long line never quits, whatever its pieces say.
bool has_quit_line(const std::string& text) {
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (end - start <= shell::INPUT_LINE_SIZE - 1) {
      std::string line = text.substr(start, end - start);
      line = line.substr(0, line.find('\0'));  // the reader's C string ends at a NUL byte
      const size_t word = line.find_first_not_of(" \t\r\n");
      if (word != std::string::npos) {
        const std::string first = line.substr(word, line.find_first_of(" \t\r\n", word) - word);
        if (std::string("quit").rfind(first, 0) == 0) return true;
      }
    }
    start = end;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::start_engine(argc, argv);
  search::iteration_hook = two_plies;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!acceptable(text)) return 0;
  // A last empty line: a fault caused by the last real line happens before the input ends.
  text += "\n";
  fuzz::write_file("input.txt", text.data(), text.size());
  const int fd = open("input.txt", O_RDONLY);
  if (fd < 0 || dup2(fd, 0) != 0) fuzz::fail("cannot point standard input at the input");
  close(fd);
  std::clearerr(stdin);

  fuzz::reset_engine();
  frame::settings.flags |= frame::FLAG_FORCE;
  frame::settings.max_depth = 1;
  std::remove("book.bin");

  const int status = fuzz::run_catching_exit(run_play, nullptr);
  const off_t consumed = lseek(0, 0, SEEK_CUR);
  if (status == 0) {
    if (!has_quit_line(text)) fuzz::fail("the engine quit without a quit line");
    return 0;
  }
  if (status == 1 && consumed == off_t(text.size())) return 0;
  dprintf(2, "fuzz: the engine ended with status %d after %ld of %zu input bytes\n", status, long(consumed),
          text.size());
  fuzz::fail("unexpected end of the program");
}
