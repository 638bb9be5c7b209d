// The command line: the option table, what each option sets, the usage text and the version notice.
#include <getopt.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "harness/harness.h"
#include "modern/evaluate.h"
#include "search/search.h"

namespace harness {

namespace {

// Indices of the long options without a short letter, as getopt_long reports them.
enum LongIndex {
  // One name for each row of long_options, in the same order, rows with a short letter included to
  // keep the count: OPT_MAXDEPTH is 2 because "maxdepth" is row 2. A row added or moved in only
  // one of the two lists sends the options after it to the wrong case of long_option.
  OPT_TEST, OPT_HELP, OPT_MAXDEPTH, OPT_TIME, OPT_VERBOSE, OPT_FULLEVAL, OPT_FILE, OPT_TRANSREF,
  OPT_NOKILLER, OPT_PONDER, OPT_NULL, OPT_BOOK, OPT_VERSION, OPT_XBOARD, OPT_BENCH, OPT_UCI, OPT_STYLE,
  OPT_MODERN_EVAL
};

// The last field decides the path. A letter makes the long form come back from getopt_long as its
// short twin, so both share one case in read_options; 0 makes it come back as 0, and the row index
// then tells long_option which one it was. The row of nulls ends the table for getopt_long.
const option long_options[] = {
    {"test", required_argument, nullptr, 't'},
    {"help", no_argument, nullptr, 'h'},
    {"maxdepth", required_argument, nullptr, 0},
    {"time", required_argument, nullptr, 0},
    {"verbose", required_argument, nullptr, 0},
    {"fulleval", no_argument, nullptr, 0},
    {"file", required_argument, nullptr, 'f'},
    {"transref", required_argument, nullptr, 0},
    {"nokiller", no_argument, nullptr, 0},
    {"ponder", no_argument, nullptr, 'p'},
    {"null", no_argument, nullptr, 0},
    {"book", required_argument, nullptr, 0},
    {"version", no_argument, nullptr, 'v'},
    {"xboard", no_argument, nullptr, 'x'},
    {"bench", no_argument, nullptr, 0},
    {"uci", no_argument, nullptr, 0},
    {"style", required_argument, nullptr, 0},
    {"modern-eval", required_argument, nullptr, 0},
    {nullptr, 0, nullptr, 0},
};

// A colon marks a letter that takes an argument, here t and f; it has to agree with
// required_argument in the rows above.
const char* const SHORT_OPTIONS = "t:hf:pvx";

// Tenths of a second: 10^7 s, whose deadline span (twice the budget, in 1/100 s) fits 32 bits.
constexpr int MAX_MOVE_TIME = 100000000;

struct TestWord {
  const char* word;
  int mode;
};
// Matched exactly, case included. TEST_BENCH has no word here because --bench sets it, so "-t
// bench" is reported and runs the default test.
const TestWord test_words[] = {
    {"solve", frame::TEST_SOLVE},   {"eval", frame::TEST_EVAL},      {"see", frame::TEST_SEE},
    {"search", frame::TEST_SEARCH}, {"movegen", frame::TEST_MOVEGEN}, {"make", frame::TEST_MAKE},
};

// An unknown word is reported but does not end the run: TEST_SOLVE takes its place. The mode is
// overwritten on each call, so the last -t wins.
void select_test(const char* word) {
  for (const TestWord& t : test_words) {
    if (std::strcmp(word, t.word) == 0) {
      frame::settings.test_mode = t.mode;
      return;
    }
  }
  frame::err_printf("Ignoring optional argument for test: %s -- running default test.", word);
  frame::settings.test_mode = frame::TEST_SOLVE;
}

// False when the name does not fit the settings field: a cut name would open another file.
bool set_test_file(const char* name) {
  const size_t length = std::strlen(name);
  // The terminating null needs a place too: the field of 1024 bytes takes a name of 1023
  // characters, and one of 1024 is refused.
  if (length >= sizeof frame::settings.test_file) {
    frame::err_printf("readopt: test file name of %zu characters refused, at most %zu fit.", length,
                      sizeof frame::settings.test_file - 1);
    return false;
  }
  std::memcpy(frame::settings.test_file, name, length + 1);
  // A file alone means a solve run, but a mode chosen before it is kept. As -t overwrites the
  // mode, "-t see -f x" and "-f x -t see" both end in TEST_SEE.
  if (frame::settings.test_mode == frame::TEST_NONE) frame::settings.test_mode = frame::TEST_SOLVE;
  return true;
}

// Classic's full evaluation under Modern's search (--modern-eval classic). Classic reads its game
// phase from the root, set again whenever the root changes.
board::Key classic_root_key = 0;  // the root whose game phase Classic's evaluation holds
int classic_for_modern(modern::EvalCache&) {
  // Nodes of one search share the root at ply 0, so the phase is worked out at the first
  // evaluation and kept until the root key changes, not set again at each node.
  if (board::ply_states[0].hash_key != classic_root_key) {
    classic_root_key = board::ply_states[0].hash_key;
    search::set_game_phase();
  }
  // The widest window is passed, so the score does not hang on bounds of the calling search.
  return eval::evaluate(-search::INFINITE_SCORE, search::INFINITE_SCORE);
}

// "on" and "off" are taken as words before a file is tried, so a book with such a name needs a
// path such as "./on". "on" only sets the flag and opens nothing here; a file that cannot be
// opened turns the book off.
void set_book(const char* argument) {
  unsigned& flags = frame::settings.flags;
  if (std::strcmp(argument, "on") == 0) {
    flags |= frame::FLAG_BOOK;
    frame::log_printf("book on\n");
  } else if (std::strcmp(argument, "off") == 0) {
    flags &= ~frame::FLAG_BOOK;
    frame::log_printf("book off\n");
  } else if (book::open_book(argument, &book::book_file)) {
    flags |= frame::FLAG_BOOK;
    frame::log_printf("Book: using %s.\n", argument);
  } else {
    flags &= ~frame::FLAG_BOOK;
  }
}

void long_option(int index, const char* argument) {
  frame::log_printf("%s: read_options() %d long option %s\n", "readopt", index, long_options[index].name);
  // The argument is null for the options declared with no_argument.
  if (argument) frame::log_printf(" with arg %s\n", argument);
  switch (index) {
    case OPT_MAXDEPTH: {
      // The depth of every game: "new" restores it. A word that is no number asks for depth 0;
      // no search goes deeper than its plies.
      int depth = 0;
      // Only the upper end is cut: a number above MAX_SEARCH_PLY becomes that limit, while a
      // negative one passes as it is. Characters after the digits are ignored, so "12x" gives 12.
      frame::read_bounded_int(argument, INT_MIN, search::MAX_SEARCH_PLY, depth);
      frame::settings.max_depth = frame::settings.new_depth = depth;
      frame::log_printf("setting maxdepth to %d\n", frame::settings.max_depth);
      break;
    }
    case OPT_TIME: {
      // Compared as a double first: a huge value or "nan" does not convert to an int.
      const double tenths = std::atof(argument) * 10;
      // "2.5" gives 25 tenths, and "2.59" also gives 25, since the fraction is dropped. "0.05", a
      // negative time and a word that is no number all give 1. "nan" fails both comparisons and
      // gives 1 too, so the conversion only meets values an int can hold.
      search::limits.set_move_time_tenths(tenths >= MAX_MOVE_TIME ? MAX_MOVE_TIME : tenths > 1 ? int(tenths) : 1);
      frame::log_printf("Time per move: %g s.\n", search::limits.move_time / 10.0);
      break;
    }
    case OPT_VERBOSE:
      frame::log_printf("verbosity level %s yet ignored.\n", argument);
      break;
    case OPT_FULLEVAL:
      frame::set_flag(frame::FLAG_FULLEVAL);
      frame::log_printf("No lazy evals.\n");
      break;
    case OPT_TRANSREF: {
      // Beyond the sizes a table may have, the table takes its default size.
      int exponent = 0;
      // The lower bound turns a negative number into 0, and a word without a number leaves the 0
      // set above; both switch the table off just as "0" does.
      frame::read_bounded_int(argument, 0, INT_MAX, exponent);
      frame::settings.hash_exponent = exponent;
      if (exponent == 0) {
        frame::clear_flag(frame::FLAG_TRANSREF);
        frame::log_printf("No transposition table.\n");
      } else {
        frame::log_printf("Readopt: Hash table size: 2 exp(%d)\n", exponent);
      }
      break;
    }
    case OPT_NOKILLER:
      frame::clear_flag(frame::FLAG_KILLERS);
      frame::log_printf("No killers.\n");
      break;
    case OPT_NULL:
      frame::clear_flag(frame::FLAG_NULLMOVE);
      frame::log_printf("Null move disabled.\n");
      break;
    case OPT_BOOK:
      set_book(argument);
      break;
    case OPT_BENCH:
      frame::settings.test_mode = frame::TEST_BENCH;
      frame::log_printf("bench command\n");
      break;
    case OPT_UCI:
      // Clearing FLAG_XBOARD undoes an -x given earlier on the line, so the replies follow one
      // protocol.
      frame::set_flag(frame::FLAG_UCI | frame::FLAG_POST);
  frame::clear_flag(frame::FLAG_XBOARD);
      frame::log_printf("UCI mode.\n");
      break;
    case OPT_STYLE: {
      const int style = frame::style_from_name(argument);
      // A wrong word is reported and the run goes on with the style it had, whereas an unknown
      // option makes read_options fail.
      if (style < 0)
        frame::err_printf("readopt: style %s unknown (classic or modern): the style stays %s.", argument,
                          frame::style_name(frame::settings.style));
      else
        search::set_style(style);
      break;
    }
    // The search is given a function to call in place of its own evaluation; a null pointer brings
    // its own back. Unlike the words of --style, these must be in lower case.
    case OPT_MODERN_EVAL:
      if (std::strcmp(argument, "classic") == 0)
        modern::replacement_evaluation = classic_for_modern;
      else if (std::strcmp(argument, "own") == 0)
        modern::replacement_evaluation = nullptr;
      else
        frame::err_printf("readopt: modern-eval %s unknown, own or classic.", argument);
      break;
    // Reached only by a row of long_options that has neither a short letter nor a case above.
    default:
      frame::err_printf("c == %c ?\n", index);
      break;
  }
}

void print_version() {
  std::printf(
      "%s\n"
      "You may copy and pass on this program, changed or unchanged, as long as this notice\n"
      "goes with it. It comes without any warranty, to the extent the law allows.\n",
      frame::ENGINE_NAME);
}

}  // namespace

// The adjacent literals form one format string whose only conversion is the program name, so a
// percent sign added to the text must be doubled.
void print_usage(const char* program_name) {
  std::printf(
      "Usage: %s [options]\nOptions:\n"
      "-h | --help                  \t\tThis screen.\n"
      "-v | --version               \t\tProgram version.\n"
      "-p | --ponder                \t\tPermanent brain off.\n"
      "-x | --xboard                \t\tForce XBoard/WinBoard mode.\n"
      "--uci                        \t\tSpeak UCI from the start (or send \"uci\" first).\n"
      "-f | --file <filename>       \t\tRead from epd testfile.\n"
      "--fulleval                   \t\tNo lazy evals.\n"
      "--null                       \t\tNever use null move.\n"
      "--book {on,off,<book_file_name>}\n"
      "-t | --test {solve,see,eval,search,movegen,make} \n\tIn conjunction with file.\n"
      "--bench                      \t\tSome standard numbers\n"
      "--maxdepth <max_dep>         \t\tMax. full width search depth.\n"
      "--time <seconds>         \t\ttime per move in seconds (e.g. 2.5)\n\n"
      "--nokiller                  \t\t Killers off.\n"
      "--transref <size>         \tmain size 2exp(size), 0 == off\n"
      "(options may be abbreviated as long as uniquely identified)\n"
      "--style {classic,modern}     \t\tThe search that plays (classic by default).\n",
      program_name);
  // The later options follow the usage text of the first ones, which stays as it was.
  std::printf(
      "--style {classic,modern}     \t\tThe search that plays (classic by default).\n"
      "--modern-eval {own,classic}  \t\tModern's search on Classic's evaluation, for measuring the two.\n");
}

// Returns 1 when the whole line was accepted and -1 when something was refused. Each option takes
// effect as it is read, so the defaults must be in the settings before the call, and those read
// before a refusal stay in force.
int read_options(int argc, char** argv) {
  for (;;) {
    // getopt_long writes the index only for a long option; it is used only when 0 comes back,
    // which the short letters never cause.
    int index = 0;
    const int c = getopt_long(argc, argv, SHORT_OPTIONS, long_options, &index);
    if (c == -1) break;
    switch (c) {
      case 't':
        frame::log_printf("option t with arg `%s'\n", optarg);
        select_test(optarg);
        break;
      case 'f':
        frame::log_printf("option f with value `%s'\n", optarg);
        if (!set_test_file(optarg)) return -1;
        break;
      case 'h':
        print_usage(argv[0]);
        // std::exit runs the exit hooks, so a text held back by hold_output still reaches standard
        // output.
        std::exit(0);
      case 'v':
        print_version();
        std::exit(0);
      case 'p':
        frame::clear_flag(frame::FLAG_PONDER);
        frame::log_printf("No pondering allowed\n");
        break;
      case 'x':
        frame::set_flag(frame::FLAG_XBOARD);
        frame::log_printf("XBoard / WinBoard mode forced.\n");
        break;
      // An unknown option, an ambiguous abbreviation or a missing argument; getopt_long has
      // already printed its own message.
      case '?':
        return -1;
      case 0:
        long_option(index, optarg);
        break;
      default:
        frame::err_printf("?? getopt returned character code 0%o ??", c);
        return -1;
    }
  }
  // Words that belong to no option are refused: in "--ponder off" the option takes no argument, so
  // "off" is left over and the call fails.
  if (optind < argc) {
    frame::err_printf("non-option ARGV-elements: ");
    while (optind < argc) frame::err_printf("%s ", argv[optind++]);
    return -1;
  }
  return 1;
}

}  // namespace harness
