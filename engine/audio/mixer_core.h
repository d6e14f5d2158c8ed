#pragma once
// The audio-thread half of the mixer: a fixed table of voices, the commands
// that change them, and the render of one buffer. The main thread talks to it
// only through the command queue, the group gain table and the published
// feedback, so rendering takes no lock and allocates nothing.
//
// Clock: the "DSP frame" counts output frames rendered since start; a voice
// scheduled on a DSP frame starts on exactly that output sample.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/audio/spsc_queue.h"

namespace engine {

struct ClipView {
  const float* data = nullptr;
  std::int64_t frames = 0;
  int channels = 1;
  int frequency = 48000;
};

enum class VoiceState : std::uint8_t { Stopped, Scheduled, Playing, Paused };

enum class VoiceCommandType : std::uint8_t {
  Play, Stop, Pause, UnPause, Seek, SetClip, SetPitch, SetVolume, FadeVolume, SetLoop, SetGroup, Release
};

struct VoiceCommand {
  VoiceCommandType type = VoiceCommandType::Stop;
  std::uint16_t slot = 0;
  // Names the owner and the main thread's latest state change, so feedback
  // about an older change (or an earlier owner of the slot) is recognised.
  std::uint64_t serial = 0;
  ClipView clip;
  std::int64_t frame = 0;  // Play: DSP frame to start on
  double value = 0.0;      // Play/Seek: clip frame; SetPitch, SetVolume, FadeVolume: the value
  std::int64_t length = 0; // FadeVolume: output frames
  std::int32_t group = -1;
  bool flag = false;       // SetLoop
};

// What the main thread may know of a voice after a render.
struct VoiceSnapshot {
  std::uint64_t serial = 0;
  VoiceState state = VoiceState::Stopped;
  double position = 0.0;       // clip frame at segmentStart
  double step = 0.0;           // clip frames per output frame
  std::int64_t segmentStart = 0;
  std::int32_t advanced = 0;   // output frames played from segmentStart
};

struct MixClock {
  std::int64_t bufferStart = 0;
  std::int32_t bufferFrames = 0;
  std::int64_t steadyNanos = 0;
};

class MixerCore {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kMaxVoices = 256;
  static constexpr int kMaxGroups = 32;
  static constexpr int kBlockFrames = 1024;
  static constexpr float kLimiterCeiling = 1.0f;

  explicit MixerCore(int sampleRate);

  int sampleRate() const { return sampleRate_; }

  // Main thread.
  bool TryPush(const VoiceCommand& command) { return commands_.TryPush(command); }
  void SetGroupGain(int group, float gain) { groupGains_[group].store(gain, std::memory_order_relaxed); }
  void SetMono(bool mono) { mono_.store(mono, std::memory_order_relaxed); }
  VoiceSnapshot ReadVoice(int slot) const;
  MixClock ReadClock() const;
  // The next DSP frame to be rendered.
  std::int64_t mixHead() const { return head_.load(std::memory_order_acquire); }
  // Commands applied so far (counts every popped command).
  std::uint64_t commandsApplied() const { return applied_.load(std::memory_order_acquire); }

  // Audio thread (or the main thread when nothing else renders).
  void ApplyCommands();
  // Renders interleaved stereo; steadyNanos stamps the buffer for interpolation.
  void Render(float* out, int frames, std::int64_t steadyNanos);

 private:
  struct Voice {
    bool allocated = false;
    ClipView clip;
    VoiceState state = VoiceState::Stopped;
    std::int64_t startFrame = 0;      // Scheduled: DSP frame to start on
    std::int64_t delayLeft = 0;       // Paused while scheduled: output frames still to wait
    bool pausedWhileScheduled = false;
    double position = 0.0;
    double pitch = 1.0;
    float volume = 1.0f;
    float fadeTarget = 1.0f;
    std::int64_t fadeLeft = 0;
    float lastGain = 0.0f;
    bool gainPrimed = false;
    bool loop = false;
    int group = -1;
    std::uint64_t serial = 0;
  };

  struct alignas(64) Feedback {
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::uint64_t> serial{0};
    std::atomic<std::uint8_t> state{0};
    std::atomic<double> position{0.0};
    std::atomic<double> step{0.0};
    std::atomic<std::int64_t> segmentStart{0};
    std::atomic<std::int32_t> advanced{0};
  };

  void Apply(const VoiceCommand& command);
  void RenderBlock(float* out, int frames);
  // Mixes one voice into mix_ from frame `from`; returns frames played.
  template <int Channels>
  int MixVoice(Voice& voice, int from, int frames, float gainStart, float gainEnd);
  void Publish(int slot, const Voice& voice, double segmentPosition, std::int64_t segmentStart, int advanced);

  int sampleRate_;
  SpscQueue<VoiceCommand, 2048> commands_;
  std::array<std::atomic<float>, kMaxGroups> groupGains_;
  std::atomic<bool> mono_{false};
  std::atomic<std::int64_t> head_{0};
  std::atomic<std::uint64_t> applied_{0};
  std::uint64_t appliedCount_ = 0;

  std::array<Voice, kMaxVoices> voices_{};
  std::array<Feedback, kMaxVoices> feedback_{};
  std::array<float, kMaxGroups> blockGroupGains_{};
  std::vector<float> mix_;
  float limiterGain_ = 1.0f;
  float limiterRelease_;
  std::int64_t renderHead_ = 0;

  std::atomic<std::uint32_t> clockSequence_{0};
  std::atomic<std::int64_t> clockStart_{0};
  std::atomic<std::int32_t> clockFrames_{0};
  std::atomic<std::int64_t> clockNanos_{0};
};

}  // namespace engine
