// The command line: what each option sets, abbreviations, and the failure results.
#include <getopt.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/frame.h"
#include "harness/harness.h"
#include "modern/evaluate.h"
#include "search/search.h"
#include "support/test_support.h"

namespace {

using frame::settings;

// Runs read_options over a fresh settings record, as start-up does.
int read(std::vector<std::string> args) {
  // Each call begins from defaults, so no test sees options read by an earlier one. The time per
  // move sits in search::limits rather than in the settings record and is cleared on its own line.
  frame::set_defaults();
  search::limits.move_time = 0;
  // getopt takes the first element as the program name and starts at the second. The insertion has
  // to come before any pointer is taken, since it moves the strings.
  args.insert(args.begin(), "morvelin");
  std::vector<char*> argv;
  // The pointers refer to this function's own copy of the strings, which lives until read_options
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  // By convention argv ends in a null pointer; the count passed below comes from args and leaves
  // it out.
  argv.push_back(nullptr);
  optind = 0;  // getopt_long starts over
  return harness::read_options(int(args.size()), argv.data());
}

// One command line and the test mode it must leave in the settings.
struct ModeCase {
  std::vector<std::string> args;
  int mode;
};

// An unknown word falls back to the solve test. A file name alone also selects solve, but it does
// not displace a mode given by -t, whichever comes first. --be is long enough to tell bench from
// book.
TEST(ReadOptions, TestWordsAndFileSelectTheMode) {
  const ModeCase cases[] = {
      {{"--test", "solve"}, frame::TEST_SOLVE},
      {{"-tsolve"}, frame::TEST_SOLVE},
      {{"--te", "solve"}, frame::TEST_SOLVE},
      {{"--test=see"}, frame::TEST_SEE},
      {{"-t", "eval"}, frame::TEST_EVAL},
      {{"-t", "search"}, frame::TEST_SEARCH},
      {{"-t", "movegen"}, frame::TEST_MOVEGEN},
      {{"-t", "make"}, frame::TEST_MAKE},
      {{"-t", "perft"}, frame::TEST_SOLVE},
      {{"-t", "Solve"}, frame::TEST_SOLVE},
      {{"-f", "suite.epd"}, frame::TEST_SOLVE},
      {{"-t", "see", "-f", "suite.epd"}, frame::TEST_SEE},
      {{"-f", "suite.epd", "-t", "make"}, frame::TEST_MAKE},
      {{"--bench"}, frame::TEST_BENCH},
      {{"--be"}, frame::TEST_BENCH},
      {{}, frame::TEST_NONE},
  };
  for (const ModeCase& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(read(c.args), 1) << line;
    EXPECT_EQ(settings.test_mode, c.mode) << line;
  }
}

// An unknown word is a warning, not a failure: the result stays 1.
TEST(ReadOptions, UnknownTestWordIsReported) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(read({"-t", "perft"}), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Ignoring optional argument for test: perft -- running default test."), std::string::npos);
}

// Seconds are stored as whole tenths, cut rather than rounded, and at least 1: 0.15 gives 1.5 and
// so 1, 2.5 gives 25, and a word reads as 0 and is raised to 1.
TEST(ReadOptions, NumbersReadAsAtoiAndAtof) {
  EXPECT_EQ(read({"--time", "0.15"}), 1);
  EXPECT_EQ(search::limits.move_time, 1);
  EXPECT_EQ(read({"--time", "2.5"}), 1);
  EXPECT_EQ(search::limits.move_time, 25);
  EXPECT_EQ(read({"--time", "soon"}), 1);
  EXPECT_EQ(search::limits.move_time, 1);
  // Values an int cannot hold: the longest time per move, or the shortest for "nan".
  EXPECT_EQ(read({"--time", "1e30"}), 1);
  EXPECT_EQ(search::limits.move_time, 100000000);
  EXPECT_EQ(read({"--time", "nan"}), 1);
  EXPECT_EQ(search::limits.move_time, 1);
  EXPECT_EQ(read({"--time", "-1e30"}), 1);
  EXPECT_EQ(search::limits.move_time, 1);
  EXPECT_EQ(read({"--maxdepth", "7"}), 1);
  EXPECT_EQ(settings.max_depth, 7);
  // A word reads as 0 here too, but the depth has no minimum to raise it.
  EXPECT_EQ(read({"--maxdepth=deep"}), 1);
  EXPECT_EQ(settings.max_depth, 0);

  // Zero, a negative number and a word all give exponent 0 and switch the table off.
  struct { const char* arg; int exponent; bool table; } tables[] = {
      {"0", 0, false}, {"-3", 0, false}, {"none", 0, false}, {"30", 30, true}, {"16", 16, true}};
  for (const auto& t : tables) {
    EXPECT_EQ(read({"--transref", t.arg}), 1) << t.arg;
    EXPECT_EQ(settings.hash_exponent, t.exponent) << t.arg;
    EXPECT_EQ(frame::flag(frame::FLAG_TRANSREF), t.table) << t.arg;
  }
}

// The whole flag word is compared, so a switch that disturbs another bit fails as well. With
// --book given twice, the later one holds.
TEST(ReadOptions, SwitchesChangeOnlyTheirFlag) {
  struct { std::vector<std::string> args; unsigned set, cleared; } cases[] = {
      {{"--fulleval"}, frame::FLAG_FULLEVAL, 0},
      {{"--nokiller"}, 0, frame::FLAG_KILLERS},
      {{"--null"}, 0, frame::FLAG_NULLMOVE},
      {{"-p"}, 0, frame::FLAG_PONDER},
      {{"--ponder"}, 0, frame::FLAG_PONDER},
      {{"-x"}, frame::FLAG_XBOARD, 0},
      {{"--xb"}, frame::FLAG_XBOARD, 0},
      {{"--book", "off"}, 0, frame::FLAG_BOOK},
      {{"--book", "off", "--book", "on"}, 0, 0},
      {{"--verbose", "3"}, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.args), 1) << c.args[0];
    EXPECT_EQ(settings.flags, (frame::DEFAULT_FLAGS | c.set) & ~c.cleared) << c.args[0];
  }
}

