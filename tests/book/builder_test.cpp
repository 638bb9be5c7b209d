// Building a book from PGN games: what is stored, counted and marked, and what is left alone.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstdlib>
#include <string>

#include "book_fixture.h"

using namespace book_fixture;

namespace {

using Line = std::vector<std::string>;

// Feeds PGN games to the book builder and checks the report it prints and the book.bin it leaves.
// In the usual path build() writes the games, runs the command and reads the book back, after
// which find() and has() look into that result. Tests that run a command directly set output, and
// where needed contents, themselves. The tests share the working directory, the open book and the
// process environment, so TMPDIR and the file size limit are put back once the command has run.
// The collection's path is derived from this source file's own path, cut at the last "/tests/".
std::string collection_path() {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind("/tests/")) + "/data/openings.pgn";
}

// Skips names that begin with a dot, which covers "." and "..". The directory must exist, since
// the result of opendir is used unchecked; callers create it first.
int entries_in(const char* path) {
  DIR* dir = opendir(path);
  int entries = 0;
  for (dirent* e = readdir(dir); e; e = readdir(dir)) entries += e->d_name[0] != '.';
  closedir(dir);
  return entries;
}

// Holds the outcome of the latest build, which the lookups below refer to.
class Builder : public BookTest {
 protected:
  // Builds book.bin from the PGN text with the given max ply; returns the build's output.
  std::string build(const std::string& pgn, int max_ply = 40) {
    write_file("games.pgn", pgn);
    output = admin("create games.pgn " + std::to_string(max_ply) + "\n");
    contents = read_book("book.bin");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(contents.problems.empty()) << contents.problems.front();
    return output;
  }
  // Returns null when the move is not in the book. The pointer refers into contents, so it must
  // not be used after contents is read again. The lookup also resets the board, because key_of
  // plays the line out from the initial position.
  const book::book_record* find(const Line& line, const std::string& move) {
    auto it = contents.records.find(key_of(line, move));
    return it == contents.records.end() ? nullptr : &it->second;
  }
  bool has(const std::string& text) const { return output.find(text) != std::string::npos; }

  std::string output;
  BookContents contents;
};

// The games part at different plies, so some records collect several results and others just one.
// The spacing after move numbers, the repeated "2..." and the "$1" vary on purpose: they must not
// change which moves are read.
const char* const THREE_GAMES =
    "[Event \"Club match, round 1\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n"
    "[Event \"Club match, round 2\"]\n[White \"B\"]\n[Black \"A\"]\n[Result \"0-1\"]\n\n"
    "1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5 0-1\n\n"
    "[Event \"Club match, round 3\"]\n[Result \"1/2-1/2\"]\n\n"
    "1.e4 e5 2.Nf3 2...Nf6 $1 3.Nxe5 d6 1/2-1/2\n";

TEST_F(Builder, PlayCountsAndResultMarksAddUpOverGames) {
  build(THREE_GAMES);
  const auto* e4 = find({}, "e4");
  const auto* nf3 = find({"e4", "e5"}, "Nf3");
  const auto* nc6 = find({"e4", "e5", "Nf3"}, "Nc6");
  const auto* nf6 = find({"e4", "e5", "Nf3"}, "Nf6");
  const auto* nxe5 = find({"e4", "e5", "Nf3", "Nf6"}, "Nxe5");
  // Stops the test before a missing record is dereferenced below.
  ASSERT_TRUE(e4 && nf3 && nc6 && nf6 && nxe5);
  EXPECT_EQ(e4->count, 3);
  // Flags of the same move are joined over its games: 1-0, 0-1 and 1/2-1/2 each leave their own
  // bit.
  EXPECT_EQ(e4->flags, book::WHITE_WON | book::BLACK_WON | book::DRAWN);
  EXPECT_EQ(nf3->count, 3);
  EXPECT_EQ(nc6->count, 2);
  EXPECT_EQ(nc6->flags, book::WHITE_WON | book::BLACK_WON);
  EXPECT_EQ(nf6->count, 1);
  EXPECT_EQ(nxe5->flags, book::DRAWN);
  // 6 + 6 + 6 plies, of which e4, e5 and Nf3 are shared by all three games and Nc6 by two.
  EXPECT_EQ(contents.records.size(), 11u);
  EXPECT_TRUE(has("parsed 18 moves.\n"));
  EXPECT_TRUE(has("found 0 errors during parsing.\n"));
  EXPECT_TRUE(has("book contains 11 unique positions.\n"));
  EXPECT_TRUE(has("deepest book line was 6 plies.\n"));
  EXPECT_TRUE(has("0 positions were played less than 1 times.\n"));
  EXPECT_TRUE(has("parsing pgn move file (1000 moves/dot)\n"));
  // Eighteen moves fit in one sorted run, hence one dot and one file to merge.
  EXPECT_TRUE(has("\nsorting 18 moves (200K/dot) .<done>\nmerging sorted files (1) (10K/dot)\n"));
  EXPECT_TRUE(has("time used:  "));
}

