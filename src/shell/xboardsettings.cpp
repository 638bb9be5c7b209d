// XBoard and console commands on the engine's settings: thinking lines, pondering, the
// transposition table and the size of the hash tables.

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

}  // namespace shell
