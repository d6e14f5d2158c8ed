/*
 * Mixes sounds into one float buffer: a note is a sweep with equal ends, and sweeps and noise
 * bursts compute a value per frame under an envelope and hand it to a shared mixing step that does
 * the wrapping, bounds check and panning. Overlapping sounds add up and can pass 1, so peak
 * scaling belongs after the last sound.
 */
#include "tools/sound_generator/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

float Shape(Wave wave, double phase) {
  double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return static_cast<float>(std::sin(kTau * p));
    case Wave::Triangle:
      return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Wave::Square:
      return p < 0.5 ? 0.6f : -0.6f;
    case Wave::Saw:
      return static_cast<float>(2.0 * p - 1.0) * 0.7f;
  }
  return 0.0f;
}

float Level(const Envelope& e, float t, float length) {
  float level = e.attack > 0.0f && t < e.attack ? t / e.attack : 1.0f;
  // The decay runs from the end of the attack: with attack 0.005 and decay 0.2 the level is down
  // to about 37 % at 0.205 s.
  if (e.decay > 0.0f && t > e.attack) level *= std::exp(-(t - e.attack) / e.decay);
  float left = length - t;
  if (e.release > 0.0f && left < e.release) level *= std::max(0.0f, left / e.release);
  return level;
}

}  // namespace

float MidiToHertz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

Buffer::Buffer(float seconds, int rate, int channels, bool wrap)
    : rate_(rate), channels_(channels), wrap_(wrap),
      data_(static_cast<std::size_t>(std::llround(seconds * rate)) * channels, 0.0f) {}

void Buffer::Add(std::int64_t frame, float value, float pan) {
  auto frames = static_cast<std::int64_t>(this->frames());
  // Wrapping folds a tail onto the start: in 100 frames, frame 105 lands on 5. A negative frame
  // stays negative under % and is dropped below.
  if (wrap_) frame %= frames;
  if (frame < 0 || frame >= frames) return;
  if (channels_ == 1) {
    data_[frame] += value;
  } else {
    // Equal-power panning: the centre gives pi/4, where both factors come to about 1; full left
    // gives 1.4142 and 0.
    float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * static_cast<float>(std::numbers::pi);
    data_[2 * frame] += value * std::cos(angle) * 1.4142f;
    data_[2 * frame + 1] += value * std::sin(angle) * 1.4142f;
  }
}

void Buffer::Note(float start, float length, float hertz, float amplitude, Wave wave, Envelope envelope, float pan) {
  Sweep(start, length, hertz, hertz, amplitude, wave, envelope, pan, pan);
}

void Buffer::Sweep(float start, float length, float from, float to, float amplitude, Wave wave, Envelope envelope,
                   float panFrom, float panTo) {
  auto first = static_cast<std::int64_t>(std::llround(start * rate_));
  auto count = static_cast<std::int64_t>(std::llround(length * rate_));
  double phase = 0.0;
  for (std::int64_t i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / rate_;
    float u = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    double hertz = from * std::pow(static_cast<double>(to) / from, u);
    Add(first + i, amplitude * Level(envelope, t, length) * Shape(wave, phase), panFrom + (panTo - panFrom) * u);
    // Summing the phase step by step keeps the wave continuous while the pitch glides.
    phase += hertz / rate_;
  }
}

void Buffer::Noise(float start, float length, float cutoff, float amplitude, Envelope envelope, float panFrom,
                   float panTo) {
  auto first = static_cast<std::int64_t>(std::llround(start * rate_));
  auto count = static_cast<std::int64_t>(std::llround(length * rate_));
  float alpha = 1.0f - std::exp(-static_cast<float>(kTau) * cutoff / rate_);
  float low = 0.0f;
  for (std::int64_t i = 0; i < count; ++i) {
    // The state carries on between bursts, so bursts in one buffer differ while a new buffer
    // repeats the sequence. It must not be zero, or it stays zero.
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    float white = static_cast<float>(noise_) / 2147483648.0f - 1.0f;
    low += alpha * (white - low);
    float t = static_cast<float>(i) / rate_;
    float u = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    Add(first + i, amplitude * Level(envelope, t, length) * low, panFrom + (panTo - panFrom) * u);
  }
}

void Buffer::Normalise(float peak) {
  float loudest = 0.0f;
  for (float v : data_) loudest = std::max(loudest, std::fabs(v));
  // A silent or empty buffer has no peak to divide by and stays as it is.
  if (loudest <= 0.0f) return;
  for (float& v : data_) v *= peak / loudest;
}

}  // namespace soundgen
