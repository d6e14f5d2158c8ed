#pragma once
// Frame time as the game reads it. Updated by the Engine at the start of each
// frame and each fixed step. Scaled time (deltaTime, time) follows timeScale and
// stands still at 0; unscaled time is the frame clock; realtimeSinceStartup
// comes straight from the clock.

#include <cstdint>

namespace engine {

class Time {
 public:
  // Inside FixedUpdate these answer the fixed step's values.
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double unscaledTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  // The unscaled length of one fixed step: fixedDeltaTime / timeScale.
  static float fixedUnscaledDeltaTime();
  static double fixedTime();
  static double fixedUnscaledTime();
  static int frameCount();
  static std::uint64_t fixedStepCount();
  static double realtimeSinceStartup();
  static bool inFixedTimeStep();
  static float maximumDeltaTime();

 private:
  friend class Engine;
  struct State {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0.0;
    double fixedUnscaledTime = 0.0;
    int frameCount = 0;
    std::uint64_t fixedStepCount = 0;
    double realtimeSinceStartup = 0.0;
    bool inFixedTimeStep = false;
    float maximumDeltaTime = 1.0f / 3.0f;
  };
  static State& state();
};

}  // namespace engine
