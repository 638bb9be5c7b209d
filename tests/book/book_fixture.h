// Helpers of the book tests: PGN and book files written by the test, an independent reader of
// the book layout, and the book keys of moves played from the initial position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "book/book.h"
#include "search/search.h"
#include "support/test_support.h"

namespace book_fixture {

inline void write_file(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the book administration on the given input text and returns what it printed.
inline std::string admin(const std::string& input) {
  std::string text = input;
  FILE* in = fmemopen(text.data(), text.size(), "r");
  std::string out = testing_support::capture_stdout([&] { book::book_up(in); });
  std::fclose(in);
  return out;
}

using KeyPair = std::pair<uint32_t, uint32_t>;

// The book key of `move` played after `line` (moves in algebraic form) from the initial position.
inline KeyPair key_of(const std::vector<std::string>& line, const std::string& move) {
  search::new_position(nullptr);
  for (const auto& m : line) testing_support::play(m);
  const uint32_t parent = board::key_word0(board::ply_states[0].hash_key);
  testing_support::play(move);
  const board::Key child = board::ply_states[0].hash_key;
  search::new_position(nullptr);
  return {book::book_key0(parent, board::key_word0(child)), board::key_word1(child)};
}

// A book file read back word by word; `problems` lists every way it breaks the layout.
struct BookContents {
  std::map<KeyPair, book::book_record> records;
  std::vector<std::string> problems;
  int clusters = 0;
};

inline BookContents read_book(const std::string& name) {
  BookContents book;
  const std::string bytes = read_file(name);
  auto word = [&](size_t offset) {
    uint32_t w = 0;
    std::memcpy(&w, bytes.data() + offset, 4);
    return w;
  };
  if (bytes.size() < size_t(book::INDEX_BYTES)) {
    book.problems.push_back("shorter than the index");
    return book;
  }
  size_t expected_start = size_t(book::INDEX_BYTES);
  for (int i = 0; i < book::INDEX_ENTRIES; ++i) {
    const uint32_t offset = word(4 * size_t(i));
    if (offset == 0xffffffffu) continue;
    if (offset != expected_start) book.problems.push_back("cluster " + std::to_string(i) + " out of place");
    if (offset + 4 > bytes.size()) {
      book.problems.push_back("cluster beyond the end");
      return book;
    }
    const int32_t n = int32_t(word(offset));
    if (n <= 0 || offset + 4 + 16 * size_t(n) > bytes.size()) {
      book.problems.push_back("bad cluster size");
      return book;
    }
    ++book.clusters;
    KeyPair previous{0, 0};
    for (int r = 0; r < n; ++r) {
      book::book_record rec;
      std::memcpy(&rec, bytes.data() + offset + 4 + 16 * size_t(r), 16);
      const KeyPair key{rec.key[0], rec.key[1]};
      if (book::index_value(rec.key[0]) != i) book.problems.push_back("record in the wrong cluster");
      if (r && !(previous < key)) book.problems.push_back("cluster not sorted");
      previous = key;
      book.records[key] = rec;
    }
    expected_start = offset + 4 + 16 * size_t(n);
  }
  if (expected_start != bytes.size()) book.problems.push_back("bytes after the last cluster");
  return book;
}

// Writes a book file holding the given records in the layout the engine reads.
inline void write_book(const std::string& name, std::vector<book::book_record> records) {
  std::sort(records.begin(), records.end(), [](const book::book_record& a, const book::book_record& b) {
    return a.key[0] != b.key[0] ? a.key[0] < b.key[0] : a.key[1] < b.key[1];
  });
  std::vector<uint32_t> index(book::INDEX_ENTRIES, 0xffffffffu);
  std::string clusters;
  for (size_t i = 0; i < records.size();) {
    const int value = book::index_value(records[i].key[0]);
    size_t j = i;
    while (j < records.size() && book::index_value(records[j].key[0]) == value) ++j;
    index[size_t(value)] = uint32_t(book::INDEX_BYTES + long(clusters.size()));
    const int32_t n = int32_t(j - i);
    clusters.append(reinterpret_cast<const char*>(&n), 4);
    clusters.append(reinterpret_cast<const char*>(&records[i]), 16 * (j - i));
    i = j;
  }
  std::string bytes(reinterpret_cast<const char*>(index.data()), index.size() * 4);
  write_file(name, bytes + clusters);
}

// The book moves of the position on the board as "move count" words, as book_moves lists them
// (most played, or heaviest, first).
inline std::string listed_book_moves() {
  book::BookMove moves[board::MAX_MOVES_PER_POSITION];
  int64_t total = 0;
  const int n = book::book_moves(moves, board::MAX_MOVES_PER_POSITION, &total);
  std::string text;
  char move[8];
  for (int i = 0; i < n; ++i)
    text += std::string(text.empty() ? "" : " ") + board::move_text(moves[i].move, move) + " " +
            std::to_string(moves[i].played);
  return text;
}

}  // namespace book_fixture

namespace book_fixture {

// Every test starts without an open book, without book.bin and with the default settings.
class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (book::book_file) std::fclose(book::book_file);
    book::book_file = nullptr;
    std::remove("book.bin");
    book::book_strategy = 5;
    book::book_accept_mask = 0xffffff1c;
    book::book_reject_mask = 0x3;
    book::book_min_played = 1;
    book::book_min_fraction = 0.005f;
    search::new_position(nullptr);
  }
  void TearDown() override { SetUp(); }
};

}  // namespace book_fixture
