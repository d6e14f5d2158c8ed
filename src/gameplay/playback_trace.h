#pragma once
// What a stage's beat playback calls in a frame, reported just before each
// call to an observer that tests set (none in the game). Main thread only.

#include <cstdint>
#include <functional>

class StageManager;

enum class PlaybackCall : std::uint8_t {
  UpdateDonutToppings,
  AnimateSuperLateStations,
  RunSimulationStep,
  MoveDonutsIntoPosition,
  CheckDestroyDonuts,
  AnimateEarlyStations,
  PlayBeatParticles,
  PlayOffBeatParticles,
  AnimateStations,
};

struct PlaybackTrace {
  static inline std::function<void(const StageManager&, PlaybackCall)> observer;

  static void Note(const StageManager& stage, PlaybackCall call) {
    if (observer) observer(stage, call);
  }
};
