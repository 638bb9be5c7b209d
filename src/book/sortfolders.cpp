// The sort folders of book builds: named for what they hold and for the process that made them,
// so that the folder of a build killed before it could clean up is known by its dead process.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "frame/frame.h"

namespace book {

namespace {

constexpr size_t PATH_SIZE = 1024;

// The files a build makes in its folder: "moves", the records as read, and "sort.N", its runs.
bool is_sort_file_name(const char* name) {
  if (!std::strcmp(name, "moves")) return true;
  constexpr size_t RUN = 5;  // "sort."
  if (std::strncmp(name, "sort.", RUN) != 0 || !name[RUN]) return false;
  for (const char* p = name + RUN; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

// The process id in a sort folder's name, SORT_FOLDER_PREFIX<pid>.XXXXXX; 0 for another name.
pid_t sort_folder_owner(const char* name) {
  const size_t prefix = std::strlen(SORT_FOLDER_PREFIX);
  if (std::strncmp(name, SORT_FOLDER_PREFIX, prefix) != 0) return 0;
  char* end = nullptr;
  errno = 0;
  const long pid = std::strtol(name + prefix, &end, 10);
  if (end == name + prefix || *end != '.' || errno == ERANGE || pid <= 0 || pid > INT_MAX) return 0;
  return pid_t(pid);
}

}  // namespace

void remove_dead_sort_folders(const char* tmp) {
  DIR* folder = opendir(tmp);
  if (!folder) return;
  char path[PATH_SIZE], file[2 * PATH_SIZE];
  for (dirent* e = readdir(folder); e; e = readdir(folder)) {
    const pid_t owner = sort_folder_owner(e->d_name);
    if (owner == 0 || owner == getpid()) continue;
    // A process that lives, or may (another user's), keeps its folder.
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    if (std::snprintf(path, sizeof path, "%s/%s", tmp, e->d_name) >= int(sizeof path)) continue;
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    if (DIR* sort_folder = opendir(path)) {
      for (dirent* f = readdir(sort_folder); f; f = readdir(sort_folder)) {
        if (!is_sort_file_name(f->d_name)) continue;
        std::snprintf(file, sizeof file, "%s/%s", path, f->d_name);
        unlink(file);
      }
      closedir(sort_folder);
    }
    // A folder that holds anything else stays.
    if (rmdir(path) == 0) frame::log_printf("book_up: removed %s, left by a build that was killed.\n", path);
  }
  closedir(folder);
}

}  // namespace book
