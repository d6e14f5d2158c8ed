#pragma once
// Small deterministic synthesis kit for the generated sounds: a sample buffer
// with notes, sweeps and noise bursts mixed in, optionally wrapping at the end
// so music loops without a seam.

#include <cstdint>
#include <vector>

namespace soundgen {

enum class Wave : std::uint8_t { Sine, Triangle, Square, Saw };

struct Envelope {
  float attack = 0.005f;  // s
  float decay = 0.2f;     // s, exponential time constant after the attack; 0 = hold
  float release = 0.02f;  // s, linear fade at the end of the note
};

class Buffer {
 public:
  Buffer(float seconds, int rate, int channels = 1, bool wrap = false);

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  std::size_t frames() const { return data_.size() / channels_; }
  const std::vector<float>& data() const { return data_; }

  // pan: -1 left .. 1 right (stereo buffers only).
  void Note(float start, float length, float hertz, float amplitude, Wave wave, Envelope envelope, float pan = 0.0f);
  // Frequency glides exponentially from `from` to `to`.
  void Sweep(float start, float length, float from, float to, float amplitude, Wave wave, Envelope envelope,
             float panFrom = 0.0f, float panTo = 0.0f);
  // Noise through a one-pole low-pass (cutoff in Hz) under the envelope.
  void Noise(float start, float length, float cutoff, float amplitude, Envelope envelope, float panFrom = 0.0f,
             float panTo = 0.0f);
  // Scales so the loudest sample sits at `peak`.
  void Normalise(float peak);

 private:
  void Add(std::int64_t frame, float value, float pan);

  int rate_;
  int channels_;
  bool wrap_;
  std::vector<float> data_;
  std::uint32_t noise_ = 0x2545F491u;
};

float MidiToHertz(float note);

}  // namespace soundgen
