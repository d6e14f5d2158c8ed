#pragma once
// What the board views read of the beat and sound, in one place until the
// beat clock and the sound effects are wired in: plain values the scene (and
// tests) set.

#include <cstdint>
#include <functional>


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
  // The beat time modulo 0.75, over 0.75.
  static inline float beatProgress = 0.0f;
  // Plays a sound after `delay` seconds; empty when there is no sound manager.
  static inline std::function<void(BoardSound, float delay)> playSound;

  static void ResetForTests() {
    beatProgress = 0.0f;
    playSound = nullptr;
  }
};
