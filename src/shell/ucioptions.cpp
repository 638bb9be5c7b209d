// The UCI options: one table of what the engine announces and how each option is set, and the
// setoption command that reads a name and a value.
#include <strings.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

namespace {

enum class Kind { SPIN, CHECK, BUTTON, STRING, COMBO };

// The value of a setoption, checked against the option's kind.
struct Value {
  int number;        // SPIN: within the option's range
  bool on;           // CHECK
  const char* text;  // STRING, COMBO: the text as given
  int choice;        // COMBO: the index of the value among the choices
};

struct Option {
  const char* name;                         // as announced; setoption matches it in any case
  Kind kind;
  int min, max;                             // SPIN: the range
  const char* const* choices;               // COMBO: the values, ended by nullptr
  void (*shown)(char* out, size_t size);    // the value announced as the default: the one in force
  bool (*apply)(const Value& value);        // takes effect; false when refused (an info string says why)
};

using search::HASH_DEFAULT_MB;
using search::HASH_MAX_MB;
constexpr int OVERHEAD_DEFAULT_MS = 10;
constexpr int OVERHEAD_MAX_MS = 5000;
constexpr int FIRST_STRATEGY = 1;  // strategy 0 is not carried out: the choices start at 1

int hash_mb = HASH_DEFAULT_MB;               // the size last set
int overhead_ms = OVERHEAD_DEFAULT_MS;
bool own_book = true;                        // the front end lets the engine play from its book
bool analyse_mode = false;

// The book strategies 1..7 by name.
const char* const strategy_names[] = {"MostPlayed", "BestValue", "BestLines", "Popular",
                                      "Varied",     "Random",    "Famous",    nullptr};

// The searches by name, in the order of their STYLE_* values.
const char* const style_names[] = {"Classic", "Modern", nullptr};

void show_number(char* out, size_t size, int n) { std::snprintf(out, size, "%d", n); }
void show_flag(char* out, size_t size, bool on) { std::snprintf(out, size, "%s", on ? "true" : "false"); }

void book_in_use() {
  if (own_book && book::book_file)
    frame::set_flag(frame::FLAG_BOOK);
  else
    frame::clear_flag(frame::FLAG_BOOK);
}

bool set_hash(const Value& v) {
  if (!search::resize_tables(v.number)) {
    uci_info("Hash %d refused: the memory cannot be had; the tables stay at %d MB", v.number, hash_mb);
    return false;
  }
  hash_mb = v.number;
  return true;
}

bool clear_hash(const Value&) {
  search::clear_tables();
  return true;
}

bool set_ponder(const Value& v) {
  if (v.on)
    frame::set_flag(frame::FLAG_PONDER);
  else
    frame::clear_flag(frame::FLAG_PONDER);
  return true;
}

bool set_own_book(const Value& v) {
  own_book = v.on;
  book_in_use();
  if (own_book && !book::book_file) uci_info("OwnBook: no book file is open (see BookFile)");
  return true;
}

bool set_book_file(const Value& v) {
  if (!*v.text || std::strcmp(v.text, "<empty>") == 0) {
    if (book::book_file) std::fclose(book::book_file);
    book::book_file = nullptr;
    book_in_use();
    uci_info("no book in use");
    return true;
  }
  // The new book is opened before the old one is let go: a bad name loses nothing. The default
  // name is looked for where the engine looks for its default book.
  FILE* file = nullptr;
  const bool opened = std::strcmp(v.text, book::DEFAULT_BOOK) == 0 ? book::open_default_book(&file)
                                                                   : book::open_book(v.text, &file);
  if (!opened) {
    if (book::book_file)
      uci_info("BookFile %s refused: it cannot be used as a book; the book stays %s", v.text, book::book_name);
    else
      uci_info("BookFile %s refused: it cannot be used as a book; no book in use", v.text);
    return false;
  }
  if (book::book_file) std::fclose(book::book_file);
  book::book_file = file;
  book_in_use();
  uci_info("book %s in use", book::book_name);
  return true;
}

bool set_strategy(const Value& v) {
  book::book_strategy = FIRST_STRATEGY + v.choice;
  return true;
}

// A Polyglot book's choice, by its index: CHOICE_BEST, CHOICE_WEIGHTED.
const char* const choice_names[] = {"Best", "Weighted", nullptr};

bool set_choice(const Value& v) {
  book::polyglot_choice = v.choice;
  return true;
}

bool set_overhead(const Value& v) {
  overhead_ms = v.number;
  return true;
}

bool set_style(const Value& v) {
  search::set_style(v.choice);
  return true;
}

bool set_threads(const Value&) { return true; }  // one thread, the only value the range allows

bool set_analyse_mode(const Value& v) {
  analyse_mode = v.on;
  return true;
}

bool set_lines(const Value& v) {
  search::root_selection.lines = v.number;
  return true;
}

bool set_limit_strength(const Value& v) {
  search::set_strength(v.on, search::strength.elo);
  return true;
}

bool set_elo(const Value& v) {
  search::set_strength(search::strength.limited, v.number);
  return true;
}

// The variant changes how the start position and castling are read: the next position
// command sets its game up afresh.
bool set_chess960(const Value& v) {
  if (board::chess960 != v.on) uci_game_unknown();
  board::chess960 = v.on;
  return true;
}

const Option options[] = {
    {"Hash", Kind::SPIN, 1, HASH_MAX_MB, nullptr, [](char* o, size_t s) { show_number(o, s, hash_mb); }, set_hash},
    {"Clear Hash", Kind::BUTTON, 0, 0, nullptr, nullptr, clear_hash},
    {"Ponder", Kind::CHECK, 0, 0, nullptr,
     [](char* o, size_t s) { show_flag(o, s, frame::flag(frame::FLAG_PONDER)); }, set_ponder},
    {"OwnBook", Kind::CHECK, 0, 0, nullptr, [](char* o, size_t s) { show_flag(o, s, own_book); }, set_own_book},
    {"BookFile", Kind::STRING, 0, 0, nullptr,
     [](char* o, size_t s) { std::snprintf(o, s, "%s", book::book_file ? book::book_name : book::DEFAULT_BOOK); },
     set_book_file},
    {"Book Strategy", Kind::COMBO, 0, 0, strategy_names,
     [](char* o, size_t s) {
       const int i = book::book_strategy - FIRST_STRATEGY;
       std::snprintf(o, s, "%s", strategy_names[i >= 0 && i < 7 ? i : 4]);
     },
     set_strategy},
    {"Polyglot Choice", Kind::COMBO, 0, 0, choice_names,
     [](char* o, size_t s) { std::snprintf(o, s, "%s", choice_names[book::polyglot_choice]); }, set_choice},
    {"Move Overhead", Kind::SPIN, 0, OVERHEAD_MAX_MS, nullptr,
     [](char* o, size_t s) { show_number(o, s, overhead_ms); }, set_overhead},
    {"Threads", Kind::SPIN, 1, 1, nullptr, [](char* o, size_t s) { show_number(o, s, 1); }, set_threads},
    {"Style", Kind::COMBO, 0, 0, style_names,
     [](char* o, size_t s) { std::snprintf(o, s, "%s", style_names[frame::settings.style]); }, set_style},
    {"UCI_AnalyseMode", Kind::CHECK, 0, 0, nullptr, [](char* o, size_t s) { show_flag(o, s, analyse_mode); },
     set_analyse_mode},
    {MULTIPV_OPTION, Kind::SPIN, 1, search::MAX_LINES, nullptr,
     [](char* o, size_t s) { show_number(o, s, search::root_selection.lines); }, set_lines},
    {LIMIT_STRENGTH_OPTION, Kind::CHECK, 0, 0, nullptr,
     [](char* o, size_t s) { show_flag(o, s, search::strength.limited); }, set_limit_strength},
    {ELO_OPTION, Kind::SPIN, search::MIN_ELO, search::MAX_ELO, nullptr,
     [](char* o, size_t s) { show_number(o, s, search::strength.elo); }, set_elo},
    {"UCI_Chess960", Kind::CHECK, 0, 0, nullptr, [](char* o, size_t s) { show_flag(o, s, board::chess960); },
     set_chess960},
};

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::SPIN: return "spin";
    case Kind::CHECK: return "check";
    case Kind::BUTTON: return "button";
    case Kind::STRING: return "string";
    case Kind::COMBO: return "combo";
  }
  return "string";
}

