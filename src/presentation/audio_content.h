#pragma once
// The audio content records the scene builder reads: the effect table
// ("Audio/SoundEffects") and the narration's interruption lines
// ("Audio/NarrationInterrupts"). Clips and groups are named; the builder
// resolves them. A malformed entry is skipped with an error naming it.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "presentation/sound_effect_type.h"

struct SoundEffectRecord {
  SoundEffectType type = SoundEffectType::None;
  bool overrideAudioSource = false;
  std::string mixerGroup;  // empty: the pooled sources' group
  bool muteOtherEffect = false;
  SoundEffectType effectToMute = SoundEffectType::None;
  SoundClipSource clipSource = SoundClipSource::Default;
  std::vector<std::string> clips;  // content paths
  bool shouldVaryPitch = false;
};

struct InterruptRecord {
  std::string term;
  std::string clip;  // content path
};

namespace AudioContent {
inline constexpr const char* SOUND_EFFECTS = "Audio/SoundEffects";
inline constexpr const char* NARRATION_INTERRUPTS = "Audio/NarrationInterrupts";

// {"effects": [{"type": "Hover", "clips": [...], ...}, ...]}
std::vector<SoundEffectRecord> ParseSoundEffects(const nlohmann::json& record, std::string_view name);
// {"interrupts": [{"term": ..., "clip": ...}, ...]}
std::vector<InterruptRecord> ParseInterrupts(const nlohmann::json& record, std::string_view name);

std::vector<SoundEffectRecord> LoadSoundEffects(std::string_view path = SOUND_EFFECTS);
std::vector<InterruptRecord> LoadInterrupts(std::string_view path = NARRATION_INTERRUPTS);
}  // namespace AudioContent
