// Modern's evaluation: material, piece squares, mobility, king safety, threats, rooks and
// outposts over the pawn terms, tapered between middlegame and endgame by the material phase.
#include "modern/evaluate.h"

#include <cstring>

#include "modern/eval_terms.h"
#include "modern/weights_table.h"

namespace modern {

Weight weights[W_COUNT];
EvaluationFunction replacement_evaluation = nullptr;

namespace {

// Phase weight of each kind (pawns and kings count nothing); the full set adds up to MAX_PHASE.
constexpr int PHASE_OF[KINDS] = {0, 1, 1, 2, 4, 0};
// The board's piece type of each kind.
constexpr int TYPE_OF[KINDS] = {board::PAWN, board::KNIGHT, board::BISHOP, board::ROOK, board::QUEEN,
                                board::KING};
// A score this far from zero is never the evaluation's: the search's mate scores lie beyond it.
constexpr int EVAL_LIMIT = 9000;
// Driving a bare king to the edge and the other king to it, where the weights have no say.
constexpr int MOP_UP_EDGE = 10;     // per step of the bare king from the centre
constexpr int MOP_UP_KINGS = 4;     // per step the kings come closer
constexpr int MOP_UP_MATERIAL = 2;  // the least material phase that mates a bare king: a rook, or two minors

// Steps from the centre of each square: 0 on d4, e4, d5, e5, 3 in the corners.
constexpr int centre_distance(int sq) {
  const int f = file64(sq) < 4 ? 3 - file64(sq) : file64(sq) - 4;
  const int r = rank64(sq) < 4 ? 3 - rank64(sq) : rank64(sq) - 4;
  return f > r ? f : r;
}

// Material, piece squares and the phase.
template <bool Traced>
int material_and_squares(Terms<Traced>& terms) {
  int phase = 0;
  for (int side = 0; side < 2; ++side) {
    // Black's squares are mirrored onto White's ranks: the tables are written for White.
    const int flip = side == 0 ? 0 : 56;
    for (int kind = 0; kind < KINDS; ++kind) {
      for (SquareSet set = men(side, TYPE_OF[kind]); set; set &= set - 1) {
        terms.add(W_PST + kind * 64 + (board::first_square(set) ^ flip), side);
        if (kind != KIND_KING) terms.add(W_MATERIAL + kind, side);
        phase += PHASE_OF[kind];
      }
    }
    if (popcount(men(side, board::BISHOP)) >= 2) terms.add(W_BISHOP_PAIR, side);
  }
  return phase < MAX_PHASE ? phase : MAX_PHASE;
}

// The squares each side attacks, by kind, found while the pieces are scored.
struct AttackMaps {
  SquareSet by[2][KINDS];  // [side][kind]
  SquareSet all[2];        // every square the side attacks
};

// Mobility, rooks, outposts and the attacks on the enemy king's zone of one side's pieces.
template <bool Traced>
void pieces(int side, const PawnEntry& pawns, AttackMaps& maps, Terms<Traced>& terms) {
  const int other = side ^ 1;
  const SquareSet occupied = board::piece_sets.colour[0] | board::piece_sets.colour[1];
  const SquareSet own_pawns = men(side, board::PAWN);
  const SquareSet enemy_pawns = men(other, board::PAWN);
  const int enemy_king = board::first_square(men(other, board::KING));
  const SquareSet zone = board::attack_sets.king[enemy_king] | (SquareSet(1) << enemy_king);
  const SquareSet area = ~(own_pawns | men(side, board::KING) | pawns.attacks[other]);
  int attackers = 0;
  for (int kind = KIND_KNIGHT; kind <= KIND_QUEEN; ++kind) {
    for (SquareSet set = men(side, TYPE_OF[kind]); set; set &= set - 1) {
      const int sq = board::first_square(set);
      const SquareSet bit = SquareSet(1) << sq;
      SquareSet reach;
      switch (kind) {
        case KIND_KNIGHT: reach = board::attack_sets.knight[sq]; break;
        case KIND_BISHOP: reach = bishop_attacks(sq, occupied); break;
        case KIND_ROOK: reach = rook_attacks(sq, occupied); break;
        default: reach = rook_attacks(sq, occupied) | bishop_attacks(sq, occupied); break;
      }
      maps.by[side][kind] |= reach;
      const int mobility = popcount(reach & area);
      switch (kind) {
        case KIND_KNIGHT: terms.add(W_MOB_KNIGHT + mobility, side); break;
        case KIND_BISHOP: terms.add(W_MOB_BISHOP + mobility, side); break;
        case KIND_ROOK: terms.add(W_MOB_ROOK + mobility, side); break;
        default: terms.add(W_MOB_QUEEN + mobility, side); break;
      }
      if (reach & zone) {
        ++attackers;
        terms.add(W_KING_ZONE_HITS + kind - KIND_KNIGHT, side, popcount(reach & zone));
      }
      if (kind == KIND_KNIGHT || kind == KIND_BISHOP) {
        const int rank = relative_rank(side, sq);
        if (rank >= 3 && rank <= 5 && (bit & pawns.attacks[side]) && !(bit & pawns.reach[other]))
          terms.add(W_OUTPOST + kind - KIND_KNIGHT, side);
      } else if (kind == KIND_ROOK) {
        const SquareSet file = file_set(file64(sq));
        if (!(file & own_pawns)) terms.add(file & enemy_pawns ? W_ROOK_HALF_OPEN : W_ROOK_OPEN, side);
        const SquareSet seventh = rank_set(side == 0 ? 6 : 1);
        const SquareSet eighth = rank_set(side == 0 ? 7 : 0);
        if ((bit & seventh) && ((enemy_pawns & seventh) || (men(other, board::KING) & eighth)))
          terms.add(W_ROOK_SEVENTH, side);
      }
    }
  }
  if (attackers) terms.add(W_KING_ATTACKERS + (attackers < MAX_KING_ATTACKERS ? attackers : MAX_KING_ATTACKERS) - 1, side);
}

// Shield, storm and open files around `side`'s king.
template <bool Traced>
void king_shelter(int side, Terms<Traced>& terms) {
  const int other = side ^ 1;
  const int king = board::first_square(men(side, board::KING));
  const SquareSet in_front = fill_forward(side, rank_set(rank64(king)));
  const SquareSet own_pawns = men(side, board::PAWN);
  const SquareSet enemy_pawns = men(other, board::PAWN);
  const int king_file = file64(king);
  for (int f = king_file > 0 ? king_file - 1 : 0; f <= (king_file < 7 ? king_file + 1 : 7); ++f) {
    const SquareSet file = file_set(f);
    const SquareSet shield = own_pawns & file & in_front;
    const SquareSet storm = enemy_pawns & file & in_front;
    // The nearest pawn to the king's side of the board is the lowest for White, the highest for Black.
    const auto nearest = [side](SquareSet s) { return s ? relative_rank(side, side == 0 ? board::first_square(s) : last_square(s)) : 0; };
    terms.add(W_KING_SHIELD + nearest(shield), side);
    terms.add(W_KING_STORM + nearest(storm), side);
    if (!(own_pawns & file)) terms.add(enemy_pawns & file ? W_KING_HALF_OPEN_FILE : W_KING_OPEN_FILE, side);
  }
}

// Safe checks against the enemy king, threats and hanging pieces, from complete attack maps.
template <bool Traced>
void threats(int side, const PawnEntry& pawns, const AttackMaps& maps, Terms<Traced>& terms) {
  const int other = side ^ 1;
  const SquareSet occupied = board::piece_sets.colour[0] | board::piece_sets.colour[1];
  const int enemy_king = board::first_square(men(other, board::KING));
  const SquareSet safe = ~maps.all[other] & ~board::piece_sets.colour[side];
  const SquareSet diagonal = bishop_attacks(enemy_king, occupied);
  const SquareSet straight = rook_attacks(enemy_king, occupied);
  const SquareSet checks[4] = {board::attack_sets.knight[enemy_king], diagonal, straight, diagonal | straight};
  for (int k = 0; k < 4; ++k)
    if (const int n = popcount(checks[k] & maps.by[side][KIND_KNIGHT + k] & safe)) terms.add(W_SAFE_CHECK + k, side, n);

  // A pawn is a target only where no pawn of its own defends it.
  const SquareSet targets = board::piece_sets.colour[other] & ~men(other, board::KING) &
                            ~(men(other, board::PAWN) & pawns.attacks[other]);
  const SquareSet by_minor = maps.by[side][KIND_KNIGHT] | maps.by[side][KIND_BISHOP];
  for (int kind = KIND_PAWN; kind <= KIND_QUEEN; ++kind) {
    const SquareSet victims = men(other, TYPE_OF[kind]);
    if (kind != KIND_PAWN)
      if (const int n = popcount(victims & pawns.attacks[side])) terms.add(W_THREAT_BY_PAWN + kind - KIND_KNIGHT, side, n);
    if (const int n = popcount(victims & targets & by_minor)) terms.add(W_THREAT_BY_MINOR + kind, side, n);
    if (const int n = popcount(victims & targets & maps.by[side][KIND_ROOK])) terms.add(W_THREAT_BY_ROOK + kind, side, n);
  }
  const SquareSet loose = board::piece_sets.colour[other] & ~men(other, board::PAWN) & ~men(other, board::KING) &
                          maps.all[side] & ~maps.all[other];
  if (const int n = popcount(loose)) terms.add(W_HANGING, side, n);
}

// The mop-up of a bare king against enough material to mate; 0 otherwise. White's view.
int mop_up(int phase) {
  for (int strong = 0; strong < 2; ++strong) {
    const int weak = strong ^ 1;
    if (board::piece_sets.colour[weak] != men(weak, board::KING)) continue;
    if (men(strong, board::PAWN) || phase < MOP_UP_MATERIAL) continue;
    const int weak_king = board::first_square(men(weak, board::KING));
    const int strong_king = board::first_square(men(strong, board::KING));
    const int bonus = MOP_UP_EDGE * centre_distance(weak_king) + MOP_UP_KINGS * (7 - distance(weak_king, strong_king));
    return strong == 0 ? bonus : -bonus;
  }
  return 0;
}

template <bool Traced>
int evaluate_white(EvalCache* cache, EvalTrace* trace) {
  Terms<Traced> terms;
  terms.trace = trace;
  PawnEntry computed;
  const PawnEntry* pawns = &computed;
  if (Traced || !cache) {
    evaluate_pawn_structure(computed, terms);
    king_shelter(0, terms);
    king_shelter(1, terms);
  } else {
    const board::Key key = board::ply_states[board::ply].pawn_key;
    PawnEntry& entry = cache->pawns[key & (PAWN_ENTRIES - 1)];
    if (entry.key != key) {
      Terms<false> structure;
      evaluate_pawn_structure(entry, structure);
      entry.key = key;
      entry.mg = structure.mg;
      entry.eg = structure.eg;
      entry.kings[0] = entry.kings[1] = 0;
    }
    const int white_king = board::first_square(men(0, board::KING));
    const int black_king = board::first_square(men(1, board::KING));
    if (entry.kings[0] != white_king || entry.kings[1] != black_king) {
      Terms<false> shelter;
      king_shelter(0, shelter);
      king_shelter(1, shelter);
      entry.shelter_mg = int16_t(shelter.mg);
      entry.shelter_eg = int16_t(shelter.eg);
      entry.kings[0] = uint8_t(white_king);
      entry.kings[1] = uint8_t(black_king);
    }
    terms.mg += entry.mg + entry.shelter_mg;
    terms.eg += entry.eg + entry.shelter_eg;
    pawns = &entry;
  }

  const int phase = material_and_squares(terms);
  AttackMaps maps{};
  for (int side = 0; side < 2; ++side) {
    pieces(side, *pawns, maps, terms);
    maps.by[side][KIND_PAWN] = pawns->attacks[side];
    maps.by[side][KIND_KING] = board::attack_sets.king[board::first_square(men(side, board::KING))];
    for (int kind = 0; kind < KINDS; ++kind) maps.all[side] |= maps.by[side][kind];
  }
  for (int side = 0; side < 2; ++side) threats(side, *pawns, maps, terms);
  evaluate_passed_pawns(*pawns, maps.all, terms);
  terms.add(W_TEMPO, board::turn == board::WHITE ? 0 : 1);

  const int scale = endgame_scale(terms.eg);
  const int extra = mop_up(phase);
  if constexpr (Traced) {
    trace->phase = phase;
    trace->scale = scale;
    trace->special = extra != 0;
  }
  int score = (terms.mg * phase + terms.eg * (MAX_PHASE - phase)) * scale / (MAX_PHASE * SCALE_NORMAL);
  if (scale != 0) score += extra;
  if (score > EVAL_LIMIT) score = EVAL_LIMIT;
  if (score < -EVAL_LIMIT) score = -EVAL_LIMIT;
  if constexpr (Traced) trace->score = score;
  return score;
}

}  // namespace

void EvalCache::clear() { std::memset(pawns, 0, sizeof pawns); }

void init_eval() {
  std::memcpy(weights, WEIGHT_TABLE, sizeof weights);
  init_kpk();
}

int evaluate(EvalCache& cache) {
  if (replacement_evaluation) return replacement_evaluation(cache);
  const int score = evaluate_white<false>(&cache, nullptr);
  return board::turn == board::WHITE ? score : -score;
}

int evaluate_traced(EvalTrace& trace) {
  std::memset(&trace, 0, sizeof trace);
  return evaluate_white<true>(nullptr, &trace);
}

}  // namespace modern
