// Building Polyglot books from PGN: weights, filters, the halving of large counts, failed
// builds, and agreement with the format's own builder and lister where they are installed.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book/polyglot.h"
#include "book_fixture.h"

using namespace book_fixture;

namespace {

std::string collection_path() {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind("/tests/")) + "/data/openings.pgn";
}

// The entries of a Polyglot file as "key move weight" lines, in file order.
std::vector<std::string> entries_of(const std::string& name) {
  const std::string bytes = read_file(name);
  std::vector<std::string> out;
  for (size_t at = 0; at + book::polyglot::ENTRY_BYTES <= bytes.size(); at += book::polyglot::ENTRY_BYTES) {
    const auto e = book::polyglot::read_entry(reinterpret_cast<const unsigned char*>(bytes.data() + at));
    char line[64];
    std::snprintf(line, sizeof line, "%016llx %04x %u", static_cast<unsigned long long>(e.key), unsigned(e.move),
                  unsigned(e.weight));
    out.push_back(line);
  }
  return out;
}

// The root's book moves as "move weight" words, heaviest first, after `line`.
std::string moves_after(const std::vector<std::string>& line) {
  search::new_position(nullptr);
  for (const auto& m : line) testing_support::play(m);
  return listed_book_moves();
}

std::string game(const std::string& result, const std::string& moves) {
  return "[Event \"t\"]\n[Result \"" + result + "\"]\n\n" + moves + " " + result + "\n\n";
}
std::string games(int n, const std::string& result, const std::string& moves) {
  std::string text;
  for (int i = 0; i < n; ++i) text += game(result, moves);
  return text;
}

// Castling both ways for both sides, en passant taken and not, promotions and
// underpromotions for both sides, and transpositions, also into a position after a double step.
const char* const SPECIAL_GAMES =
    "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6 5. d3 d6 6. Bg5 Bg4 7. Nc3 Qd7 8. Qd2 O-O-O 1-0\n\n"
    "[Result \"0-1\"]\n\n1. d4 d5 2. Nc3 Nc6 3. Bf4 Bf5 4. Qd2 Qd7 5. O-O-O O-O-O 6. e3 e6 0-1\n\n"
    "[Result \"1/2-1/2\"]\n\n1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. O-O O-O 1/2-1/2\n\n"
    "[Result \"1/2-1/2\"]\n\n1. e4 Nf6 2. e5 d5 3. exd6 cxd6 4. d4 g6 5. d5 e5 6. dxe6 fxe6 7. a4 b5 8. axb5 a5 "
    "9. bxa6 1/2-1/2\n\n"
    "[Result \"1-0\"]\n\n1. e4 Nc6 2. e5 d5 3. Nf3 Bg4 4. h3 f5 5. exf6 1-0\n\n"
    "[Result \"0-1\"]\n\n1. h3 a5 2. h4 a4 3. h5 a3 4. h6 axb2 5. hxg7 bxa1=Q 6. gxh8=Q Qxb1 7. Qxg8 Qxc1 0-1\n\n"
    "[Result \"1-0\"]\n\n1. h3 a5 2. h4 a4 3. h5 a3 4. h6 axb2 5. hxg7 bxc1=B 6. gxf8=N Bxd2+ 7. Nxd2 1-0\n\n"
    "[Result \"1-0\"]\n\n1. h3 a5 2. h4 a4 3. h5 a3 4. h6 axb2 5. hxg7 bxa1=N 6. gxh8=R 1-0\n\n"
    "[Result \"1-0\"]\n\n1. Nf3 d5 2. d4 Nf6 3. c4 e6 1-0\n\n"
    "[Result \"1/2-1/2\"]\n\n1. d4 Nf6 2. c4 e6 3. Nf3 d5 1/2-1/2\n\n"
    "[Result \"0-1\"]\n\n1. c4 e6 2. Nf3 d5 3. d4 Nf6 0-1\n\n"
    "[Result \"1-0\"]\n\n1. Nf3 e5 2. e4 Nc6 1-0\n\n"
    "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n";

class PolyglotBuild : public BookTest {
 protected:
  std::string build(const std::string& pgn, const std::string& options) {
    write_file("games.pgn", pgn);
    return admin("polyglot games.pgn out.bin " + options + "\n");
  }
  // Opens out.bin as the book and lists the moves after `line`.
  std::string book_moves_after(const std::vector<std::string>& line) {
    EXPECT_EQ(book::open_book("out.bin", &book::book_file), 1);
    return moves_after(line);
  }
};

