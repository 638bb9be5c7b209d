// A storm of hostile input: a few thousand seeded random lines (moves, commands with absurd
// arguments, malformed set-ups, over-long lines, binary bytes) fed to the engine in force
// mode. It must answer every ping on the way, still show a sane board and quit normally.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;

namespace {

// Words that would leave force mode, search, run long or end the program are never made:
// the storm keeps to lines whose every piece the reader may meet starts safely.
class Storm {
 public:
  explicit Storm(unsigned seed) : random_(seed) {}

  std::vector<std::string> lines() {
    switch (pick(8)) {
      case 0: case 1: return {move()};
      case 2: case 3: return {command()};
      case 4: return {setboard()};
      case 5: return {long_line()};
      case 6: return {binary_line()};
      default: return special();
    }
  }

 private:
  int pick(int n) { return int(random_() % unsigned(n)); }
  std::string one_of(const std::vector<std::string>& words) { return words[size_t(pick(int(words.size())))]; }
  std::string square() { return std::string(1, char('a' + pick(9))) + char('1' + pick(9)); }

  // A number anywhere from small to far beyond 32 bits, either sign.
  std::string number() {
    switch (pick(6)) {
      case 0: return std::to_string(pick(10));
      case 1: return std::to_string(pick(100000));
      case 2: return std::to_string(-1 - pick(100000));
      case 3: return "99999999999999999999";
      case 4: return "-2147483649";
      default: return one_of({"2147483647", "0", "x", "1e9", "--3", "4:99", "0:30"});
    }
  }

  std::string move() {
    switch (pick(4)) {
      case 0: return square() + square() + (pick(4) == 0 ? one_of({"q", "n", "k", "d", "Q"}) : "");
      case 1: return one_of({"K", "Q", "R", "B", "N", ""}) + (pick(3) ? "" : "x") + square() + one_of({"", "+", "#"});
      case 2: return one_of({"O-O", "O-O-O", "0-0", "o-o-o", "e8=Q", "exd6", "axb8=N", "Nbd7", "R1e2"});
      default: return one_of({"e4", "e5", "d4", "d5", "Nf3", "Nc6", "Nf6", "Bc4", "Bb5", "c4", "c5", "Ke2", "Ke7",
                              "Ng1", "Ng8", "Nb1", "Nb8"});
    }
  }

  std::string command() {
    switch (pick(12)) {
      case 0: return "level " + number() + " " + number() + " " + number();
      case 1: return one_of({"time ", "otim "}) + number();
      case 2: return "depth " + one_of({"200", "1", "0", "-5", number()});
      case 3: return "ping " + (pick(3) ? number() : "");
      case 4: return "rating " + number() + " " + number();
      case 5: return "name " + std::string(size_t(pick(200)), 'Z');
      case 6: return "book " + one_of({"off", "on", "status", "no-such-book.bin", ""});
      case 7: return "result " + one_of({"1-0", "0-1", "1/2-1/2", "*"}) + " {" + std::string(size_t(pick(50)), 'W') + "}";
      case 8: return one_of({"undo", "remove", "undo", "list", "bd"});
      default:
        return one_of({"post", "nopost", "draw", "hint", "help", "material", "switch", "white", "black", "easy",
                       "hash", "random", "save", "protover 2", "protover", "accepted ping", "rejected x", "reset",
                       "?", ".", "computer", "ics", "pause", "resume", "both", "clock", "get", "reverse", "bk",
                       "o-o", "exit", "unknownword", "b", "o", "force", "ponder", "ponder off", "hard"});
    }
  }

  std::string setboard() {
    switch (pick(6)) {
      case 0: return "setboard 4k3/8/8/8/8/8/4P3/4K3 w - -";
      case 1: return "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
      case 2: return "setboard " + std::string(1000, '8') + " w - -";
      case 3: return "setboard " + one_of({"", "garbage", "8/8/8/8/8/8/8/8 w - -", "k7/8/8/8/8/8/8/RK6 w - -",
                                          "kk6/8/8/8/8/8/8/K7 w", "QQQQQQQQ/QQQQQQQQ/Q7/8/8/8/8/K6k w - -",
                                          "k7/8/8/8/8/8/8/K6P w - -", "4k3/8/8/8/8/8/8/4K3 w KQkq z9"});
      case 4: {
        // A board field of random characters, eight ranks or not.
        std::string field;
        for (int i = 0, n = 8 + pick(60); i < n; ++i) field += "12345678/kqrbnpKQRBNPx9"[pick(24)];
        return "setboard " + field + " " + one_of({"w", "b", "x"}) + " " + one_of({"KQkq", "-", "Zz"}) + " " +
               one_of({"-", "e3", "a9", "h6"}) + " bm " + std::string(size_t(pick(120)), 'B') + ";";
      }
      default: return "setboard 8/8/8/4k3/8/8/8/4K3 w - - 0 1 bm Kd2; am Ke2; id \"" + std::string(80, 'I') + "\";";
    }
  }

