#pragma once
// Stand-in for the play state the audio managers read, until the gameplay
// controller lands: the speed multiplier, fast-forward and the phone build.

#include <random>

namespace AudioPlayState {
inline float speedModifier = 1.0f;
inline bool fastForwarding = false;
inline bool mobile = true;
inline int currentWorldNumber = 0;
}  // namespace AudioPlayState

// Stand-in for the presentation's seeded generator.
namespace AudioRandom {
inline std::mt19937& Generator() {
  static std::mt19937 generator{5489u};
  return generator;
}
}  // namespace AudioRandom
