// Pipes to a child engine process, with time-outs on every read.
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef MORVELIN_BINARY
// Runs a child engine over three pipes and gathers what it prints. The constructor forks and wires
// the pipes, and send() and send_bytes() feed the child's input. expect(), drain() and wait_exit()
// loop over pump(), which appends arriving bytes to out_ and err_. A cursor in out_ marks what
// expect() and drain() have already handed over. A status_ of -2 means the child has not been
// reaped yet. The free functions build on this to run suites, build books and handle files in
// temporary directories.
#define MORVELIN_BINARY "morvelin"
#endif

namespace testing_support {

namespace {

// Monotonic time, so a change of the wall clock cannot stretch or cut short a deadline.
double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The working directories of this test program, removed when it ends.
struct TempDirs {
  std::vector<std::string> paths;
  ~TempDirs() {
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    std::error_code ignored;
    for (const auto& p : paths) std::filesystem::remove_all(p, ignored);
  }
};
TempDirs temp_dirs;

}  // namespace

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

SuiteRun::SuiteRun(const std::vector<std::string>& lines, std::vector<std::string> args) {
  std::ofstream f(dir + "/suite.epd");
  for (const auto& l : lines) f << l << "\n";
  // Closing flushes the buffered lines to disk before the engine starts reading the file.
  f.close();
  args.push_back("-f");
  args.push_back("suite.epd");
  engine = std::make_unique<EngineProcess>(args, dir);
  status = engine->wait_exit(120);
}

std::string make_temp_dir() {
  char dir[] = "/tmp/morvelin-e2e-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
  temp_dirs.paths.push_back(dir);
  return dir;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string build_book(const std::string& dir, const std::string& games) {
  write_file(dir + "/games.pgn", games);
  EngineProcess engine({}, dir);
  engine.send("book admin");
  engine.send("create games.pgn");
  engine.send("quit");
  // wait_exit() also collects the remaining output, so the search for the success message sees the
  // complete text.
  if (engine.wait_exit(30) != 0 || !has(engine.out(), "book contains "))
    throw std::runtime_error("the book of " + dir + " was not built: " + engine.out() + engine.err());
  return file_bytes(dir + "/book.bin");
}

EngineProcess::EngineProcess(const std::vector<std::string>& args, const std::string& dir, const std::string& binary)
    : dir_(dir.empty() ? make_temp_dir() : dir) {
  const std::string program = binary.empty() ? MORVELIN_BINARY : binary;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must drop its copy of in_pipe[1] in particular: while it held a write end of its
    // own input, it would never see end of file there.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    // The directory changes before execv, so a relative program path is resolved from dir_. Exit
    // status 126 marks a failed chdir, 127 a failed execv.
    if (chdir(dir_.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  in_ = in_pipe[1];
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  // Non-blocking reads let pump() empty a pipe until read() fails, rather than hang once the data
  // runs out.
  fcntl(out_fd_, F_SETFL, O_NONBLOCK);
  fcntl(err_fd_, F_SETFL, O_NONBLOCK);
  ::signal(SIGPIPE, SIG_IGN);
}

EngineProcess::~EngineProcess() {
  // Closing the input first gives the engine end of file and two seconds to leave by itself; after
  // that it is killed and reaped, so no zombie remains.
  if (in_ >= 0) close(in_);
  if (status_ == -2 && pid_ > 0) {
    if (wait_exit(2) == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

void EngineProcess::send(const std::string& line) { send_bytes(line + "\n"); }

void EngineProcess::send_bytes(const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(in_, p, left);
    // A write may take only part of the bytes, hence the loop. With SIGPIPE ignored, writing to an
    // ended engine fails here and the rest is dropped silently.
    if (n <= 0) return;
    p += n;
    left -= size_t(n);
  }
}

void EngineProcess::close_input() {
  if (in_ >= 0) close(in_);
  // The -1 keeps the destructor from closing the descriptor a second time.
  in_ = -1;
}

void EngineProcess::pump(double timeout_seconds) {
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (poll(fds, 2, int(timeout_seconds * 1000)) <= 0) return;
  char buf[4096];
  for (int i = 0; i < 2; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
    ssize_t n;
    while ((n = read(fds[i].fd, buf, sizeof buf)) > 0) (i == 0 ? out_ : err_).append(buf, size_t(n));
  }
}

void EngineProcess::signal(int number) {
  // Once reaped, the process number may belong to another process, so nothing is sent then.
  if (pid_ > 0 && status_ == -2) kill(pid_, number);
}

std::string EngineProcess::expect(const std::string& text, double timeout_seconds) {
  const double end = now_seconds() + timeout_seconds;
  for (;;) {
    // With out_ "abc ok\nxyz" and the cursor at 0, looking for "ok" returns "abc ok" and moves the
    // cursor to 6. A timeout leaves the cursor alone, so a later call can still find the text.
    size_t at = out_.find(text, cursor_);
    if (at != std::string::npos) {
      std::string got = out_.substr(cursor_, at + text.size() - cursor_);
      cursor_ = at + text.size();
      return got;
    }
    double left = end - now_seconds();
    if (left <= 0) return "";
    pump(left < 0.05 ? left : 0.05);
  }
}

std::string EngineProcess::drain(double seconds) {
  const double end = now_seconds() + seconds;
  while (now_seconds() < end) pump(0.02);
  std::string got = out_.substr(cursor_);
  cursor_ = out_.size();
  return got;
}

int EngineProcess::wait_exit(double timeout_seconds) {
  if (status_ != -2) return status_;
  const double end = now_seconds() + timeout_seconds;
  for (;;) {
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Output written just before the exit may still sit in the pipes; it is taken in before the
      // status is returned.
      pump(0);
      // A child ended by signal 9 gives 128 + 9 = 137. On a timeout status_ stays -2, so the wait
      // can be repeated.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (now_seconds() > end) return -1;
    pump(0.02);
  }
}

std::string EngineProcess::read_file(const std::string& name) const {
  std::ifstream f(dir_ + "/" + name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace testing_support