  // Past the reader's 127 characters, made of characters that never start a command word.
  std::string long_line() {
    std::string line;
    for (int i = 0, n = 300 + pick(400); i < n; ++i) line += " 0123456789ABCDEFGHIJ+-=#/!?"[pick(28)];
    return line;
  }

  // Bytes of every value but the line end, led by one that no command or move begins with.
  std::string binary_line() {
    std::string line(1, char(0x80 + pick(128)));
    for (int i = 0, n = pick(120); i < n; ++i) {
      char c = char(1 + pick(255));
      line += c == '\n' ? char(0xff) : c;
    }
    return line;
  }

  // Edit mode with its own lines, or the book administration with one of its words.
  std::vector<std::string> special() {
    if (pick(2)) {
      std::vector<std::string> lines = {"edit"};
      for (int i = 0, n = pick(6); i < n; ++i)
        lines.push_back(one_of({"Ke1", "Ke8", "c", "Pa2", "Qd1", "black", "white", "#", "Rh8"}));
      lines.push_back(one_of({".", ".", "Xz9", "K99"}));
      return lines;
    }
    return {"book admin", one_of({"random " + number(), "mask accept " + one_of({"!", "?", "*", "zz"}),
                                  "mask reject !!", "mask frog", "lower " + number(), "played " + number(),
                                  "played 1e400", "off", "on", "nonsense"})};
  }

  std::mt19937 random_;
};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Storm, ThousandsOfHostileLinesLeaveASaneEngine) {
  EngineProcess engine;
  engine.send("force");
  engine.send("depth 1");
  Storm storm(20261222);
  int sent = 0;
  for (int batch = 1; sent < 3000; ++batch) {
    for (int i = 0; i < 40; ++i)
      for (const std::string& line : storm.lines()) {
        engine.send(line);
        ++sent;
      }
    // Edit mode ends at its first line that is not a piece or "c": the ping then answers.
    engine.send(".");
    const std::string pong = "pong " + std::to_string(batch) + "\n";
    engine.send("ping " + std::to_string(batch));
    ASSERT_NE(engine.expect(pong, 30), "") << "no answer after " << sent << " lines";
  }

  engine.drain(0.1);
  engine.send("bd");
  engine.send("ping 999999");
  const std::string board = engine.expect("pong 999999\n", 30);
  // The diagram "bd" wrote: nine rules around eight ranks of eight squares, one king a side.
  const std::string rule = " +----+----+----+----+----+----+----+----+\n";
  const size_t last = board.rfind(rule);
  ASSERT_NE(last, std::string::npos) << board;
  size_t first = last;
  for (int i = 0; i < 8; ++i) {
    ASSERT_GT(first, 0u) << board;
    first = board.rfind(rule, first - 1);
    ASSERT_NE(first, std::string::npos) << board;
  }
  const std::string diagram = board.substr(first, last + rule.size() - first);
  EXPECT_EQ(count(diagram, " |"), 72) << diagram;
  EXPECT_EQ(count(diagram, " |  k"), 1) << diagram;
  EXPECT_EQ(count(diagram, " | *k"), 1) << diagram;

  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(30), 0);
}

TEST(Storm, AbsurdClocksAndDepthsStillGetAMove) {
  // Clocks far below zero or beyond 32 bits give a sound budget; a depth below one still
  // searches one ply. (Depth 200 is the search's own test: a time control only stops such a
  // search after 250000 evaluations, which take long in the sanitizer build.)
  struct Case {
    std::vector<std::string> lines;
  } cases[] = {
      {{"depth 2", "level 0 1 0", "time -99999999999", "otim -5"}},
      {{"depth 2", "level 40 5 2147483647", "time 99999999999999"}},
      {{"depth 2", "level 99999999999 99999999:59 99999999999"}},
      {{"depth -7"}},
  };
  for (const Case& c : cases) {
    EngineProcess engine;
    engine.send("xboard");
    engine.send("new");
    engine.send("easy");
    engine.send("setboard 4k3/8/8/8/8/8/8/4K3 b - -");
    for (const std::string& line : c.lines) engine.send(line);
    engine.send("go");
    EXPECT_NE(engine.expect("move e8", 60), "") << c.lines.front() << "\n" << engine.out() << engine.err();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(30), 0);
  }
}

}  // namespace