TEST_F(Builder, MoveMarksAreReadAndCutOff) {
  struct Case {
    const char* word;
    uint32_t flags;
  };
  // The games carry no result, so the flags come from the marks alone. Digits after the slash each
  // set a bit: "/12" gives 0x200 for 1 and 0x400 for 2.
  const Case cases[] = {
      {"e4!", book::MARK_GOOD},
      {"e4!!", book::MARK_EXCELLENT},
      {"e4?!", book::MARK_DUBIOUS | book::MARK_GOOD},
      {"e4??", book::MARK_BLUNDER},
      {"e4/12", 0x200 | 0x400},
      {"1.e4/=", book::MARK_EQUAL},
      {"e4/F", book::FAMOUS_PLAYER},
  };
  for (const Case& c : cases) {
    // Closes and removes the previous case's book, so that its e4 record cannot satisfy this case.
    SetUp();
    build(std::string("[Event \"marks\"]\n1. ") + c.word + " e5 *\n");
    const auto* e4 = find({}, "e4");
    ASSERT_TRUE(e4) << c.word;
    EXPECT_EQ(e4->flags, c.flags) << c.word;
    // The reply is found only if the mark was cut off and e4 itself was played on the board.
    EXPECT_TRUE(find({"e4"}, "e5")) << c.word;
  }
}

TEST_F(Builder, TheFamousPlayersMovesAreMarkedInHisGamesOnly) {
  // The name appears in both orders, once for White and once for Black. The game between them has
  // neither, which shows that the mark does not carry over from the game before.
  build("[White \"Hallbrek, Jon\"]\n[Black \"Other\"]\n1. d4 d5 2. c4 *\n\n"
        "[White \"Other\"]\n[Black \"Someone\"]\n1. e4 e5 *\n\n"
        "[White \"Someone\"]\n[Black \"Jon Hallbrek\"]\n1. c4 e5 *\n");
  EXPECT_EQ(find({}, "d4")->flags, book::FAMOUS_PLAYER);
  EXPECT_EQ(find({"d4"}, "d5")->flags, 0u);
  EXPECT_EQ(find({"d4", "d5"}, "c4")->flags, book::FAMOUS_PLAYER);
  EXPECT_EQ(find({}, "e4")->flags, 0u);
  EXPECT_EQ(find({"e4"}, "e5")->flags, 0u);
  EXPECT_EQ(find({}, "c4")->flags, 0u);
  EXPECT_EQ(find({"c4"}, "e5")->flags, book::FAMOUS_PLAYER);
}

