// Move ordering of the Modern search: the table move, winning captures by exchange value and
// victim, two killers, the counter move, quiet moves by history, losing captures last; and the
// memory the cut-offs leave behind (killers, counter moves, history with gravity).
#include <cstring>

#include "modern/searchnode.h"

namespace modern {

namespace {

constexpr int VICTIM_WEIGHT = 16;           // the victim counts before the attacker
// The largest history bonus: a cut-off at depth d earns about d * d * HISTORY_DEPTH_WEIGHT.
constexpr int HISTORY_DEPTH_WEIGHT = 16;
constexpr int HISTORY_BONUS_MAX = 1600;

inline int from64(const move_entry& m) { return board::square64(board::move_from(m.move)); }
inline int to64(const move_entry& m) { return board::square64(board::move_to(m.move)); }

int32_t tactical_score(const move_entry& m) {
  using namespace board;
  const int mover = code_at(move_from(m.move)) & CODE_TYPE;
  const int victim_value = see_values[m.captured];
  const int32_t mvv_lva = victim_value * VICTIM_WEIGHT - see_values[mover] / 100;
  if (m.promotion) {
    // A queen is the promotion worth trying first; the others rarely matter.
    if (m.promotion == QUEEN) return GOOD_CAPTURE_SCORE + see_values[QUEEN] * VICTIM_WEIGHT + victim_value;
    return BAD_CAPTURE_SCORE + victim_value;
  }
  // A capture of a man worth at least the mover never loses; else the exchange decides.
  const bool good = victim_value >= see_values[mover] || see(turn, m) >= 0;
  return (good ? GOOD_CAPTURE_SCORE : BAD_CAPTURE_SCORE) + mvv_lva;
}

// Moves history toward its bound by `bonus`, less the further it already is (the gravity formula).
inline void nudge(int16_t& h, int bonus) {
  const int abs_bonus = bonus < 0 ? -bonus : bonus;
  h = int16_t(h + bonus - h * abs_bonus / HISTORY_MAX);
}

// The continuation row of the move `back` plies above `ply`: scores by [type][to] of what follows it.
const int16_t* continuation_row(const Search& s, int ply, int back) {
  if (ply < back) return nullptr;
  const PlyFrame& f = s.frames[ply - back];
  if (!f.current.move) return nullptr;  // a null move has no follow-up worth learning
  return &s.ordering.continuation[f.moved_type][to64(f.current)][0][0];
}
int16_t* continuation_row(Search& s, int ply, int back) {
  return const_cast<int16_t*>(continuation_row(static_cast<const Search&>(s), ply, back));
}

inline int type_index(const move_entry& m) {
  return (board::code_at(board::move_from(m.move)) & board::CODE_TYPE) * 64 + to64(m);
}

// The quiet score: the move's own history and the continuation histories of the two moves before it.
int combined_history(const Search& s, const int16_t* one, const int16_t* two, const move_entry& m) {
  const int side = board::colour_index(board::turn);
  int h = s.ordering.history[side][from64(m)][to64(m)];
  const int at = type_index(m);
  if (one) h += one[at];
  if (two) h += two[at];
  return h;
}

}  // namespace

HistoryRows history_rows(const Search& s, int ply) { return {continuation_row(s, ply, 1), continuation_row(s, ply, 2)}; }

int quiet_history(const Search& s, const HistoryRows& rows, const move_entry& m) {
  return combined_history(s, rows.one, rows.two, m);
}

void clear_ordering(Search& s) { std::memset(&s.ordering, 0, sizeof s.ordering); }

int generate_scored(Search& s, int ply, move_entry* out, const move_entry& table_move, bool captures_only) {
  using namespace board;
  const int end = captures_only ? gen_captures(turn, 0) : gen_moves(turn, 0);
  std::memcpy(static_cast<void*>(out), move_stack, sizeof(move_entry) * size_t(end));
  clear_moves(0, end);
  const int side = colour_index(turn);
  const uint32_t* killers = s.ordering.killers[ply];
  const int16_t* one = continuation_row(s, ply, 1);
  const int16_t* two = continuation_row(s, ply, 2);
  uint32_t counter = 0;
  if (ply > 0 && s.frames[ply - 1].current.move) {
    const move_entry& last = s.frames[ply - 1].current;
    counter = s.ordering.counter[side ^ 1][from64(last)][to64(last)];
  }
  for (int i = 0; i < end; ++i) {
    move_entry& m = out[i];
    if (table_move.move && same_move(m, table_move))
      m.score = TABLE_MOVE_SCORE;
    else if (!is_quiet(m))
      m.score = tactical_score(m);
    else if (m.move == killers[0])
      m.score = KILLER_SCORE + 2;
    else if (m.move == killers[1])
      m.score = KILLER_SCORE + 1;
    else if (m.move == counter)
      m.score = KILLER_SCORE;
    else
      m.score = combined_history(s, one, two, m);
  }
  return end;
}

void pick_best(move_entry* moves, int i, int end) {
  int best = i;
  for (int j = i + 1; j < end; ++j)
    if (moves[j].score > moves[best].score) best = j;
  if (best != i) {
    const move_entry t = moves[i];
    moves[i] = moves[best];
    moves[best] = t;
  }
}

void sort_moves(move_entry* moves, int first, int end) {
  for (int i = first + 1; i < end; ++i) {
    const move_entry m = moves[i];
    int j = i;
    for (; j > first && moves[j - 1].score < m.score; --j) moves[j] = moves[j - 1];
    moves[j] = m;
  }
}

void record_cutoff(Search& s, int ply, const move_entry& best, int depth, const move_entry* quiets, int quiet_count) {
  if (!is_quiet(best)) return;
  const int side = board::colour_index(board::turn);
  uint32_t* killers = s.ordering.killers[ply];
  if (killers[0] != best.move) {
    killers[1] = killers[0];
    killers[0] = best.move;
  }
  if (ply > 0 && s.frames[ply - 1].current.move) {
    const move_entry& last = s.frames[ply - 1].current;
    s.ordering.counter[side ^ 1][from64(last)][to64(last)] = best.move;
  }
  const int raw = depth * depth * HISTORY_DEPTH_WEIGHT;
  const int bonus = raw > HISTORY_BONUS_MAX ? HISTORY_BONUS_MAX : raw;
  int16_t* one = continuation_row(s, ply, 1);
  int16_t* two = continuation_row(s, ply, 2);
  auto learn = [&](const move_entry& m, int amount) {
    nudge(s.ordering.history[side][from64(m)][to64(m)], amount);
    const int at = type_index(m);
    if (one) nudge(one[at], amount);
    if (two) nudge(two[at], amount);
  };
  learn(best, bonus);
  // The quiet moves tried before it failed here: they lose what it gains.
  for (int i = 0; i < quiet_count; ++i)
    if (quiets[i].move != best.move) learn(quiets[i], -bonus);
}

}  // namespace modern