TEST(ReadOptions, MissingBookFileTurnsTheBookOff) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(read({"--book", "no-such-book.bin"}), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Unable to open (rb) book file: no-such-book.bin"), std::string::npos);
  EXPECT_FALSE(frame::flag(frame::FLAG_BOOK));
}

TEST(ReadOptions, ModernEvalPutsClassicsEvaluationUnderModernAndBack) {
  EXPECT_EQ(read({"--modern-eval", "classic"}), 1);
  EXPECT_NE(modern::replacement_evaluation, nullptr);
  // Both options are read in one run, so the second must undo what the first has just installed.
  EXPECT_EQ(read({"--modern-eval=classic", "--modern-eval", "own"}), 1);
  EXPECT_EQ(modern::replacement_evaluation, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(read({"--modern-eval", "other"}), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("modern-eval other unknown"), std::string::npos);
  EXPECT_EQ(modern::replacement_evaluation, nullptr);
}

// The captured messages are dropped; only the result counts here.
TEST(ReadOptions, ProblemsGiveMinusOne) {
  struct { std::vector<std::string> args; const char* what; } cases[] = {
      {{"--bogus"}, "unknown long option"},
      {{"-q"}, "unknown short option"},
      {{"--t"}, "ambiguous abbreviation (test, time, transref)"},
      {{"--b", "on"}, "ambiguous abbreviation (book, bench)"},
      {{"--time"}, "missing argument"},
      {{"-t"}, "missing short argument"},
      {{"--null", "a", "b"}, "leftover words"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(c.args), -1) << c.what;
    testing::internal::GetCapturedStderr();
  }
}

TEST(ReadOptions, LaterOptionsAreNotReadAfterAProblem) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(read({"--bogus", "--null"}), -1);
  testing::internal::GetCapturedStderr();
  // --null would have cleared this flag, so finding it set shows that reading stopped at --bogus.
  EXPECT_TRUE(frame::flag(frame::FLAG_NULLMOVE));
}

TEST(ReadOptions, LeftoverWordsAreListed) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(read({"first", "--null", "second"}), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("non-option ARGV-elements: \nfirst \nsecond \n"), std::string::npos) << err;
  EXPECT_FALSE(frame::flag(frame::FLAG_NULLMOVE));  // options after a word are still read
}

TEST(ReadOptions, TestFileNameMustFitItsField) {
  // The longest name leaves one byte of the field for the terminating NUL.
  const std::string longest(sizeof settings.test_file - 1, 'a');
  EXPECT_EQ(read({"-f", longest}), 1);
  EXPECT_EQ(std::string(settings.test_file), longest);

  testing::internal::CaptureStderr();
  EXPECT_EQ(read({"-f", longest + "b"}), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("refused"), std::string::npos);
  // The name is refused whole, not cut short, and -f does not select the solve test as it
  // otherwise would.
  EXPECT_EQ(settings.test_file[0], '\0');
  EXPECT_EQ(settings.test_mode, frame::TEST_NONE);
}

TEST(PrintUsage, TimeOptionSaysSeconds) {
  const std::string text = testing_support::capture_stdout([] { harness::print_usage("morvelin"); });
  // Searching backwards from position 0 can match only there, so this checks how the text begins.
  EXPECT_EQ(text.rfind("Usage: morvelin [options]\nOptions:\n-h | --help", 0), 0u);
  EXPECT_NE(text.find("--time <seconds>"), std::string::npos);
  EXPECT_NE(text.find("(options may be abbreviated as long as uniquely identified)\n"), std::string::npos);
}

}  // namespace