// A move weighs 2 for each game its side won and 1 for each drawn or unfinished one; a move
// only lost with is left out, and so is one played in fewer games than min-game. The options
// keep one side's moves, the first plies, or weigh every move the same.
TEST_F(PolyglotBuild, WeightsAndOptionsFollowTheFormatsBuilder) {
  const std::string pgn = game("1-0", "1. e4 e5 2. Nf3 Nc6") + game("0-1", "1. e4 e5 2. Nf3 Nf6") +
                          game("1/2-1/2", "1. e4 c5 2. Nf3 d6") + game("*", "1. d4 d5") +
                          game("0-1", "1. h3 e5");
  const struct {
    const char* options;
    std::vector<std::string> line;
    const char* moves;
  } cases[] = {
      {"min-game 1", {}, "e2e4 3 d2d4 1"},
      {"min-game 1", {"e4"}, "e7e5 2 c7c5 1"},
      {"min-game 1", {"e4", "e5", "Nf3"}, "g8f6 2"},
      {"min-game 2", {}, "e2e4 3"},
      {"", {"e4"}, ""},  // three games at least, by default
      {"min-game 1 only-black", {}, ""},
      {"min-game 1 only-black", {"e4"}, "e7e5 2 c7c5 1"},
      {"min-game 1 only-white", {"e4"}, ""},
      {"min-game 1 uniform", {}, "e2e4 1 d2d4 1"},
      {"min-game 1 max-ply 1", {}, "e2e4 3 d2d4 1"},
      {"min-game 1 max-ply 1", {"e4"}, ""},
  };
  for (const auto& c : cases) {
    const std::string out = build(pgn, c.options);
    EXPECT_NE(out.find("parsed 16 moves."), std::string::npos) << c.options << out;
    EXPECT_EQ(book_moves_after(c.line), c.moves) << c.options;
  }
}

// A move that reaches 16384 games halves, rounding up, the counts and weights of every move of
// its position, at that moment: what comes after counts in full. The figures are those of the
// format's own builder for the same games.
TEST_F(PolyglotBuild, LargeCountsAreHalvedPositionByPosition) {
  const std::string pgn = games(1000, "1/2-1/2", "1. d4 d5") + games(20000, "1-0", "1. e4 e5") +
                          games(32000, "0-1", "1. c4 c5") + games(1000, "1-0", "1. c4 c5");
  build(pgn, "");
  EXPECT_EQ(book_moves_after({}), "e2e4 2952 c2c4 1232 d2d4 63");
  EXPECT_EQ(moves_after({"d4"}), "d7d5 1000");
  EXPECT_EQ(moves_after({"c4"}), "c7c5 15616");
}

// A build that fails or keeps nothing leaves the book it would replace as it was, and leaves no
// file of its own behind; the words of the command are checked before anything is read.
TEST_F(PolyglotBuild, AFailedOrEmptyBuildLeavesTheOldBookAlone) {
  const std::string pgn = game("1-0", "1. e4 e5");
  const struct {
    const char* command;
    const char* said;
  } cases[] = {
      {"polyglot games.pgn out.bin max-ply 0\n", "out.bin was not changed.\n"},
      {"polyglot games.pgn out.bin\n", "out.bin was not changed.\n"},  // each move in one game only
      {"polyglot games.pgn out.bin only-white only-black min-game 1\n", "out.bin was not changed.\n"},
      {"polyglot missing.pgn out.bin min-game 1\n", "file missing.pgn does not exist.\n"},
      {"polyglot games.pgn out.bin min-game\n", "usage:  book polyglot"},
      {"polyglot games.pgn out.bin max-ply x\n", "usage:  book polyglot"},
      {"polyglot games.pgn out.bin deep\n", "usage:  book polyglot"},
      {"polyglot games.pgn\n", "usage:  book polyglot"},
  };
  for (const auto& c : cases) {
    write_file("games.pgn", pgn);
    write_file("out.bin", "the old book");
    ::testing::internal::CaptureStderr();
    const std::string out = admin(c.command);
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(c.said), std::string::npos) << c.command << out;
    EXPECT_EQ(read_file("out.bin"), "the old book") << c.command;
    DIR* dir = opendir(".");
    for (dirent* e = readdir(dir); e; e = readdir(dir))
      EXPECT_EQ(std::string(e->d_name).rfind("out.bin.", 0), std::string::npos) << c.command << e->d_name;
    closedir(dir);
  }
  admin("polyglot games.pgn out.bin min-game 1\n");
  EXPECT_EQ(entries_of("out.bin").size(), 1u);  // e2e4, the winner's only move
}

// ---------------------------------------------------------------- the format's own tools

