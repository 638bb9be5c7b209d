// The evaluation driver.
#include "eval/eval.h"

namespace eval {

int game_phase = PHASE_MIDDLEGAME;  // fixed at the search root from its material
int lazy_margin = 100;              // largest positional correction seen since the last set-up

}  // namespace eval
