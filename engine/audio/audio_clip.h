#pragma once
// Decoded PCM audio: interleaved floats, one or two channels (clips with more
// are reduced to their first two when loaded). Immutable once made, so the
// audio thread reads it without locks; sources share it through shared_ptr.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // Null (and a logged warning) when the shape does not match the data.
  static std::shared_ptr<const AudioClip> Create(std::string name, int channels, int frequency,
                                                 std::vector<float> interleaved);
  // WAV (8, 16, 24 or 32-bit PCM, 32-bit float) or OGG Vorbis, chosen by content.
  static std::shared_ptr<const AudioClip> Decode(std::string name, std::span<const std::uint8_t> bytes);
  static std::shared_ptr<const AudioClip> LoadFile(const std::filesystem::path& path);
  // A resource path without extension ("Audio/Music/Title"): .ogg, then .wav.
  static std::shared_ptr<const AudioClip> Load(std::string_view path);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Frames: samples per channel.
  std::int64_t samples() const { return frames_; }
  float length() const { return static_cast<float>(static_cast<double>(frames_) / frequency_); }
  std::span<const float> data() const { return data_; }

 private:
  AudioClip() = default;

  std::string name_;
  int channels_ = 1;
  int frequency_ = 48000;
  std::int64_t frames_ = 0;
  std::vector<float> data_;
};

}  // namespace engine