const char* polyglot_program() {
  for (const char* path : {"/usr/games/polyglot", "/usr/bin/polyglot", "/usr/local/bin/polyglot"})
    if (access(path, X_OK) == 0) return path;
  return nullptr;
}

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The same games, the same options: the same entries, key, move and weight, in the same order.
TEST_F(PolyglotBuild, TheBookHasTheEntriesOfTheFormatsOwnBuilder) {
  const char* polyglot = polyglot_program();
  if (!polyglot) GTEST_SKIP() << "polyglot is not installed";
  write_file("special.pgn", SPECIAL_GAMES);
  const struct {
    std::string pgn;
    const char* options;
  } cases[] = {
      {collection_path(), ""},
      {collection_path(), "max-ply 12 min-game 1 uniform"},
      {collection_path(), "min-game 5 only-black"},
      {"special.pgn", "min-game 1"},
      {"special.pgn", "min-game 2"},
      {"special.pgn", "min-game 1 only-white max-ply 9"},
  };
  for (const auto& c : cases) {
    std::string flags;
    std::istringstream words(c.options);
    for (std::string w; words >> w;) {
      flags += std::isdigit(static_cast<unsigned char>(w[0])) ? " " : " -";
      flags += w;
    }
    std::remove("theirs.bin");
    ASSERT_TRUE(run(std::string(polyglot) + " make-book -pgn " + c.pgn + " -bin theirs.bin" + flags)) << c.options;
    admin("polyglot " + c.pgn + " ours.bin " + c.options + "\n");
    const std::vector<std::string> theirs = entries_of("theirs.bin"), ours = entries_of("ours.bin");
    ASSERT_FALSE(theirs.empty()) << c.pgn << " " << c.options;
    EXPECT_EQ(ours, theirs) << c.pgn << " " << c.options;
    std::printf("%s %s: %zu entries compared\n", c.pgn.substr(c.pgn.rfind('/') + 1).c_str(), c.options, theirs.size());
  }
}

// Every move the format's lister shows on its lines, for either side, the probe finds in the
// same position with the same share.
TEST_F(PolyglotBuild, TheProbeListsTheMovesAndSharesOfTheFormatsLister) {
  const char* polyglot = polyglot_program();
  if (!polyglot) GTEST_SKIP() << "polyglot is not installed";
  write_file("special.pgn", SPECIAL_GAMES);
  const struct {
    std::string pgn;
    const char* flags;
  } books[] = {{collection_path(), ""}, {"special.pgn", " -min-game 1"}};
  for (const auto& [pgn, flags] : books) {
    ASSERT_TRUE(run(std::string(polyglot) + " make-book -pgn " + pgn + " -bin theirs.bin" + flags));
    ASSERT_EQ(book::open_book("theirs.bin", &book::book_file), 1);
    int checked = 0;
    for (const char* colour : {"white", "black"}) {
      ASSERT_TRUE(run(std::string(polyglot) + " dump-book -bin theirs.bin -color " + colour + " -out dump.txt"));
      // The lines' moves in algebraic form; the side's own moves carry their share, "Nf3{45%}".
      std::map<std::string, std::set<std::string>> shown;  // line so far -> "SAN share"
      std::istringstream lines(read_file("dump.txt"));
      for (std::string text; std::getline(lines, text);) {
        if (text.find('{') == std::string::npos) continue;
        // Notes on lines that end in a cycle or a transposition are no moves.
        text = std::regex_replace(text, std::regex(R"( ?\{[a-z][^}]*\})"), "");
        std::istringstream words(text.substr(text.find(':') + 1));
        std::string so_far;
        for (std::string w; words >> w;) {
          if (std::isdigit(static_cast<unsigned char>(w[0]))) continue;  // "12."
          const size_t brace = w.find('{');
          const std::string san = w.substr(0, brace);
          if (brace != std::string::npos)
            shown[so_far].insert(san + ' ' + w.substr(brace + 1, w.find('%') - brace - 1));
          if (!so_far.empty()) so_far += ' ';
          so_far += san;
        }
      }
      for (const auto& [line, moves] : shown) {
        search::new_position(nullptr);
        std::istringstream words(line);
        for (std::string san; words >> san;) testing_support::play(san);
        book::BookMove found[board::MAX_MOVES_PER_POSITION];
        int64_t total = 0;
        const int n = book::book_moves(found, board::MAX_MOVES_PER_POSITION, &total);
        std::set<std::string> ours;
        for (const std::string& shown_move : moves) {
          const std::string san = shown_move.substr(0, shown_move.find(' '));
          board::move_entry m{};
          ASSERT_EQ(board::read_san_move(san.c_str(), m), board::SAN_LEGAL) << line << " " << san;
          for (int i = 0; i < n; ++i)
            if (board::same_move(found[i].move, m))
              ours.insert(san + " " + std::to_string(book::move_share(found[i].played, total)));
        }
        EXPECT_EQ(ours, moves) << pgn << " " << colour << " after: " << line;
        checked += int(moves.size());
      }
    }
    std::printf("%s: %d moves of the lister's lines checked\n", pgn.substr(pgn.rfind('/') + 1).c_str(), checked);
  }
}

}  // namespace
