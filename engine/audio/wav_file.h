#pragma once
// The RIFF WAVE container: decoding for clips and 16-bit encoding for the
// sound generator. Malformed input yields nullopt and a reason, never a crash.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct PcmData {
  int channels = 0;
  int frequency = 0;
  std::vector<float> interleaved;
};

class WavFile {
 public:
  static std::optional<PcmData> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  // 16-bit PCM; samples are clamped to [-1, 1].
  static std::vector<std::uint8_t> Encode16(const PcmData& pcm);
};

}  // namespace engine
