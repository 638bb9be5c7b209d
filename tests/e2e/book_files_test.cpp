// The book's files through the pipes: a build that would store nothing keeps the old book, the
// book administration takes no line that is not its own, book.bin must be a sound regular file,
// and the default book is found in the working folder, beside the binary or where make install
// puts it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::build_book;
using testing_support::EngineProcess;
using testing_support::file_bytes;
using testing_support::has;
using testing_support::make_temp_dir;
using testing_support::write_file;

namespace {

// Books whose only first move is d4, e4 or c4: the move played tells which book was used.
std::string games_opening_with(const std::string& move) {
  return "[Event \"a\"]\n[Result \"1-0\"]\n1. " + move + " Nf6 1-0\n\n[Event \"b\"]\n[Result \"0-1\"]\n1. " + move +
         " e6 0-1\n";
}

// The book line of the engine's first move after "go" in a new game.
const char* book_line(const std::string& coordinates) {
  static std::string line;
  line = "               book   0.0s    100%   " + coordinates;
  return line.c_str();
}

std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? buffer : path;
}

// Bytes that hold no tag at all: nothing in them can start a game.
std::string noise() {
  std::mt19937 random(7);
  std::string bytes(20000, '\0');
  for (char& c : bytes) {
    c = char(random());
    if (c == '[') c = ']';
  }
  return bytes;
}

// What the engine in `dir` says and plays after `lines`: its standard output up to a pong.
std::string session(EngineProcess& engine, const std::vector<std::string>& lines) {
  for (const auto& l : lines) engine.send(l);
  engine.send("ping 99");
  const std::string out = engine.expect("pong 99\n", 30);
  EXPECT_NE(out, "") << engine.out() << engine.err();
  return out;
}

