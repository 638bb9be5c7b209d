// The command line through the binary: help, version, the options' log messages and the
// report on options that were not understood.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

TEST(HarnessOptions, HelpPrintsTheUsageAndEnds) {
  // getopt_long accepts a long option cut short as long as it fits one option, so --he must act as
  // --help. Help ends the program, hence a new engine for each spelling.
  for (const char* option : {"-h", "--help", "--he"}) {
    EngineProcess engine({option});
    EXPECT_EQ(engine.wait_exit(), 0) << option;
    // The literals join into one text around the binary's path, which the usage shows as the
    // program's name. It is searched for as a whole, so a changed tab or a reordered option fails
    // the test.
    const std::string usage =
        "Usage: " MORVELIN_BINARY
        " [options]\nOptions:\n-h | --help                  \t\tThis screen.\n-v | --version               "
        "\t\tProgram version.\n-p | --ponder                \t\tPermanent brain off.\n-x | --xboard         "
        "       \t\tForce XBoard/WinBoard mode.\n-f | --file <filename>       \t\tRead from epd testfile.\n"
        "--fulleval                   \t\tNo lazy evals.\n--null                       \t\tNever use null "
        "move.\n--book {on,off,<book_file_name>}\n-t | --test {solve,see,eval,search,movegen,make} \n\tIn "
        "conjunction with file.\n--bench                      \t\tSome standard numbers\n--maxdepth "
        "<max_dep>         \t\tMax. full width search depth.\n--time <seconds>         \t\ttime per move in "
        "seconds (e.g. 2.5)\n\n--nokiller                  \t\t Killers off.\n--transref <size>         "
        "\tmain size 2exp(size), 0 == off\n(options may be abbreviated as long as uniquely identified)\n";
    EXPECT_TRUE(has(engine.out(), usage)) << engine.out();
    EXPECT_FALSE(has(engine.out(), "Last compiled"));  // ends before the tables are set up
  }
}

TEST(HarnessOptions, VersionNamesTheProgramAndItsTerms) {
  EngineProcess engine({"-v"});
  EXPECT_EQ(engine.wait_exit(), 0);
  // Matching across the line end shows that the terms follow the version directly.
  EXPECT_TRUE(has(engine.out(), "Morvelin 3.04.pl7 revision 2 QX\nYou may copy")) << engine.out();
  EXPECT_TRUE(has(engine.out(), "without any warranty"));
}

TEST(HarnessOptions, EachOptionLogsWhatItSet) {
  EngineProcess engine({"--time", "2.5", "--transref", "30", "--maxdepth", "1", "--verbose", "3", "--fulleval",
                        "--nokiller", "--null", "-p", "-x", "--book", "off", "--te", "search", "-f", "none.epd"});
  EXPECT_EQ(engine.wait_exit(), 1);  // the file does not exist
  const std::string log = engine.read_file("morv.log");
  const char* const lines[] = {
      "readopt: read_options() 3 long option time\n",
      " with arg 2.5\n",
      "Time per move: 2 s.\n",
      "readopt: read_options() 7 long option transref\n",
      "Readopt: Hash table size: 2 exp(30)\n",
      "setting maxdepth to 1\n",
      "verbosity level 3 yet ignored.\n",
      "No lazy evals.\n",
      "No killers.\n",
      "Null move disabled.\n",
      "No pondering allowed\n",
      "XBoard / WinBoard mode forced.\n",
      "book off\n",
      "option t with arg `search'\n",
      "option f with value `none.epd'\n",
      // the table allocator falls back from an exponent it cannot have
      "transref: init_transref_table - reverting to default size.\n",
  };
  // Each search starts where the last hit was found, so the messages must come in the order of the
  // command line, with the table allocator's after them. A missing line leaves the position as it
  // was, and the remaining ones are still checked.
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  EXPECT_TRUE(has(engine.err(), "fopen none.epd failed"));
}

TEST(HarnessOptions, NoTableWithTransrefZero) {
  EngineProcess engine({"--transref", "0", "-t", "search", "--maxdepth", "0", "-f", "none.epd"});
  // The missing file ends the run. Waiting for that comes before reading the log, which might
  // otherwise be incomplete.
  engine.wait_exit();
  const std::string log = engine.read_file("morv.log");
  EXPECT_TRUE(has(log, "No transposition table.\n")) << log;
  EXPECT_TRUE(has(log, "main: Skipping initialization of main hash table.\n")) << log;
}

TEST(HarnessOptions, LeftoverWordsAreReportedAndTheEngineGoesOn) {
  EngineProcess engine({"--null", "extra", "words"});
  // The engine must get as far as this text and then obey quit with status 0: leftover words are
  // reported but do not end it, unlike a missing test file.
  EXPECT_NE(engine.expect(" system.\n"), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
  EXPECT_TRUE(has(engine.err(), "non-option ARGV-elements: \nextra \nwords \n")) << engine.err();
  EXPECT_TRUE(has(engine.err(), "\nI couldn't fully understand the options.\nType \"quit\" and try \"" MORVELIN_BINARY
                                " --help\".\n"))
      << engine.err();
}

TEST(HarnessOptions, UnknownOptionIsReportedByGetopt) {
  EngineProcess engine({"--frobnicate"});
  EXPECT_NE(engine.expect(" system.\n"), "");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
  // getopt words this message itself and the wording depends on the C library, so only the
  // option's name is looked for.
  EXPECT_TRUE(has(engine.err(), "frobnicate")) << engine.err();
  EXPECT_TRUE(has(engine.err(), "I couldn't fully understand the options."));
}

TEST(HarnessOptions, OverlongTestFileIsRefusedNotCut) {
  // A name cut to fit could open some other file. The refused one is dropped altogether, so -t
  // search is left without a file and ends with the same message and status as if -f had not been
  // given.
  const std::string name(1100, 'f');
  EngineProcess engine({"-t", "search", "-f", name});
  EXPECT_EQ(engine.wait_exit(), 1);
  EXPECT_TRUE(has(engine.err(), "test file name of 1100 characters refused")) << engine.err();
  EXPECT_TRUE(has(engine.err(), "You need to specify a test file")) << engine.err();
}

}  // namespace
