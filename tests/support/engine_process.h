// Drives the built engine through pipes from a fresh temporary working directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class EngineProcess {
 public:
  // Starts the engine with `args` in a new temporary directory (or in `dir` when given); the
  // engine is the build's copy unless `binary` names another.
  explicit EngineProcess(const std::vector<std::string>& args = {}, const std::string& dir = "",
                         const std::string& binary = "");
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  void send(const std::string& line);  // writes the line and a newline
  void send_bytes(const std::string& bytes);  // writes the bytes as they are
  void close_input();
  void signal(int number);  // sends the signal to the engine
  // Reads standard output until it holds `text` after the current read position; returns
  // everything read up to and including it, or "" on timeout.
  std::string expect(const std::string& text, double timeout_seconds = 10);
  // Reads whatever arrives within the time given.
  std::string drain(double seconds);
  // Waits for the process to end; returns its exit status, -1 on timeout, 128+n for signal n.
  int wait_exit(double timeout_seconds = 10);

  const std::string& out() const { return out_; }  // all standard output so far
  const std::string& err() const { return err_; }  // all standard error so far
  const std::string& dir() const { return dir_; }
  std::string read_file(const std::string& name) const;

 private:
  void pump(double timeout_seconds);
  int pid_ = -1;
  int in_ = -1, out_fd_ = -1, err_fd_ = -1;
  std::string out_, err_, dir_;
  size_t cursor_ = 0;
  int status_ = -2;
};

// A fresh temporary directory.
std::string make_temp_dir();

// Whether `text` holds `part`.
bool has(const std::string& text, const std::string& part);

// The bytes of a file, "" when it cannot be read; writing replaces the file.
std::string file_bytes(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Builds `dir`/book.bin from the PGN text `games` with the engine's own builder (book admin,
// create); returns the book's bytes.
std::string build_book(const std::string& dir, const std::string& games);

// The engine run over a test file holding `lines` (with `args` and "-f suite.epd") in a fresh
// directory, waited for until it ends.
struct SuiteRun {
  SuiteRun(const std::vector<std::string>& lines, std::vector<std::string> args);
  const std::string& out() const { return engine->out(); }
  std::string log() const { return engine->read_file("morv.log"); }

  std::string dir = make_temp_dir();
  std::unique_ptr<EngineProcess> engine;
  int status = -2;  // the exit status, -1 when the run did not end in time
};

}  // namespace testing_support
