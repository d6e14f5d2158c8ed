/*
 * Answers each time query from one shared State, choosing between frame and fixed-step values by
 * its inFixedTimeStep flag. The fixed-prefixed getters skip that choice and read the same in
 * either phase. The setters clamp what they store, and the getters rely on those bounds.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace engine {

Time::State& Time::state() {
  static State s;
  return s;
}

float Time::deltaTime() { return state().inFixedTimeStep ? state().fixedDeltaTime : state().deltaTime; }
float Time::unscaledDeltaTime() {
  return state().inFixedTimeStep ? fixedUnscaledDeltaTime() : state().unscaledDeltaTime;
}
double Time::time() { return state().inFixedTimeStep ? state().fixedTime : state().time; }
double Time::unscaledTime() { return state().inFixedTimeStep ? state().fixedUnscaledTime : state().unscaledTime; }
float Time::timeScale() { return state().timeScale; }
// Negative scales become 0, so scaled time can stop but not run backwards.
void Time::SetTimeScale(float scale) { state().timeScale = std::max(0.0f, scale); }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) { state().fixedDeltaTime = std::max(0.0001f, seconds); }
// At scale 0.5 a 0.02 s step lasts 0.04 s unscaled; at scale 0 the plain step length is returned,
// avoiding a division by zero.
float Time::fixedUnscaledDeltaTime() {
  return state().timeScale > 0.0f ? state().fixedDeltaTime / state().timeScale : state().fixedDeltaTime;
}
double Time::fixedTime() { return state().fixedTime; }
double Time::fixedUnscaledTime() { return state().fixedUnscaledTime; }
int Time::frameCount() { return state().frameCount; }
std::uint64_t Time::fixedStepCount() { return state().fixedStepCount; }
double Time::realtimeSinceStartup() { return state().realtimeSinceStartup; }
bool Time::inFixedTimeStep() { return state().inFixedTimeStep; }
float Time::maximumDeltaTime() { return state().maximumDeltaTime; }

}  // namespace engine
