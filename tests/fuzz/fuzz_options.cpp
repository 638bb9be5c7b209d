// Fuzz target: the command line. The input's lines are the arguments after the program name.
// read_options must answer 1 or -1, or end the program with status 0 (help and version),
// and leave settings the engine can start with.
#include <getopt.h>

#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "frame/frame.h"
#include "fuzz/fuzz_support.h"
#include "harness/harness.h"
#include "search/search.h"

namespace {

constexpr size_t MAX_ARGUMENTS = 24;

struct OptionsRun {
  std::vector<char*> argv;
  int result;
};

void read(void* argument) {
  auto* run = static_cast<OptionsRun*>(argument);
  run->result = harness::read_options(int(run->argv.size()) - 1, run->argv.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = fuzz::input_text(data, size);
  if (text.find("/dev") != std::string::npos || text.find("/proc") != std::string::npos) return 0;
  std::vector<std::string> words = {"morvelin"};
  for (size_t start = 0; start <= text.size() && words.size() <= MAX_ARGUMENTS;) {
    const size_t end = std::min(text.find('\n', start), text.size());
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  OptionsRun run{{}, 0};
  for (std::string& w : words) run.argv.push_back(w.data());
  run.argv.push_back(nullptr);

  fuzz::reset_engine();
  // A fresh scan of a new argument vector, as at the start of a program.
  optind = 0;
  const int status = fuzz::run_catching_exit(read, &run);
  if (status != -1 && status != 0) fuzz::fail("the options ended the program with an error status");
  if (status == -1 && run.result != 1 && run.result != -1) fuzz::fail("read_options answered neither 1 nor -1");

  const frame::Settings& s = frame::settings;
  if (strnlen(s.test_file, sizeof s.test_file) == sizeof s.test_file) fuzz::fail("test file name not ended");
  if (s.test_mode < frame::TEST_NONE || s.test_mode > frame::TEST_BENCH) fuzz::fail("test mode out of range");
  if (s.hash_exponent < 0) fuzz::fail("negative table exponent");
  if (search::limits.move_time < 0) fuzz::fail("negative time per move");
  return 0;
}
