// The program frame: settings defaults, the diagnostic log with repeat compression,
// error reports with their exit statuses, the interrupt handler and the orderly end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "frame/frame.h"

namespace frame {

Settings settings;
const char* log_file_name = "morv.log";

int search_state = STATE_IDLE;
bool stop_search = false;
int saved_command = 0;

namespace {

constexpr size_t MESSAGE_SIZE = 512;  // room for a formatted message with its newline and end
constexpr size_t COMPARED = 127;      // leading characters that make a message a repeat of the last

FILE* log_file = nullptr;             // the open log, or none
bool log_unusable = false;            // the log could not be opened: the engine runs without it
bool write_failure_reported = false;  // a failed log write has been reported
char last_logged[COMPARED + 1] = "";  // the last text written to the log
unsigned repeats = 0;                 // copies of the last text offered since and not written

void format_message(char* buffer, const char* format, va_list args) {
  std::vsnprintf(buffer, MESSAGE_SIZE, format, args);
}

volatile sig_atomic_t terminate_requested = 0;  // SIGTERM came

// The shared reporter of err_printf, fatal_printf and reply_printf: the log and `stream`.
void report(FILE* stream, bool with_system_error, const char* format, va_list args) {
  const int saved_errno = errno;
  char buffer[MESSAGE_SIZE];
  format_message(buffer, format, args);
  size_t len = std::strlen(buffer);
  if (with_system_error) {
    std::snprintf(buffer + len, MESSAGE_SIZE - len, ": %s", std::strerror(saved_errno));
    len = std::strlen(buffer);
  }
  if (len < MESSAGE_SIZE - 1) {
    buffer[len] = '\n';
    buffer[len + 1] = '\0';
  }
  std::fflush(stdout);
  log_line(buffer);
  std::fputs(buffer, stream);
  std::fflush(nullptr);
}

// Opens the log for appending without waiting: the open of a FIFO would block until a reader
// came, so only a file (or a device such as /dev/null) is taken. nullptr, with `why`, otherwise.
FILE* open_log_file(const char*& why) {
  const int fd = open(log_file_name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A FIFO that nobody reads refuses a writer that will not wait.
    why = errno == ENXIO ? "not a regular file" : std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    close(fd);
    why = "not a regular file";
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "a");
  if (!file) {
    why = std::strerror(errno);
    close(fd);
  }
  return file;
}

}  // namespace

void set_defaults() {
  std::memset(&settings, 0, sizeof settings);
  settings.max_depth = DEFAULT_MAX_DEPTH;
  settings.new_depth = DEFAULT_MAX_DEPTH;
  settings.flags = DEFAULT_FLAGS;
  settings.hash_exponent = DEFAULT_HASH_EXPONENT;
}

int style_from_name(const char* name) {
  if (strcasecmp(name, "classic") == 0) return STYLE_CLASSIC;
  if (strcasecmp(name, "modern") == 0) return STYLE_MODERN;
  return -1;
}

const char* style_name(int style) { return style == STYLE_MODERN ? "Modern" : "Classic"; }

int log_open() {
  if (log_file) return 1;
  // Said once: a log that cannot be opened is not tried again for every message.
  if (log_unusable) return 0;
  const char* why = nullptr;
  log_file = open_log_file(why);
  if (!log_file) {
    std::fprintf(stderr, "Could not open log file %s: %s\n", log_file_name, why);
    log_unusable = true;
    return 0;
  }
  std::setvbuf(log_file, nullptr, _IONBF, 0);
  log_printf("Morvelin %s (%s %s).\n", ENGINE_VERSION, __DATE__, __TIME__);
  return 1;
}

void log_line(const char* text) {
  if (!log_file && !log_open()) return;
  if (std::strncmp(text, last_logged, COMPARED) == 0) {
    ++repeats;
    return;
  }
  if (repeats > 0) {
    std::fprintf(log_file, "M2: Last message repeated %u times.\n", repeats);
    repeats = 0;
  }
  std::snprintf(last_logged, sizeof last_logged, "%s", text);
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%s", std::ctime(&now));
  stamp[std::strcspn(stamp, "\n")] = '\0';
  // A full disk fails every write alike: the first failure is reported, the log goes on trying.
  if (std::fprintf(log_file, "M2: %s: %s", stamp, text) < 0 && !write_failure_reported) {
    write_failure_reported = true;
    std::fprintf(stderr, "Error writing log message: %s\n", std::strerror(errno));
  }
}

void log_printf(const char* format, ...) {
  char buffer[MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  format_message(buffer, format, args);
  va_end(args);
  log_line(buffer);
}

void log_printf_nl(const char* format, ...) {
  char buffer[MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  format_message(buffer, format, args);
  va_end(args);
  size_t len = std::strlen(buffer);
  if (len < MESSAGE_SIZE - 1) {
    buffer[len] = '\n';
    buffer[len + 1] = '\0';
  }
  log_line(buffer);
}

void log_close() {
  if (!log_file) return;
  log_printf("Closing log.\n");
  if (std::fclose(log_file) != 0) std::perror("Close failed.");
  log_file = nullptr;
}

void err_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(stderr, false, format, args);
  va_end(args);
}

void err_printf_sys(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(stderr, true, format, args);
  va_end(args);
}

void reply_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(flag(FLAG_XBOARD) ? stdout : stderr, false, format, args);
  va_end(args);
}

void fatal_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(stderr, false, format, args);
  va_end(args);
  std::exit(1);
}

void fatal_printf_sys(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(stderr, true, format, args);
  va_end(args);
  std::exit(1);
}

void abort_printf(const char* format, ...) {
  char buffer[MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  format_message(buffer, format, args);
  va_end(args);
  log_line(buffer);
  std::exit(2);
}

void quit_program() {
  log_printf("Exiting.\n");
  std::fflush(nullptr);
  log_close();
  std::exit(0);
}

void sigint_handler(int) { std::signal(SIGINT, sigint_handler); }

volatile sig_atomic_t waiting_for_input = 0;

void end_if_terminated() {
  if (!terminate_requested) return;
  log_printf("Terminated by the front end (SIGTERM).\n");
  quit_program();
}

namespace {

// While a reader waits nothing else runs: the engine can end from here.
void sigterm_handler(int) {
  terminate_requested = 1;
  if (waiting_for_input) end_if_terminated();
}

}  // namespace

void install_signal_handlers() {
  if (std::signal(SIGINT, sigint_handler) == SIG_ERR) log_printf("Can't establish sigint handler");
  struct sigaction action {};
  action.sa_handler = sigterm_handler;
  action.sa_flags = SA_RESTART;  // other reads go on: the engine ends at its next look at the input
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGTERM, &action, nullptr) != 0) log_printf("Can't establish sigterm handler");
}

}  // namespace frame
