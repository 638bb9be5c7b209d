// XBoard and console commands on the engine's settings: thinking lines, pondering, the
// transposition table and the size of the hash tables, the search's style, and the options of
// the feature list.
#include <cstring>

#include "book/book.h"
#include "eval/eval.h"
#include "frame/frame.h"
#include "search/search.h"
#include "shell/handlers.h"
#include "shell/shell.h"

namespace shell {

int post_command(int, const char*) {
  frame::set_flag(frame::FLAG_POST);
  return 1;
}

int nopost_command(int, const char*) {
  frame::clear_flag(frame::FLAG_POST);
  return 1;
}

int easy_command(int, const char*) {
  frame::clear_flag(frame::FLAG_PONDER);
  return 1;
}

// Pondering from the next move on; a ponder search under way carries on as it is.
int hard_command(int, const char*) {
  if (frame::search_state != frame::STATE_PONDERING) frame::set_flag(frame::FLAG_PONDER);
  return 1;
}

int ponder_command(int, const char* args) {
  const char* p = args;
  char word[64];
  if (next_word(p, word, sizeof word))
    frame::log_printf("Received ponder command with argument: %s.\n", word);
  else
    frame::toggle_flag(frame::FLAG_PONDER);
  return 1;
}

int hash_command(int id, const char*) {
  if (frame::settings.hash_exponent == 0) {
    frame::log_printf("do_command: ignoring %s command.\n", "hash");
    return not_legal_now(id);
  }
  frame::toggle_flag(frame::FLAG_TRANSREF);
  frame::log_printf("do_command: toggled transref bit, now %s.\n", frame::flag(frame::FLAG_TRANSREF) ? "ON" : "OFF");
  return 1;
}

int memory_command(int, const char* args) {
  const char* p = args;
  int megabytes = 0;
  if (!next_int(p, megabytes) || !search::resize_tables(megabytes)) return execution_failed();
  return 1;
}

// Empties both tables; only for a front end that asked with "fritz" to keep them over set-ups.
int reset_command(int id, const char*) {
  if (!frame::flag(frame::FLAG_KEEP_TABLES)) return not_legal_now(id);
  if (frame::flag(frame::FLAG_TRANSREF)) search::clear_ttable();
  eval::clear_ptable();
  return 1;
}

int style_command(int, const char* args) {
  const char* p = args;
  char word[16];
  if (!next_word(p, word, sizeof word)) {
    std::printf("Style: %s\n", frame::style_name(frame::settings.style));
    return 1;
  }
  const int style = frame::style_from_name(word);
  if (style < 0) return execution_failed();
  search::set_style(style);
  return 1;
}

int strength_command(int, const char* args) {
  const char* p = args;
  char word[16];
  if (!next_word(p, word, sizeof word)) {
    if (search::strength.limited)
      std::printf("Strength: %d Elo\n", search::strength.elo);
    else
      std::printf("Strength: full\n");
    return 1;
  }
  if (std::strcmp(word, "off") == 0 || std::strcmp(word, "full") == 0) {
    search::set_strength(false, search::strength.elo);
    return 1;
  }
  int elo = 0;
  if (!frame::read_whole_int(word, search::MIN_ELO, search::MAX_ELO, elo)) return execution_failed();
  search::set_strength(true, elo);
  return 1;
}

// The front end sets an option of the feature list: "option MultiPV=3", "option Style=Modern".
int option_command(int, const char* args) {
  const char* p = args;
  while (is_blank(*p)) ++p;
  const char* equals = std::strchr(p, '=');
  if (!equals) return execution_failed();
  const size_t name_length = size_t(equals - p);
  const char* value = equals + 1;
  if (name_length == std::strlen(MULTIPV_OPTION) && std::strncmp(p, MULTIPV_OPTION, name_length) == 0) {
    int lines = 0;
    if (!frame::read_whole_int(value, 1, search::MAX_LINES, lines)) return execution_failed();
    // The running search keeps its count; the next one gives this many lines.
    search::root_selection.lines = lines;
    frame::log_printf("option %s=%d.\n", MULTIPV_OPTION, lines);
    return 1;
  }
  if (name_length == std::strlen(STYLE_OPTION) && std::strncmp(p, STYLE_OPTION, name_length) == 0) {
    char word[16];
    if (!next_word(value, word, sizeof word)) return execution_failed();
    const int style = frame::style_from_name(word);
    if (style < 0) return execution_failed();
    // The two searches share the table's memory: the style changes between searches.
    if (frame::search_state != frame::STATE_IDLE) return 0;
    search::set_style(style);
    return 1;
  }
  if (name_length == std::strlen(BOOK_FILE_OPTION) && std::strncmp(p, BOOK_FILE_OPTION, name_length) == 0) {
    // The rest of the line is the file's name, as "book FILE" takes it.
    char name[sizeof static_inbuf];
    std::snprintf(name, sizeof name, "%s", value);
    for (size_t n = std::strlen(name); n > 0 && is_blank(name[n - 1]);) name[--n] = '\0';
    if (!name[0]) return execution_failed();
    // The new book is opened before the old one goes: a bad name loses nothing. The default
    // name is looked for where the engine looks for its default book.
    FILE* file = nullptr;
    const bool opened = std::strcmp(name, book::DEFAULT_BOOK) == 0 ? book::open_default_book(&file)
                                                                   : book::open_book(name, &file);
    if (!opened) return execution_failed();
    if (book::book_file) std::fclose(book::book_file);
    book::book_file = file;
    frame::set_flag(frame::FLAG_BOOK);
    frame::log_printf("option %s=%s: book %s in use.\n", BOOK_FILE_OPTION, name, book::book_name);
    return 1;
  }
  const bool limit = name_length == std::strlen(LIMIT_STRENGTH_OPTION) &&
                     std::strncmp(p, LIMIT_STRENGTH_OPTION, name_length) == 0;
  const bool elo = name_length == std::strlen(ELO_OPTION) && std::strncmp(p, ELO_OPTION, name_length) == 0;
  if (limit || elo) {
    int n = 0;
    if (!frame::read_whole_int(value, limit ? 0 : search::MIN_ELO, limit ? 1 : search::MAX_ELO, n))
      return execution_failed();
    // A change of the search that plays empties the shared table: it waits for no search.
    if (frame::search_state != frame::STATE_IDLE) return 0;
    if (limit)
      search::set_strength(n == 1, search::strength.elo);
    else
      search::set_strength(search::strength.limited, n);
    frame::log_printf("option %.*s=%d.\n", int(name_length), p, n);
    return 1;
  }
  return execution_failed();
}

}  // namespace shell