TEST(BookFiles, ABuildThatStoresNothingKeepsTheOldBook) {
  const std::string dir = make_temp_dir();
  const std::string before = build_book(dir, games_opening_with("d4"));
  ASSERT_GT(before.size(), 131072u);
  ASSERT_EQ(mkdir((dir + "/games-folder").c_str(), 0700), 0);
  write_file(dir + "/noise.bin", noise());
  write_file(dir + "/empty.pgn", "");
  const struct {
    std::vector<std::string> lines;
    const char* reason;
  } cases[] = {
      {{"create games-folder"}, "book_up: cannot read the games: Is a directory\n"},
      {{"create noise.bin"}, "book_up: no game was read (the input holds no legal move).\n"},
      {{"create empty.pgn"}, "book_up: no game was read (the input holds no legal move).\n"},
      {{"create", "end"}, "book_up: no game was read (the input holds no legal move).\n"},
  };
  for (const auto& c : cases) {
    EngineProcess engine({}, dir);
    std::vector<std::string> lines = {"xboard", "new", "book admin"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const std::string built = session(engine, lines);
    EXPECT_TRUE(has(built, "book.bin was not changed.\n")) << c.lines[0] << built;
    EXPECT_TRUE(has(engine.err(), c.reason)) << c.lines[0] << engine.err();
    // The old book is still the open one.
    session(engine, {"go"});
    EXPECT_TRUE(has(engine.out(), book_line("d2d4"))) << c.lines[0] << engine.out();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
    EXPECT_EQ(file_bytes(dir + "/book.bin"), before) << c.lines[0];
  }
}

// Every line after the administration's own is read as a command: the pongs all come. The
// administration's words may also follow "book admin" on its own line.
TEST(BookFiles, TheAdministrationTakesOnlyItsOwnLines) {
  EngineProcess engine;
  write_file(engine.dir() + "/games.pgn", games_opening_with("d4"));
  const std::string out =
      session(engine, {"xboard", "book admin", "create", "end", "ping 5", "ping 6", "book admin", "random", "ping 7",
                       "book admin", "mask accept", "ping 8", "book admin", "played", "ping 9", "book admin",
                       "lower", "ping 10", "book admin random 3", "ping 11", "book admin create games.pgn",
                       "ping 12"});
  for (int n = 5; n <= 12; ++n) EXPECT_TRUE(has(out, "pong " + std::to_string(n) + "\n")) << n << out;
  EXPECT_TRUE(has(out, "usage:  book edit/create/off [filename]\n")) << out;
  EXPECT_TRUE(has(out, "usage:  book mask accept|reject <chars>\n")) << out;
  EXPECT_TRUE(has(out, "play best book lines.\npong 11\n")) << out;
  EXPECT_TRUE(has(out, "book contains 3 unique positions.\n")) << out;
}

// A FIFO does not block the start-up, a folder is no book, and damage is said on standard error;
// the engine plays on without a book.
TEST(BookFiles, BookBinMustBeASoundRegularFile) {
  const std::string good = build_book(make_temp_dir(), games_opening_with("d4"));
  const struct {
    const char* what;
    const char* reason;
  } cases[] = {
      {"fifo", "Unable to open (rb) book file: book.bin (not a regular file)\n"},
      {"folder", "Unable to open (rb) book file: book.bin (not a regular file)\n"},
      {"empty", "book: book.bin is damaged (shorter than its index); it is not used.\n"},
      {"cut", "book: book.bin is damaged (cluster offset outside the file); it is not used.\n"},
  };
  for (const auto& c : cases) {
    const std::string dir = make_temp_dir();
    const std::string book = dir + "/book.bin";
    const std::string what = c.what;
    if (what == "fifo") {
      ASSERT_EQ(mkfifo(book.c_str(), 0600), 0);
    } else if (what == "folder") {
      ASSERT_EQ(mkdir(book.c_str(), 0700), 0);
    }
    if (what == "empty") write_file(book, "");
    if (what == "cut") write_file(book, good.substr(0, 131072 + 8));  // every cluster but the first is gone
    EngineProcess engine({}, dir);
    // "book book.bin" opens it again by name, with the same answer.
    const std::string out = session(engine, {"xboard", "book", "book book.bin", "new", "depth 1", "go"});
    const std::string& err = engine.err();
    EXPECT_TRUE(has(err, std::string(c.reason) + "No default book file: book.bin\n")) << what << err;
    EXPECT_NE(err.find(c.reason), err.rfind(c.reason)) << what << ": the command says it again\n" << err;
    EXPECT_TRUE(has(out, "\tbook is off.\n")) << what << out;
    EXPECT_FALSE(has(out, "about -")) << what << out;
    EXPECT_FALSE(has(engine.out(), "book   0.0s")) << what;
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0) << what;
  }
}

