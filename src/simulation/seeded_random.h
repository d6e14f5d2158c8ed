#pragma once
// The simulation's only source of randomness: the subtractive generator in
// its common seeded form (modulus 2147483647, a 56-entry state). Saved step
// counts are replayed against its sequence, so the sequence for a seed must
// never change: all arithmetic wraps in 32 bits (every seed is defined) and
// the sample is computed in double precision. Never build with fast-math.

#include <array>
#include <cstdint>

class SeededRandom {
 public:
  explicit SeededRandom(std::int32_t seed);

  // The next raw value, 0 <= v < 2147483647.
  std::int32_t InternalSample();
  // The next raw value scaled to [0, 1).
  double Sample();
  // 0 <= k < n for n >= 1 (the scaled sample times n, truncated).
  std::int32_t Next(std::int32_t n);

 private:
  std::array<std::int32_t, 56> seedArray_{};
  std::int32_t inext_ = 0;
  std::int32_t inextp_ = 21;
};
