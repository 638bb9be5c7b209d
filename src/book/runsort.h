// Inside the book folder: the records of a book build on their way through an external sort:
// written in order of play, sorted in runs of files in a private folder, merged back in order.
#pragma once

#include <cstddef>
#include <cstdio>

#include "book/book.h"

namespace book::runs {

constexpr size_t DIR_SIZE = 960;
constexpr size_t PATH_SIZE = 1024;

// The files of one sort.
struct Sorter {
  char dir[DIR_SIZE];          // private directory of the run files, empty when not made
  char moves_path[PATH_SIZE];  // the records as they were stored
  FILE* moves;
  int runs;      // sorted run files made
  int stored;    // records written for the sort
  int buffered;  // records waiting in the write buffer
  bool failed;   // a write failed (reported)
};

// Records come out by key, then by their third word; equal keys are merged by the builders.
bool record_less(const book_record& a, const book_record& b);
bool same_key(const book_record& a, const book_record& b);

// Opens a new file for writing from `path`, a mkstemp template ("NAME.XXXXXX") that becomes its
// name, readable like any file the user makes; nullptr (said on standard error, `path` emptied)
// when it cannot be made.
FILE* create_new_file(char* path);
// Makes the private folder and the file of the stored records.
bool make_run_dir(Sorter& s);
// Removes every file of the sort and its folder.
void remove_run_files(Sorter& s);
// Reports the first failed write, naming `what`.
void fail_write(Sorter& s, const char* what);
void store(Sorter& s, const book_record& record);
// Writes out what is buffered; false when a write failed.
bool finish_store(Sorter& s);
// Cuts the stored records (`parsed` moves read) into sorted runs.
bool sort_runs(Sorter& s, int parsed);

// One sorted run being merged.
struct Run {
  FILE* file;
  book_record* buffer;
  int filled;
  int next;
  int number;
};


// The runs being merged, kept as a heap on their next record (lower run first on equal keys).
struct Merge {
  Run* runs;
  int count;
  int* heap;
  int heap_size;
  bool failed;
};

// Opens every run for the merge; false when one cannot be read (said on standard output).
bool open_merge(Sorter& s, Merge& m);
// The smallest next record over all runs; false when every run is used up.
bool merge_next(Merge& m, book_record& out);
void close_merge(Merge& m);

}  // namespace book::runs
