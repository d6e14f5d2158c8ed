/*
 * Converts between linear gain and decibels on the 20 * log10 amplitude scale, with a floor that
 * keeps zero out of the logarithm.
 */
#include "engine/audio/decibels.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Decibels::FromGain(float gain, float floorGain) {
  return 20.0f * std::log10(std::clamp(gain, floorGain, 1.0f));
}

float Decibels::ToGain(float decibels) { return std::pow(10.0f, decibels / 20.0f); }

// Level 11 of 11 gives 0 dB and level 0 gives -60 dB.
float Decibels::FromLevel(int level, int maxLevel) {
  if (maxLevel <= 0) return FromGain(0.0f, kLevelFloorGain);
  return FromGain(static_cast<float>(level) / static_cast<float>(maxLevel), kLevelFloorGain);
}

}  // namespace engine