// A whole decimal number, sign allowed; false for anything else or one beyond an int.
bool read_number(const char* text, int& n) {
  const char* end = nullptr;
  int64_t v = 0;
  if (!frame::read_bounded(text, INT64_MIN, INT64_MAX, v, &end) || *end || v < INT_MIN || v > INT_MAX) return false;
  n = int(v);
  return true;
}

// Checks `text` against the option's kind into `v`; false with an info string when refused.
bool read_value(const Option& o, const char* text, Value& v) {
  v = Value{0, false, text ? text : "", -1};
  if (o.kind == Kind::BUTTON || o.kind == Kind::STRING) return true;
  if (!text || !*text) {
    uci_info("%s refused: no value given", o.name);
    return false;
  }
  switch (o.kind) {
    case Kind::SPIN:
      if (!read_number(text, v.number) || v.number < o.min || v.number > o.max) {
        uci_info("%s %s refused: the value is a whole number from %d to %d", o.name, text, o.min, o.max);
        return false;
      }
      return true;
    case Kind::CHECK:
      if (strcasecmp(text, "true") == 0 || strcasecmp(text, "false") == 0) {
        v.on = strcasecmp(text, "true") == 0;
        return true;
      }
      uci_info("%s %s refused: the value is true or false", o.name, text);
      return false;
    case Kind::COMBO:
      for (int i = 0; o.choices[i]; ++i)
        if (strcasecmp(text, o.choices[i]) == 0) {
          v.choice = i;
          return true;
        }
      uci_info("%s %s refused: not one of its values", o.name, text);
      return false;
    default:
      return true;
  }
}

}  // namespace