TEST_F(Builder, MaxPlyStopsQuietMovesButCapturesExtendTheLine) {
  build("[Event \"a\"]\n1. e4 e5 2. Nf3 *\n", 2);
  EXPECT_TRUE(find({}, "e4"));
  EXPECT_TRUE(find({"e4"}, "e5"));
  EXPECT_FALSE(find({"e4", "e5"}, "Nf3"));
  // Of three plies, two are within the limit and the quiet Nf3 is dropped.
  EXPECT_TRUE(has("discarded 1 moves (maxply=2).\n"));

  SetUp();
  build("[Event \"b\"]\n1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. Nf3 Nf6 5. Bc4 Qxa2 *\n", 2);
  // The nine plies before Qxa2, needed to reach the position whose key is looked up.
  const Line line = {"e4", "d5", "exd5", "Qxd5", "Nc3", "Qa5", "Nf3", "Nf6", "Bc4"};
  EXPECT_TRUE(find({"e4", "d5"}, "exd5"));
  EXPECT_TRUE(find({"e4", "d5", "exd5"}, "Qxd5"));
  EXPECT_FALSE(find({"e4", "d5", "exd5", "Qxd5"}, "Nc3"));
  // Once a quiet move has ended the extension, later captures are not stored either.
  EXPECT_FALSE(find(line, "Qxa2"));
  EXPECT_EQ(contents.records.size(), 4u);
  // Ten plies were read: e4 and d5 lie within the limit, exd5 and Qxd5 extend it, and the six from
  // Nc3 on are dropped.
  EXPECT_TRUE(has("discarded 6 moves (maxply=2).\n"));
}

