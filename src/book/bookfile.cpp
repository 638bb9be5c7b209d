// The book file: opening it by name or from the default places, telling its format by its
// content, checking it, and its status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "book/polyglot.h"
#include "frame/frame.h"

namespace book {

FILE* book_file = nullptr;                 // the open book, read with seek and read
BookFormat book_format = BookFormat::OWN;  // the format of the open book
char book_name[4096];                      // name the book was opened under (a path fits)
int32_t book_size = 0;                     // size of the open book in bytes

namespace {
bool damage_reported = false;  // the open book has been reported damaged
}  // namespace

void report_damage(const char* what) {
  if (damage_reported) return;
  damage_reported = true;
  frame::err_printf("book: %s is damaged (%s); it gives no moves.", book_name, what);
}

namespace {

// Opens `name` for reading as a book file: a regular file (a FIFO would block the engine, a
// directory holds no book) with a sound index, or a sound Polyglot book. nullptr, with the
// reason on standard error, when it is none; `missing_is_silent` keeps quiet about a file that
// does not exist.
FILE* open_book_file(const char* name, bool missing_is_silent, long& size, BookFormat& format) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer that never comes.
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (!(missing_is_silent && errno == ENOENT)) frame::err_printf("Unable to open (%s) book file: %s", "rb", name);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    frame::err_printf("Unable to open (%s) book file: %s (not a regular file)", "rb", name);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    close(fd);
    frame::err_printf_sys("Unable to open (%s) book file: %s", "rb", name);
    return nullptr;
  }
  size = long(st.st_size);
  const char* damage = nullptr;
  // The index holds 32-bit offsets, so a longer file cannot be a book.
  if (size < INDEX_BYTES) damage = "shorter than its index";
  else if (size > INT32_MAX) damage = "longer than a book can be";
  // Every entry is none (not positive) or the offset of a cluster count within the file.
  constexpr int INDEX_CHUNK = 2048;
  static_assert(INDEX_ENTRIES % INDEX_CHUNK == 0, "the index is read in whole chunks");
  for (int i = 0; !damage && i < INDEX_ENTRIES; i += INDEX_CHUNK) {
    int32_t entries[INDEX_CHUNK];
    if (std::fread(entries, 4, INDEX_CHUNK, file) != size_t(INDEX_CHUNK)) damage = "index unreadable";
    for (int k = 0; !damage && k < INDEX_CHUNK; ++k)
      if (entries[k] > 0 && (entries[k] < INDEX_BYTES || entries[k] > size - 4)) damage = "cluster offset outside the file";
  }
  format = BookFormat::OWN;
  // Not a book of the own format: perhaps a Polyglot book, told by its first entries. The
  // damage reported is that of the format the file looks like.
  if (damage && size <= INT32_MAX && polyglot::looks_like_one(file, size)) {
    damage = polyglot::damage(file, size);
    format = BookFormat::POLYGLOT;
    if (damage) {
      std::fclose(file);
      frame::err_printf("book: %s is a damaged Polyglot book (%s); it is not used.", name, damage);
      return nullptr;
    }
  }
  if (damage) {
    std::fclose(file);
    frame::err_printf("book: %s is damaged (%s); it is not used.", name, damage);
    return nullptr;
  }
  std::fseek(file, 0, SEEK_SET);
  return file;
}

// Makes the opened file the book.
int take_book(FILE* opened, const char* name, long size, BookFormat format, FILE** file) {
  *file = opened;
  book_size = int32_t(size);
  book_format = format;
  std::snprintf(book_name, sizeof book_name, "%s", name);
  return 1;
}

}  // namespace

int open_book(const char* name, FILE** file) {
  if (*file) std::fclose(*file);
  *file = nullptr;
  damage_reported = false;
  long size = 0;
  BookFormat format = BookFormat::OWN;
  FILE* opened = open_book_file(name, false, size, format);
  return opened ? take_book(opened, name, size, format, file) : 0;
}

int open_default_book(FILE** file) {
  if (*file) std::fclose(*file);
  *file = nullptr;
  damage_reported = false;
  char places[3][PATH_MAX];
  std::snprintf(places[0], sizeof places[0], "%s", DEFAULT_BOOK);
  int count = 1;
  if (const char* folder = frame::program_folder(); folder[0]) {
    std::snprintf(places[count++], sizeof places[0], "%s/%s", folder, DEFAULT_BOOK);
    std::snprintf(places[count++], sizeof places[0], "%s/%s/%s", folder, INSTALLED_BOOK_FOLDER, DEFAULT_BOOK);
  }
  for (int i = 0; i < count; ++i) {
    long size = 0;
    BookFormat format = BookFormat::OWN;
    FILE* opened = open_book_file(places[i], true, size, format);
    if (!opened) continue;
    // The status line names the file in use: a clean absolute path for the ones found away
    // from the working folder.
    char clean[PATH_MAX];
    const char* name = i > 0 && realpath(places[i], clean) ? clean : places[i];
    return take_book(opened, name, size, format, file);
  }
  if (count > 1)
    frame::log_printf("book: no usable %s in the working folder, in %s or in %s.\n", DEFAULT_BOOK,
                      frame::program_folder(), places[2]);
  else
    frame::log_printf("book: no usable %s in the working folder.\n", DEFAULT_BOOK);
  return 0;
}

int book_status() {
  if (!frame::flag(frame::FLAG_BOOK)) {
    std::printf("\tbook is off.\n");
    return 0;
  }
  if (!book_file) {
    std::printf("\tno book file is open.\n");
    return 0;
  }
  if (book_format == BookFormat::POLYGLOT) {
    polyglot::show_status();
    return 1;
  }
  std::printf("\tUsing: %s, size %ld (about %ld positions)\n", book_name, long(book_size),
              (long(book_size) - 131072) / 16);
  std::printf("%s\n", book_text);
  return 1;
}

}  // namespace book
