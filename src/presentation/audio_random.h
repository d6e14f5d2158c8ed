#pragma once
// Stand-in for the presentation's seeded generator (effect pitch,
// interruption choice) until the pools and world look land it.

#include <random>

namespace AudioRandom {
inline std::mt19937& Generator() {
  static std::mt19937 generator{5489u};
  return generator;
}
}  // namespace AudioRandom
