#pragma once
// Conversions between linear gain, decibels and the player's audio levels.
// Two floors are in use: levels map with a floor gain of 0.001 (-60 dB), and
// music cross-fades with 0.0001 (-80 dB), which the mixer treats as silence.

namespace engine {

class Decibels {
 public:
  static constexpr float kLevelFloorGain = 0.001f;
  static constexpr float kFadeFloorGain = 0.0001f;
  // At or below this a mixer parameter is silent, not merely quiet.
  static constexpr float kSilence = -80.0f;

  // 20 * log10(clamp(gain, floorGain, 1)).
  static float FromGain(float gain, float floorGain);
  // 10^(dB / 20).
  static float ToGain(float decibels);
  // A level 0..maxLevel (the settings use 11) as decibels with the level floor.
  static float FromLevel(int level, int maxLevel = 11);
};

}  // namespace engine
