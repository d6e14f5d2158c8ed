#pragma once
// The one random generator of presentation: effect pitch, the narration's
// interruption choice, donut templates and rotations, cloud paths. Never the
// simulation's generator, so what the player sees and hears cannot change a
// factory's outcome. Tests seed it. Main thread only.

#include <cstdint>
#include <random>

class PresentationRandom {
 public:
  PresentationRandom() = delete;

  static std::mt19937& Generator() { return generator_; }
  static void Seed(std::uint32_t seed) { generator_.seed(seed); }
  // A float in [min, max).
  static float Range(float min, float max) { return std::uniform_real_distribution<float>(min, max)(generator_); }
  // An int in [min, max); min when the range is empty.
  static int Range(int min, int max) {
    return max <= min ? min : std::uniform_int_distribution<int>(min, max - 1)(generator_);
  }

 private:
  static inline std::mt19937 generator_{std::random_device{}()};
};
