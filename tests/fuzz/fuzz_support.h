// What the fuzz targets share: an engine started as main() starts it, in a scratch
// directory with its output silenced, and a trap for the engine's own exit() calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Starts the engine once per process, from LLVMFuzzerInitialize: scratch working directory
// (also TMPDIR), hash keys, small tables, the start position and a game record. Standard
// output and the engine's standard error go to /dev/null unless MORVELIN_FUZZ_VERBOSE is set.
// Relative paths among libFuzzer's arguments are made absolute before the directory changes.
void start_engine(int* argc, char*** argv);

// Puts the settings, the search state, the position, the game record and the book back as
// a freshly started engine has them.
void reset_engine();

// Runs `body` and returns -1 when it returns; when the engine calls exit() inside it, the
// call comes back here instead and its status is returned.
int run_catching_exit(void (*body)(void*), void* argument);

// The input as text: cut at its first NUL byte.
std::string input_text(const uint8_t* data, size_t size);

// Writes `bytes` to the file `name` in the working directory.
void write_file(const char* name, const void* bytes, size_t size);

// Reports a broken rule on the real standard error and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const char* what);

}  // namespace fuzz
