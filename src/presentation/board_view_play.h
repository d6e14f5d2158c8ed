#pragma once
// What the board views read of play, the beat and sound, in one place until
// the play state, the beat clock and the sound effects are wired in: plain
// values the scene (and tests) set.

#include <cstdint>
#include <functional>

#include "presentation/world_view_data.h"

// The station sounds the views ask for.
enum class BoardSound : std::uint8_t {
  None = 0,
  StationPress,
  StationPush,
  StationToggle,
  StationTurntable,
  StationTeleportAway,
  StationTeleportReturn,
};

struct BoardViewPlay {
  static inline bool hasCurrentStage = false;
  static inline bool isPlaying = false;
  static inline float speedModifier = 1.0f;
  // The beat time modulo 0.75, over 0.75.
  static inline float beatProgress = 0.0f;
  // The look of the current world; null is none.
  static inline const WorldViewData* currentLook = nullptr;
  // Plays a sound after `delay` seconds; empty when there is no sound manager.
  static inline std::function<void(BoardSound, float delay)> playSound;

  static void ResetForTests() {
    hasCurrentStage = isPlaying = false;
    speedModifier = 1.0f;
    beatProgress = 0.0f;
    currentLook = nullptr;
    playSound = nullptr;
  }
};
