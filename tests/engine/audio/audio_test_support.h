/*
 * Builds clips with known samples, so that tests can work out the expected output by hand, and
 * measures rendered sound. The clip builders turn seconds into a rounded frame count and pass
 * interleaved samples to the clip. The two measuring functions expect captured output, interleaved
 * as left, right.
 */
#pragma once
// Clips and measurements for the audio tests: constant and sine clips, and the
// level of what the virtual output rendered.

#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio_test {

inline std::shared_ptr<const AudioClip> ConstantClip(float seconds, float value, int frequency = 48000,
                                                     int channels = 1) {
  // Rounding keeps a product that lands just under a whole number from losing a frame.
  auto frames = static_cast<std::size_t>(std::llround(seconds * frequency));
  return AudioClip::Create("constant", channels, frequency, std::vector<float>(frames * channels, value));
}

inline std::shared_ptr<const AudioClip> StereoClip(float seconds, float left, float right) {
  auto frames = static_cast<std::size_t>(std::llround(seconds * 48000));
  std::vector<float> data;
  for (std::size_t i = 0; i < frames; ++i) {
    // Left goes first in each frame, the order the measurements rely on.
    data.push_back(left);
    data.push_back(right);
  }
  return AudioClip::Create("stereo", 2, 48000, std::move(data));
}

inline std::shared_ptr<const AudioClip> SineClip(float seconds, float hertz, float amplitude) {
  auto frames = static_cast<std::size_t>(std::llround(seconds * 48000));
  std::vector<float> data(frames);
  // The phase is computed from the frame index in double, so no error builds up along the clip.
  for (std::size_t i = 0; i < frames; ++i)
    data[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / 48000.0));
  return AudioClip::Create("sine", 1, 48000, std::move(data));
}

// Root mean square of one channel of interleaved stereo, frames [from, to).
inline double Rms(std::span<const float> stereo, int channel, std::size_t from, std::size_t to) {
  double sum = 0.0;
  // Frame f of a channel sits at 2 * f + channel, so channel must be 0 or 1 and `to` at most half
  // the span's size.
  for (std::size_t f = from; f < to; ++f) sum += double(stereo[2 * f + channel]) * stereo[2 * f + channel];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Largest magnitude over both channels, so -0.5 counts as 0.5; an empty span gives 0.
inline float Peak(std::span<const float> stereo) {
  float peak = 0.0f;
  for (float v : stereo) peak = std::max(peak, std::fabs(v));
  return peak;
}

}  // namespace engine::audio_test