TEST_F(Builder, NumbersResultsNagsCommentsAndVariationsAreNotMoves) {
  build("[Event \"x\"]\n"
        "1. e4 {the king's pawn} e5 $1 2. Nf3 (2. f4 exf4) 2... Nc6 ; a comment to the end\n"
        "3.Bb5 a6 4. Ba4 * \n"
        "[Event \"y\"]\n12...Nf6 1. d4 d5 0-1\n"
        "[Event \"z\"]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 Nf6 4. O-O Be7 5. 0-0 1/2-1/2\n");
  EXPECT_TRUE(find({"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}, "Ba4"));
  EXPECT_FALSE(find({"e4", "e5"}, "f4"));
  EXPECT_TRUE(has("found 2 errors during parsing.\n"));
  // "12...Nf6" is read as Nf6, which is illegal for White; the rest of that game is passed over.
  EXPECT_TRUE(has("ERROR!  move 1: 12...Nf6 is illegal\n"));
  EXPECT_FALSE(find({}, "d4"));
  EXPECT_TRUE(find({"e4", "e5", "Nf3", "Nc6", "Bb5", "Nf6"}, "O-O"));
  // White castled on move 4 already, so castling again is illegal. The error shows that "0-0" is
  // taken as a move and not passed over like the result "0-1".
  EXPECT_TRUE(has("ERROR!  move 5: 0-0 is illegal\n"));
  // Counted in the first and third games. The third keeps its moves although it ends in an error.
  EXPECT_EQ(find({}, "e4")->count, 2);
}

TEST_F(Builder, AGameAfterAnIllegalMoveIsReadAgain) {
  build("[Event \"bad\"]\n[Result \"1-0\"]\n1. e4 e5 2. Ke3 Nc6 1-0\n\n"
        "[Event \"good\"]\n[Result \"0-1\"]\n1. d4 Nf6 0-1\n");
  EXPECT_TRUE(has("ERROR!  move 2: Ke3 is illegal\n"));
  EXPECT_TRUE(has("found 1 errors during parsing.\n"));
  // The result still marks the moves played before the error.
  EXPECT_EQ(find({"e4"}, "e5")->flags, book::WHITE_WON);
  EXPECT_EQ(find({}, "d4")->flags, book::BLACK_WON);
  EXPECT_EQ(find({"d4"}, "Nf6")->flags, book::BLACK_WON);
  // These are e4, e5, d4 and Nf6; Nc6 after the illegal king move is not stored.
  EXPECT_EQ(contents.records.size(), 4u);
}

TEST_F(Builder, ATruncatedFileKeepsTheMovesBeforeTheCut) {
  // Cut in a tag, a comment, a variation, a move word and right after a move number.
  for (const char* tail : {"[Event \"cut", "{a comment that never", "(2. d4 d5", "Nf", "3."}) {
    output.clear();
    build(std::string("[Event \"whole\"]\n1. e4 e5 2. Nf3 Nc6 ") + tail);
    // Every tail follows the same four plies, so an unfinished piece of text must neither add a
    // position nor cost one.
    EXPECT_TRUE(has("book contains 4 unique positions.\n")) << tail << "\n" << output;
    EXPECT_TRUE(find({"e4", "e5", "Nf3"}, "Nc6")) << tail;
  }
}

TEST_F(Builder, ATypedGameIsReadUntilEnd) {
  std::string text = "[my opening]\n1. e4 e5 2. Nf3 end of it\nrandom 1\n";
  FILE* in = fmemopen(text.data(), text.size(), "r");
  // Calls the builder directly, since the games come from the input stream itself and not from a
  // named file.
  output = testing_support::capture_stdout([&] { book::create_book(in, true, 40); });
  char rest[64] = "";
  ASSERT_TRUE(std::fgets(rest, sizeof rest, in));
  std::fclose(in);
  // The words after "end" are dropped with their line, so the next command is read from its start.
  EXPECT_STREQ(rest, "random 1\n");
  EXPECT_TRUE(has("enter book text, first line must be [title information],\ntype \"end\" to exit.\ntitle(1): "));
  // Three prompts are answered by moves and the fourth, BlackPieces(2), by "end".
  EXPECT_TRUE(has("WhitePieces(1): BlackPieces(1): WhitePieces(2): BlackPieces(2): "));
  contents = read_book("book.bin");
  EXPECT_TRUE(find({"e4", "e5"}, "Nf3"));
}

TEST_F(Builder, AMissingGameFileLeavesTheBookAsItWas) {
  build(THREE_GAMES);
  ASSERT_EQ(book::open_book("book.bin", &book::book_file), 1);
  // Kept to check that the failed command leaves the same stream open.
  FILE* open_before = book::book_file;
  const std::string before = read_file("book.bin");
  output = admin("create no-such-file.pgn 20\n");
  EXPECT_EQ(output, "file no-such-file.pgn does not exist.\n");
  EXPECT_EQ(read_file("book.bin"), before);
  EXPECT_EQ(book::book_file, open_before);
}

// No room for the sort files, and no room for the new book: either way book.bin stays as it was.
TEST_F(Builder, AFailedBuildKeepsTheOldBookAndCleansUp) {
  build(THREE_GAMES);
  const std::string before = read_file("book.bin");
  const std::string all = read_file(collection_path());
  size_t at = 0;
  // Each search starts one past the last hit. If the collection begins with an event tag, the
  // first search skips that one, so 120 rounds end at the start of game 121 and the cut leaves 120
  // whole games.
  for (int games = 0; games < 120; ++games) at = all.find("[Event", at + 1);
  write_file("other.pgn", all.substr(0, at));

  // A directory that does not exist makes creating the sort files fail.
  setenv("TMPDIR", "no-such-directory", 1);
  output = admin("create other.pgn\n");
  unsetenv("TMPDIR");
  EXPECT_TRUE(has("book.bin was not changed.\n"));
  EXPECT_EQ(read_file("book.bin"), before);

  // Files may not grow beyond 150000 bytes: the sort files fit, the new book does not.
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  small.rlim_cur = 150000;
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the builder can handle.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  mkdir("tmp-full", 0700);
  setenv("TMPDIR", "tmp-full", 1);
  output = admin("create other.pgn\n");
  unsetenv("TMPDIR");
  // Lifted before the checks, so that nothing written later in this process is capped.
  setrlimit(RLIMIT_FSIZE, &saved);
  // Shows that sorting was finished and the failure came while the new book was being made.
  EXPECT_TRUE(has("<done>\nmerging sorted files (1)"));
  EXPECT_TRUE(has("book.bin was not changed.\n"));
  EXPECT_EQ(read_file("book.bin"), before);
  EXPECT_EQ(entries_in("tmp-full"), 0);
  // Looks for an unfinished book left under a name beginning with "book.bin."; the final dot keeps
  // book.bin itself out of the match.
  DIR* dir = opendir(".");
  for (dirent* e = readdir(dir); e; e = readdir(dir))
    EXPECT_NE(std::string(e->d_name).rfind("book.bin.", 0), 0u) << e->d_name;
  closedir(dir);
}

TEST_F(Builder, RunFilesAreRemovedAndTheNewBookIsOpen) {
  mkdir("tmp-runs", 0700);
  setenv("TMPDIR", "tmp-runs", 1);
  build(THREE_GAMES);
  unsetenv("TMPDIR");
  EXPECT_EQ(entries_in("tmp-runs"), 0);
  ASSERT_NE(book::book_file, nullptr);
  EXPECT_STREQ(book::book_name, "book.bin");
  // The size held for the open book must match the file on disk, which shows that the new book was
  // opened.
  EXPECT_EQ(long(book::book_size), long(read_file("book.bin").size()));
}

// A build that would store nothing leaves book.bin as it was and says why.
TEST_F(Builder, ABuildThatStoresNothingKeepsTheOldBook) {
  build(THREE_GAMES);
  const std::string before = read_file("book.bin");
  mkdir("a-directory", 0700);
  write_file("tags-only.pgn", "[Event \"nothing\"]\n*\n");
  write_file("empty.pgn", "");
  write_file("quiet.pgn", "[Event \"x\"]\n1. e4 e5 *\n");
  // Each command fails for its own reason: an input that cannot be read, tags without moves, no
  // text at all, and two legal quiet moves that a max ply of 0 turns away.
  const std::pair<const char*, const char*> cases[] = {
      {"create a-directory\n", "book_up: cannot read the games: Is a directory\n"},
      {"create tags-only.pgn\n", "book_up: no game was read (the input holds no legal move).\n"},
      {"create empty.pgn\n", "book_up: no game was read (the input holds no legal move).\n"},
      {"create quiet.pgn 0\n", "book_up: no move was stored (2 moves read, max ply 0).\n"},
  };
  for (const auto& [command, reason] : cases) {
    ::testing::internal::CaptureStderr();
    output = admin(command);
    // Compares the whole error stream, so an additional message would fail the test too.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), reason) << command;
    EXPECT_TRUE(has("book.bin was not changed.\n")) << command << output;
    EXPECT_EQ(read_file("book.bin"), before) << command;
    ASSERT_NE(book::book_file, nullptr) << "the old book stays open";
  }
}

// Games that mostly fail, or a comment or variation left open to the end of the file (which
// swallowed every game after it), keep book.bin as it was unless the command says "force".
TEST_F(Builder, BrokenGamesKeepTheOldBookUnlessForced) {
  build(THREE_GAMES);
  const std::string before = read_file("book.bin");
  // Two legal plies come before the illegal king move, so even a failed game has something to
  // store.
  const std::string bad_game = "[Event \"bad\"]\n1. e4 e5 2. Ke3 *\n\n";
  const std::string good_game = "[Event \"good\"]\n1. d4 d5 *\n\n";
  write_file("all-bad.pgn", bad_game + bad_game + bad_game);
  write_file("mostly-bad.pgn", bad_game + bad_game + bad_game + good_game);
  write_file("comment.pgn", good_game + "[Event \"c\"]\n1. c4 {never closed\n" + good_game);
  write_file("variation.pgn", good_game + "[Event \"v\"]\n\n1. c4 (1. Nf3 {shut} d5\n" + good_game);
  const std::pair<const char*, const char*> cases[] = {
      {"all-bad.pgn", "book_up: 3 of the 3 games failed to parse.\n"},
      {"mostly-bad.pgn", "book_up: 3 of the 4 games failed to parse.\n"},
      {"comment.pgn", "book_up: the games end inside a comment begun on line 5: nothing after it was read.\n"},
      {"variation.pgn",
       "book_up: the games end inside a variation begun on line 6: nothing after it was read.\n"},
  };
  for (const auto& [file, reason] : cases) {
    ::testing::internal::CaptureStderr();
    output = admin(std::string("create ") + file + "\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), reason) << file;
    // The report comes even for a refused book, so the refusal is decided after the games have
    // been read.
    EXPECT_TRUE(has("book contains ")) << file << ": the build reports what it read\n" << output;
    EXPECT_TRUE(has("add \"force\" to the command")) << file << output;
    EXPECT_TRUE(has("book.bin was not changed.\n")) << file << output;
    EXPECT_EQ(read_file("book.bin"), before) << file;
  }
  DIR* dir = opendir(".");
  for (dirent* e = readdir(dir); e; e = readdir(dir))
    EXPECT_NE(std::string(e->d_name).rfind("book.bin.", 0), 0u) << "the refused book is not left behind: " << e->d_name;
  closedir(dir);
  // Told to go on, in either place after the file name, the build replaces the book.
  ::testing::internal::CaptureStderr();
  // Here "force" stands where the max ply could be, and must not be taken for a number.
  output = admin("create all-bad.pgn force\n");
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has("force: the new book is used all the same.\n")) << output;
  EXPECT_FALSE(has("book.bin was not changed.")) << output;
  contents = read_book("book.bin");
  EXPECT_TRUE(find({"e4"}, "e5")) << "the moves before the errors";
  ::testing::internal::CaptureStderr();
  output = admin("create comment.pgn 1 force\n");
  ::testing::internal::GetCapturedStderr();
  contents = read_book("book.bin");
  EXPECT_TRUE(find({}, "c4"));
  // The first game does hold d4 d5, so the reply is absent because it is ply 2, beyond the limit
  // of 1.
  EXPECT_FALSE(find({"d4"}, "d5")) << "max ply 1 was read beside force";
}

// The whole shipped collection, stored to its last ply: several runs merged into one book.
TEST_F(Builder, TheShippedCollectionMergesFromSeveralRuns) {
  // Runs the command directly because the games are already in a file; contents is therefore read
  // and checked by hand.
  output = admin("create " + collection_path() + " 1000\n");
  contents = read_book("book.bin");
  ASSERT_TRUE(contents.problems.empty()) << contents.problems.front();
  EXPECT_TRUE(has("parsed 1010940 moves.\n"));
  EXPECT_TRUE(has("found 0 errors during parsing.\n"));
  EXPECT_TRUE(has("discarded 0 moves (maxply=1000).\n"));
  // At 200,000 moves a run, 1,010,940 moves make five full runs and one of 10,940, hence six dots
  // and six files.
  EXPECT_TRUE(has("sorting 1010940 moves (200K/dot) ......<done>\nmerging sorted files (6) (10K/dot)\n"));
  int64_t plies = 0;
  // A position may occur in several runs. The counts add up to the moves parsed only if merging
  // joins such records without losing or doubling any.
  for (const auto& [key, rec] : contents.records) plies += rec.count;
  EXPECT_EQ(plies, 1010940);
  EXPECT_NE(output.find("book contains " + std::to_string(contents.records.size()) + " unique positions.\n"),
            std::string::npos);
  // Every game's first move is counted once.
  int first_moves = 0;
  // These are the twenty legal first moves, sixteen by pawns and four by knights, so their counts
  // add up to the number of games.
  for (const char* move : {"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4", "f3", "f4", "g3",
                           "g4", "h3", "h4", "Na3", "Nc3", "Nf3", "Nh3"})
    if (const auto* rec = find({}, move)) first_moves += rec->count;
  EXPECT_EQ(first_moves, 12393);
}

}  // namespace
