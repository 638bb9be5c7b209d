// The table of random numbers the position and pawn keys are made of. Book files hold
// keys made from it, so it must come out the same bit for bit on every build.
#include "board/board.h"

namespace board {

Key hash_keys[2][6][128];  // [colour][type - 1][square], off-board squares included

namespace {

// Additive lagged Fibonacci generator, lags 24 and 55, over 32-bit words.
constexpr uint32_t seed_table[55] = {
    0x5414d5f4, 0xb3935330, 0xd0773e27, 0xac62a182, 0x5db20c92, 0xc1e618ac, 0xd003926a, 0x171fa3b3,
    0x9ad12101, 0x762172c1, 0xbc5d9dc3, 0x07b72a70, 0x6e5ac890, 0xf7be54d1, 0x0d6332fa, 0x56ba8fbe,
    0xeba585ec, 0x571421c5, 0x96b3c079, 0x12eb9b92, 0xc07c0978, 0x0700c5bd, 0x31a43513, 0x74eba4aa,
    0x4ec55db5, 0x2c91c2e9, 0x208771f6, 0x304ee204, 0x1e004673, 0xf3ac22f9, 0xa8561feb, 0xded13435,
    0xd03e7513, 0xdae66bc2, 0x01c20be1, 0x46638997, 0xfb26ce62, 0x01f87fc3, 0xc0016099, 0x44429270,
    0xb04f4481, 0xf31b8ad7, 0x86dd7a46, 0x03e72091, 0x96a22589, 0x74dcb7d4, 0x12d0fc03, 0x474a16e8,
    0x2ff5717c, 0x54bded92, 0x783a9487, 0xe767978c, 0x3052d5cd, 0x16eca191, 0x8eaf6d15,
};

struct LaggedFibonacci {
  uint32_t s[55];
  int j = 54;
  int k = 23;
  LaggedFibonacci() {
    for (int i = 0; i < 55; ++i) s[i] = seed_table[i];
  }
  uint32_t draw() {
    uint32_t x = s[j] + s[k];
    s[j] = x;
    j = j == 0 ? 54 : j - 1;
    k = k == 0 ? 54 : k - 1;
    return x;
  }
};

}  // namespace

void init_hash_keys() {
  LaggedFibonacci gen;
  for (auto& colour : hash_keys)
    for (auto& type : colour)
      for (Key& entry : type) {
        uint32_t w0 = gen.draw();
        uint32_t w1 = gen.draw();
        entry = make_key(w0, w1);
      }
}

}  // namespace board