// An installed layout: PREFIX/bin/morvelin with a book beside it, PREFIX/share/morvelin/book.bin,
// and a working folder. Each book is found when the ones before it in the order are gone.
TEST(BookFiles, TheDefaultBookIsLookedForInTheWorkingFolderBesideTheBinaryAndInShare) {
  const std::string prefix = real_path(make_temp_dir());
  ASSERT_EQ(mkdir((prefix + "/bin").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((prefix + "/share").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((prefix + "/share/morvelin").c_str(), 0755), 0);
  const std::string binary = prefix + "/bin/morvelin";
  write_file(binary, file_bytes(MORVELIN_BINARY));
  ASSERT_EQ(chmod(binary.c_str(), 0755), 0);
  const std::string work = make_temp_dir();
  write_file(prefix + "/share/morvelin/book.bin", build_book(make_temp_dir(), games_opening_with("e4")));
  write_file(prefix + "/bin/book.bin", build_book(make_temp_dir(), games_opening_with("d4")));
  build_book(work, games_opening_with("c4"));

  const struct {
    std::string removed_before;  // the book taken away before this start
    const char* move;
    std::string status;
  } steps[] = {
      {"", "c2c4", "\tUsing: book.bin, size "},
      {work + "/book.bin", "d2d4", "\tUsing: " + prefix + "/bin/book.bin, size "},
      {prefix + "/bin/book.bin", "e2e4", "\tUsing: " + prefix + "/share/morvelin/book.bin, size "},
  };
  for (const auto& step : steps) {
    if (!step.removed_before.empty()) {
      ASSERT_EQ(std::remove(step.removed_before.c_str()), 0);
    }
    EngineProcess engine({}, work, binary);
    const std::string out = session(engine, {"xboard", "book", "new", "go"});
    EXPECT_TRUE(has(out, step.status)) << step.move << out;
    EXPECT_TRUE(has(out, book_line(step.move))) << out;
    EXPECT_EQ(engine.err(), "") << step.move;
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
  }
  ASSERT_EQ(std::remove((prefix + "/share/morvelin/book.bin").c_str()), 0);
  EngineProcess engine({}, work, binary);
  const std::string out = session(engine, {"xboard", "book"});
  EXPECT_TRUE(has(out, "\tbook is off.\n")) << out;
  EXPECT_EQ(engine.err(), "No default book file: book.bin\n");
}

std::set<std::string> entries_of(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    for (dirent* e = readdir(d); e; e = readdir(d))
      if (e->d_name[0] != '.') names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// A build killed with SIGKILL cannot clean up: its sort folder, named for what it is and for its
// process, goes with the next build. A folder of a process that still runs stays.
TEST(BookFiles, TheSortFolderOfAKilledBuildGoesWithTheNextBuild) {
  const std::string tmp = make_temp_dir();
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_tmp = saved ? saved : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  const std::string live = "morvelin-book-sort-files." + std::to_string(getpid()) + ".abcdef";
  ASSERT_EQ(mkdir((tmp + "/" + live).c_str(), 0700), 0);
  write_file(tmp + "/" + live + "/sort.1", "records");

  EngineProcess killed;
  // Typed games: the build waits for them with its sort folder made.
  for (const char* line : {"xboard", "book admin", "create", "[Event \"typed\"]", "1. e4 e5"}) killed.send(line);
  ASSERT_NE(killed.expect("WhitePieces(2): "), "") << killed.out();
  std::set<std::string> left = entries_of(tmp);
  left.erase(live);
  ASSERT_EQ(left.size(), 1u);
  const std::string dead = *left.begin();
  EXPECT_EQ(dead.rfind("morvelin-book-sort-files.", 0), 0u) << dead;
  killed.signal(SIGKILL);
  EXPECT_EQ(killed.wait_exit(), 128 + SIGKILL);
  ASSERT_EQ(entries_of(tmp).count(dead), 1u) << "nothing could clean up after SIGKILL";

  build_book(make_temp_dir(), games_opening_with("e4"));
  if (saved) setenv("TMPDIR", saved_tmp.c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_EQ(entries_of(tmp), std::set<std::string>{live}) << "the dead build's folder is gone, the live one's stays";
  EXPECT_EQ(entries_of(tmp + "/" + live), std::set<std::string>{"sort.1"});
}

// make install into a fresh prefix, then the installed engine started in an empty folder: it
// plays from the installed book and names it. The sanitized build installs nothing.
TEST(BookFiles, MakeInstallGivesAnEngineThatPlaysFromItsBook) {
  if (access(MORVELIN_BUILD_DIR "/book.bin", R_OK) != 0) GTEST_SKIP() << "this build has no default book";
  const std::string prefix = real_path(make_temp_dir());
  const std::string install = std::string("\"") + CMAKE_COMMAND + "\" --install \"" + MORVELIN_BUILD_DIR +
                              "\" --prefix \"" + prefix + "\" > \"" + prefix + "/install.log\" 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << file_bytes(prefix + "/install.log");
  const std::string book = file_bytes(prefix + "/share/morvelin/book.bin");
  EXPECT_EQ(book, file_bytes(MORVELIN_BUILD_DIR "/book.bin"));
  EngineProcess engine({}, make_temp_dir(), prefix + "/bin/morvelin");
  const std::string out = session(engine, {"xboard", "book", "new", "go"});
  EXPECT_TRUE(has(out, "\tUsing: " + prefix + "/share/morvelin/book.bin, size " + std::to_string(book.size()) +
                           " (about "))
      << out;
  EXPECT_TRUE(has(out, "               book   0.0s ")) << out;
  EXPECT_EQ(engine.err(), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

}  // namespace
