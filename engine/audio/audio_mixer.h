#pragma once
// The mixer's group tree and its exposed decibel parameters (main thread).
// A group's gain is the product of its own volume and its ancestors', sent to
// the audio thread whenever a parameter changes. The tree is content: it is
// configured once, from a layout record ("Audio/GameMixer").

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class MixerCore;

struct AudioMixerGroupLayout {
  std::string name;
  std::string parent;     // empty for the root
  std::string parameter;  // exposed volume parameter, may be empty
  float volume = 0.0f;    // dB
};
void from_json(const nlohmann::json& json, AudioMixerGroupLayout& group);

class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  AudioMixerGroup* parent() const { return parent_; }
  int index() const { return index_; }
  const class AudioMixer* mixer() const { return mixer_; }

 private:
  friend class AudioMixer;
  std::string name_;
  std::string parameter_;
  AudioMixerGroup* parent_ = nullptr;
  int index_ = 0;
  float volume_ = 0.0f;
  const AudioMixer* mixer_ = nullptr;
};

class AudioMixer {
 public:
  // Mixer volumes live in [kMinVolume, kMaxVolume] dB; kMinVolume is silence.
  // Above 0 dB is allowed: the output limiter keeps the sum from clipping.
  static constexpr float kMinVolume = -80.0f;
  static constexpr float kMaxVolume = 20.0f;

  explicit AudioMixer(MixerCore& core);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The first group is the root; every parent must come before its children,
  // names and parameters must be unique. Only the first valid layout is taken,
  // so group references handed out stay valid.
  bool Configure(const std::vector<AudioMixerGroupLayout>& layout);
  // A record {"groups": [{"name", "parent", "parameter", "volume"}, ...]}.
  bool LoadLayout(std::string_view resourcePath);
  bool configured() const { return !groups_.empty(); }

  AudioMixerGroup* FindGroup(std::string_view name) const;
  AudioMixerGroup* master() const { return groups_.empty() ? nullptr : groups_.front().get(); }

  // False (and a warning) for an unknown parameter.
  bool SetFloat(std::string_view name, float decibels);
  bool GetFloat(std::string_view name, float& decibels) const;
  // Linear gain of a group after its ancestors: what its sources are scaled by.
  float GetEffectiveGain(const AudioMixerGroup& group) const;

 private:
  AudioMixerGroup* FindParameter(std::string_view name) const;
  void PushGains() const;

  MixerCore& core_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

}  // namespace engine
