// A test environment: each test binary runs in its own temporary directory, so the log
// and any files land there, with the hash keys and tables of a started engine.
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/shell.h"

namespace testing_support {

namespace {

// Prepares a whole test binary once and offers helpers that work on the engine's global board
// state. The environment moves the process into a temporary directory, then sets defaults, hash
// keys and tables before a first position is set up. setup(), play() and perft() then act on that
// shared board, while begin_capture() and end_capture() form a pair around redirected standard
// output.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char dir[] = "/tmp/morvelin-unit-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    ASSERT_EQ(chdir(dir), 0);
    frame::set_defaults();
    search::input_hook = shell::poll_input;  // the searches read input as the engine's do
    board::init_hash_keys();
    ASSERT_TRUE(search::allocate_tables(16, eval::START_PAWN_ENTRIES, true));
    search::new_position(nullptr);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::string dir_;
};

// Initialising this constant registers the environment before main() runs; GoogleTest takes
// ownership of the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

int saved_stdout = -1;
char capture_path[] = "/tmp/morvelin-capture-XXXXXX";

}  // namespace

void setup(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  search::new_position(buffer.data());
}

namespace {

// Moves of this level occupy move_stack from start up to end, and the recursion generates its own
// from end on, so the levels never overlap. From the usual starting position, depth 1 gives 20 and
// depth 2 gives 400.
uint64_t perft_from(int depth, int start) {
  using namespace board;
  if (depth == 0) return 1;
  const int end = gen_moves(turn, start);
  uint64_t count = 0;
  for (int i = start; i < end; ++i) {
    if (make_move(move_stack[i], ply)) {
      ++ply;
      turn = board::other_colour(turn);
      count += perft_from(depth - 1, end);
      --ply;
      turn = board::other_colour(turn);
    }
    // Undone even when make_move() refused the move, and with ply back at the value it was made
    // with.
    Undo_move(move_stack[i], ply);
  }
  clear_moves(start, end);
  return count;
}

}  // namespace

uint64_t perft(int depth) { return perft_from(depth, 0); }

void play(const std::string& san) {
  using namespace board;
  move_entry m{};
  ASSERT_EQ(parse_san_move(san.c_str(), m), 1) << san;
  ASSERT_EQ(make_move(m, 0), 1) << san;
  // The move was made at ply 0 and its resulting state lies in entry 1; copying it down makes the
  // new position the root for the next call.
  ply_states[0] = ply_states[1];
  turn = board::other_colour(turn);
}

std::string log_text() {
  std::ifstream f(frame::log_file_name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string begin_capture() {
  std::fflush(stdout);
  // mkstemp() overwrites the X characters with the chosen name, so the template is restored for
  // each capture.
  std::strcpy(capture_path, "/tmp/morvelin-capture-XXXXXX");
  int fd = mkstemp(capture_path);
  // There is one slot for the real output, so captures cannot be nested.
  saved_stdout = dup(1);
  dup2(fd, 1);
  close(fd);
  return {};
}

std::string end_capture() {
  // Text still buffered must reach the capture file before descriptor 1 points back at the real
  // output.
  std::fflush(stdout);
  dup2(saved_stdout, 1);
  close(saved_stdout);
  std::string text;
  if (FILE* f = std::fopen(capture_path, "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  std::remove(capture_path);
  return text;
}

}  // namespace testing_support