int move_overhead_ms() { return overhead_ms; }
bool uci_analyse_mode() { return analyse_mode; }

void print_uci_options() {
  for (const Option& o : options) {
    char line[512];
    int n = std::snprintf(line, sizeof line, "option name %s type %s", o.name, kind_name(o.kind));
    if (o.shown) {
      char value[256];
      o.shown(value, sizeof value);
      n += std::snprintf(line + n, sizeof line - size_t(n), " default %s", value);
    }
    if (o.kind == Kind::SPIN) n += std::snprintf(line + n, sizeof line - size_t(n), " min %d max %d", o.min, o.max);
    for (int i = 0; o.choices && o.choices[i]; ++i)
      n += std::snprintf(line + n, sizeof line - size_t(n), " var %s", o.choices[i]);
    std::printf("%s\n", line);
  }
}

bool set_uci_option(const char* name, const char* value) {
  for (const Option& o : options) {
    if (strcasecmp(o.name, name) != 0) continue;
    Value v;
    if (!read_value(o, value, v) || !o.apply(v)) return false;
    frame::log_printf("uci: option %s set to %s.\n", o.name, value ? value : "(none)");
    if (uci_debug) uci_info("%s set", o.name);
    return true;
  }
  uci_info("unknown option: %s", name);
  return false;
}

int setoption_command(int, const char* args) {
  // "setoption name NAME [value VALUE]": the name and the value may hold blanks.
  const char* p = args;
  if (std::strncmp(p, "name", 4) != 0 || !is_blank(p[4])) {
    uci_info("setoption takes: name NAME [value VALUE]");
    return -1;
  }
  p += 4;
  char name[128];
  size_t n = 0;
  const char* value = nullptr;
  for (;;) {
    while (is_blank(*p)) ++p;
    if (!*p) break;
    const char* w = p;
    while (*p && !is_blank(*p)) ++p;
    const size_t len = size_t(p - w);
    if (len == 5 && std::strncmp(w, "value", 5) == 0) {
      while (is_blank(*p)) ++p;
      value = p;
      break;
    }
    // The words of the name, joined by single blanks.
    if (n && n + 1 < sizeof name) name[n++] = ' ';
    for (size_t i = 0; i < len && n + 1 < sizeof name; ++i) name[n++] = w[i];
  }
  name[n] = '\0';
  if (n == 0) {
    uci_info("setoption takes: name NAME [value VALUE]");
    return -1;
  }
  return set_uci_option(name, value) ? 1 : -1;
}

}  // namespace shell
