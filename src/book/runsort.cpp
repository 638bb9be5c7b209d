// The external sort of a book build: records buffered into a file, cut into sorted runs, and
// merged back through a heap of the runs' next records.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "book/runsort.h"
#include "frame/frame.h"

namespace book::runs {

namespace {

// Records pass through here in two phases that share a Sorter and its folder. store gathers them
// in blocks, finish_store flushes the last block, and sort_runs turns the file into numbered
// sorted runs. open_merge then loads the head of every run, and merge_next hands out the smallest
// record until the heap is empty. The write buffer is one static array while its fill count lives
// in the Sorter, so only one Sorter can be storing at a time. close_merge frees the merge, and
// remove_run_files clears the disk.
constexpr int WRITE_BUFFER_RECORDS = 100;
constexpr int RUN_RECORDS = 200000;
constexpr int MAX_RUNS = 9999;
constexpr int MERGE_BUFFER_RECORDS = 1000;

book_record write_buffer[WRITE_BUFFER_RECORDS];  // records on their way to the moves file

// The longest folder name is 959 characters and "/sort.9999" adds 10, so the path fits PATH_SIZE
// with its terminator.
void run_path(const Sorter& b, int run, char* out) { std::snprintf(out, PATH_SIZE, "%s/sort.%d", b.dir, run); }

bool run_before(const Merge& m, int a, int b) {
  const book_record& x = m.runs[a].buffer[m.runs[a].next];
  const book_record& y = m.runs[b].buffer[m.runs[b].next];
  // Records equal in key and flags would otherwise have no order between runs; the lower run
  // number settles it.
  if (same_key(x, y) && x.flags == y.flags) return m.runs[a].number < m.runs[b].number;
  return record_less(x, y);
}

}  // namespace

bool record_less(const book_record& a, const book_record& b) {
  if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
  return a.key[1] != b.key[1] ? a.key[1] < b.key[1] : a.flags < b.flags;
}

bool same_key(const book_record& a, const book_record& b) {
  return a.key[0] == b.key[0] && a.key[1] == b.key[1];
}

FILE* create_new_file(char* path) {
  const int fd = mkstemp(path);
  if (fd < 0) {
    frame::err_printf_sys("book_up: could not open (wb+) %s", path);
    path[0] = '\0';
    return nullptr;
  }
  // mkstemp makes the file with mode 0600, and the umask can only be read by setting it, hence the
  // second call to put it back. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* out = fdopen(fd, "wb");
  if (!out) close(fd);
  return out;
}

bool make_run_dir(Sorter& b) {
  const char* tmp = std::getenv("TMPDIR");
  if (!tmp || !tmp[0]) tmp = "/tmp";
  remove_dead_sort_folders(tmp);
  const int len = std::snprintf(b.dir, sizeof b.dir, "%s/%s%ld.XXXXXX", tmp, SORT_FOLDER_PREFIX, long(getpid()));
  // snprintf returns the length it wanted, so 960 or more means the template was cut short and
  // mkdtemp must not run on it.
  if (len >= int(sizeof b.dir) || !mkdtemp(b.dir)) {
    frame::err_printf_sys("book_up: cannot make a directory for the sort files (%s)", b.dir);
    // An empty dir tells remove_run_files there is nothing on disk to remove. When only the moves
    // file fails below, dir stays set so that the folder can still be removed.
    b.dir[0] = '\0';
    return false;
  }
  std::snprintf(b.moves_path, sizeof b.moves_path, "%s/moves", b.dir);
  b.moves = std::fopen(b.moves_path, "wb+");
  if (!b.moves) {
    frame::err_printf_sys("book_up: could not open (wb+) %s", b.moves_path);
    return false;
  }
  return true;
}

void remove_run_files(Sorter& b) {
  if (b.moves) std::fclose(b.moves);
  b.moves = nullptr;
  if (!b.dir[0]) return;
  std::remove(b.moves_path);
  char path[PATH_SIZE];
  for (int r = 1; r <= b.runs; ++r) {
    run_path(b, r, path);
    std::remove(path);
  }
  // rmdir takes only an empty folder, so the files have to go first. Clearing dir afterwards makes
  // a second call harmless.
  rmdir(b.dir);
  b.dir[0] = '\0';
}

void fail_write(Sorter& b, const char* what) {
  if (!b.failed) frame::err_printf_sys("book_up: cannot write %s", what);
  b.failed = true;
}

void store(Sorter& b, const book_record& record) {
  ++b.stored;
  write_buffer[b.buffered++] = record;
  if (b.buffered < WRITE_BUFFER_RECORDS) return;
  if (std::fwrite(write_buffer, sizeof(book_record), size_t(b.buffered), b.moves) != size_t(b.buffered))
    fail_write(b, b.moves_path);
  // Emptied even after a failed write, so the index stays inside the array; the lost block shows
  // in b.failed, which finish_store reports. Of 250 records, two blocks of 100 go out here and the
  // last 50 in finish_store.
  b.buffered = 0;
}

bool finish_store(Sorter& b) {
  if (b.buffered && !b.failed &&
      std::fwrite(write_buffer, sizeof(book_record), size_t(b.buffered), b.moves) != size_t(b.buffered))
    fail_write(b, b.moves_path);
  b.buffered = 0;
  // fwrite may only have filled the stdio buffer, so a full disk can first show at this flush.
  if (!b.failed && std::fflush(b.moves) != 0) fail_write(b, b.moves_path);
  return !b.failed;
}

bool sort_runs(Sorter& b, int parsed) {
  std::printf("\nsorting %d moves (%dK/dot) ", parsed, RUN_RECORDS / 1000);
  std::fflush(stdout);
  auto* buffer = static_cast<book_record*>(std::malloc(sizeof(book_record) * RUN_RECORDS));
  if (!buffer) {
    std::printf("out of memory.  aborting. \n");
    return false;
  }
  // Besides rewinding, the seek is what lets a stream that was just written be read.
  bool ok = std::fseek(b.moves, 0, SEEK_SET) == 0;
  char path[PATH_SIZE];
  while (ok) {
    const size_t n = std::fread(buffer, sizeof(book_record), RUN_RECORDS, b.moves);
    if (std::ferror(b.moves)) {
      frame::err_printf_sys("book_up: cannot read %s", b.moves_path);
      ok = false;
      break;
    }
    if (n == 0) break;
    // Tested after the end-of-file check, so exactly 9999 full runs still pass.
    if (b.runs == MAX_RUNS) {
      std::printf("ERROR.  more than %d sort files\n", MAX_RUNS);
      ok = false;
      break;
    }
    std::sort(buffer, buffer + n, record_less);
    // The count goes up before the file is opened, so remove_run_files also deletes a run that was
    // only partly written.
    run_path(b, ++b.runs, path);
    FILE* run = std::fopen(path, "wb+");
    if (!run) {
      std::printf("ERROR.  unable to open sort output file\n");
      ok = false;
      break;
    }
    const bool written = std::fwrite(buffer, sizeof(book_record), n, run) == n;
    // fclose comes first in the test so that the file is closed even after a short write; its own
    // failure counts as a write error too.
    if (std::fclose(run) != 0 || !written) {
      fail_write(b, path);
      ok = false;
      break;
    }
    std::printf(b.runs % 10 == 0 ? "(%d)" : ".", b.runs);
    std::fflush(stdout);
    // A short read is the last one: 450000 records end at the third run of 50000, while 400000
    // need a third read that returns nothing.
    if (n < size_t(RUN_RECORDS)) break;
  }
  std::free(buffer);
  std::fclose(b.moves);
  b.moves = nullptr;
  std::remove(b.moves_path);
  return ok;
}

namespace {

// Restores the heap below i, provided both subtrees are already heaps. Every run in the heap must
// have an unread record, since run_before looks at it. An empty heap returns at once.
void sift_down(Merge& m, int i) {
  for (;;) {
    int best = i;
    const int l = 2 * i + 1, r = 2 * i + 2;
    if (l < m.heap_size && run_before(m, m.heap[l], m.heap[best])) best = l;
    if (r < m.heap_size && run_before(m, m.heap[r], m.heap[best])) best = r;
    if (best == i) return;
    std::swap(m.heap[i], m.heap[best]);
    i = best;
  }
}

// Refills a run's buffer; false when the run is used up or cannot be read.
bool refill(Merge& m, Run& run) {
  run.next = 0;
  run.filled = int(std::fread(run.buffer, sizeof(book_record), MERGE_BUFFER_RECORDS, run.file));
  if (std::ferror(run.file)) {
    std::printf("unable to read sort.%d file.\n", run.number);
    m.failed = true;
    return false;
  }
  return run.filled > 0;
}

}  // namespace

bool merge_next(Merge& m, book_record& out) {
  if (m.heap_size == 0) return false;
  Run& run = m.runs[m.heap[0]];
  out = run.buffer[run.next++];
  // The record was copied out first because refill overwrites the buffer. A used-up run gives its
  // place to the last heap entry. A run that fails to read is dropped the same way, so after the
  // final false m.failed tells whether the merge was complete.
  if (run.next == run.filled && !refill(m, run)) m.heap[0] = m.heap[--m.heap_size];
  sift_down(m, 0);
  return true;
}

bool open_merge(Sorter& b, Merge& m) {
  m = Merge{};
  // The extra element keeps the size above zero, as calloc of nothing may return null and would
  // pass for lack of memory.
  m.runs = static_cast<Run*>(std::calloc(size_t(b.runs) + 1, sizeof(Run)));
  m.heap = static_cast<int*>(std::calloc(size_t(b.runs) + 1, sizeof(int)));
  bool ok = m.runs && m.heap;
  if (!ok) std::printf("out of memory.  aborting. \n");
  char path[PATH_SIZE];
  for (int r = 1; ok && r <= b.runs; ++r) {
    Run& run = m.runs[m.count];
    run.number = r;
    run_path(b, r, path);
    run.file = std::fopen(path, "rb");
    if (!run.file) {
      std::printf("unable to open sort.%d file, may be too many files open.\n", r);
      ok = false;
      break;
    }
    // Counted as soon as the file is open, so close_merge closes exactly the opened ones; a buffer
    // that was never allocated is still null there and free accepts it.
    ++m.count;
    run.buffer = static_cast<book_record*>(std::malloc(sizeof(book_record) * MERGE_BUFFER_RECORDS));
    if (!run.buffer) {
      std::printf("out of memory.  aborting. \n");
      ok = false;
      break;
    }
    if (refill(m, run)) m.heap[m.heap_size++] = m.count - 1;
    ok = !m.failed;
  }
  if (ok)
    for (int i = m.heap_size / 2 - 1; i >= 0; --i) sift_down(m, i);
  return ok;
}

void close_merge(Merge& m) {
  for (int i = 0; m.runs && i < m.count; ++i) {
    std::fclose(m.runs[i].file);
    std::free(m.runs[i].buffer);
  }
  std::free(m.runs);
  std::free(m.heap);
  m = Merge{};
}

}  // namespace book::runs
