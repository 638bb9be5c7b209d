// Where the running binary lives, so that the files installed beside it can be found from
// any working folder.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "frame/frame.h"

namespace frame {

namespace {

char folder[PATH_MAX] = "";  // the binary's folder, "" while unknown

// The binary as the shell found it: a name with a slash is a path, a bare name is looked up
// along PATH. False when it cannot be found.
bool binary_from_name(const char* argv0, char* out) {
  if (!argv0 || !argv0[0]) return false;
  if (std::strchr(argv0, '/')) return realpath(argv0, out) != nullptr;
  const char* path = std::getenv("PATH");
  while (path && *path) {
    const char* end = std::strchr(path, ':');
    const size_t len = end ? size_t(end - path) : std::strlen(path);
    char candidate[PATH_MAX];
    const int n = std::snprintf(candidate, sizeof candidate, "%.*s/%s", int(len), len ? path : ".", argv0);
    if (n > 0 && n < int(sizeof candidate) && access(candidate, X_OK) == 0) return realpath(candidate, out) != nullptr;
    path = end ? end + 1 : nullptr;
  }
  return false;
}

}  // namespace

void find_program_folder(const char* argv0) {
  char binary[PATH_MAX];
  // Linux names the running binary itself, symbolic links resolved; elsewhere the start name serves.
  const ssize_t n = readlink("/proc/self/exe", binary, sizeof binary - 1);
  if (n > 0) {
    binary[n] = '\0';
  } else if (!binary_from_name(argv0, binary)) {
    folder[0] = '\0';
    return;
  }
  char* slash = std::strrchr(binary, '/');
  if (!slash) {
    folder[0] = '\0';
    return;
  }
  *slash = '\0';
  std::snprintf(folder, sizeof folder, "%s", binary[0] ? binary : "/");
}

const char* program_folder() { return folder; }

}  // namespace frame
