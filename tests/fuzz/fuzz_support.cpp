// The engine set up for fuzzing, the exit() trap and small file helpers.
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

std::jmp_buf exit_jump;     // where an engine exit() inside a run comes back to
bool exit_armed = false;    // a run is going on
int exit_status = 0;        // the status the engine wanted to exit with
std::string scratch_dir;    // the working directory of this process

void remove_scratch_dir() {
  std::error_code ignored;
  if (!scratch_dir.empty()) std::filesystem::remove_all(scratch_dir, ignored);
}

// /dev/shm keeps the book builder's files in memory; elsewhere the usual temporary directory.
std::string scratch_base() {
  if (const char* base = std::getenv("MORVELIN_FUZZ_TMP")) return base;
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && tmp[0]) return tmp;
  return "/tmp";
}

// libFuzzer reads its corpus and writes its findings after this process has moved to the
// scratch directory: relative paths among the arguments are made absolute first, and the
// findings go to the directory the fuzzer was started in unless a prefix is given.
void make_paths_absolute(int* argc, char*** argv) {
  static std::vector<std::string> words;
  static std::vector<char*> pointers;
  const std::string here = std::filesystem::current_path().string() + "/";
  bool prefix_given = false;
  for (int i = 0; i < *argc; ++i) {
    std::string w = (*argv)[i];
    const auto absolute = [&](const std::string& path) { return path.empty() || path[0] == '/' ? path : here + path; };
    if (i > 0 && w[0] != '-') {
      w = absolute(w);
    } else {
      for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
        const size_t n = std::strlen(flag);
        if (w.compare(0, n, flag) == 0) {
          w = flag + absolute(w.substr(n));
          if (flag[1] == 'a') prefix_given = true;
        }
      }
    }
    words.push_back(w);
  }
  if (!prefix_given) words.push_back("-artifact_prefix=" + here);
  for (std::string& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  *argc = int(words.size());
  *argv = pointers.data();
}

}  // namespace

// The links of the targets route exit() here (-Wl,--wrap=exit).
extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (!exit_armed) __real_exit(status);
  exit_armed = false;
  exit_status = status;
  std::longjmp(exit_jump, 1);
}

namespace fuzz {

void start_engine(int* argc, char*** argv) {
  make_paths_absolute(argc, argv);
  std::string dir = scratch_base() + "/morvelin-fuzz-XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) fail("cannot make a scratch directory");
  scratch_dir = dir;
  std::atexit(remove_scratch_dir);
  setenv("TMPDIR", dir.c_str(), 1);

  if (!std::getenv("MORVELIN_FUZZ_VERBOSE")) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    close(null_fd);
    // libFuzzer and the sanitizers write to descriptor 2 itself; only the engine's stream goes.
    stderr = std::fopen("/dev/null", "w");
    frame::log_file_name = "/dev/null";
  }
  // The pending-input test and the readers rely on stdio not reading ahead, as in main().
  std::setvbuf(stdin, nullptr, _IONBF, 0);

  frame::set_defaults();
  search::input_hook = shell::poll_input;
  board::init_hash_keys();
  frame::settings.hash_exponent = 10;
  if (!search::allocate_tables(10, eval::START_PAWN_ENTRIES, true)) fail("no hash tables");
  reset_engine();
}

void reset_engine() {
  frame::set_defaults();
  search::input_hook = shell::poll_input;  // a run that entered UCI mode installed that protocol's reader
  frame::settings.hash_exponent = 10;
  frame::settings.flags &= ~frame::FLAG_BOOK;
  frame::search_state = frame::STATE_IDLE;
  frame::stop_search = 0;
  frame::saved_command = 0;
  shell::input_pending = 0;
  search::null_move_made = 0;
  search::limits = search::Limits{};
  search::time_settings = search::TimeSettings{};
  if (book::book_file) std::fclose(book::book_file);
  book::book_file = nullptr;
  book::book_strategy = 5;
  book::book_accept_mask = 0xffffff1c;
  book::book_reject_mask = 0x3;
  book::book_min_played = 1;
  book::book_min_fraction = 0.005f;
  search::new_position(nullptr);
  if (!shell::init_the_game(&shell::the_game)) fail("no game record");
}

int run_catching_exit(void (*body)(void*), void* argument) {
  exit_armed = true;
  if (setjmp(exit_jump) != 0) return exit_status;
  body(argument);
  exit_armed = false;
  return -1;
}

std::string input_text(const uint8_t* data, size_t size) {
  const void* nul = std::memchr(data, 0, size);
  const size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
  return std::string(reinterpret_cast<const char*>(data), length);
}

void write_file(const char* name, const void* bytes, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) fail("cannot write a scratch file");
  if (size && std::fwrite(bytes, 1, size, f) != size) fail("cannot write a scratch file");
  std::fclose(f);
}

void fail(const char* what) {
  dprintf(2, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace fuzz
