/*
 * Keeps a tree of volume groups and hands the core one overall gain for each. LoadLayout reads the
 * groups from JSON and passes them to Configure, which checks the whole list before building the
 * tree. Until that succeeds there are no groups, so lookups by name or parameter find nothing.
 * Volumes are held in decibels, and each change through SetFloat recomputes and sends the gains of
 * the whole tree.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/decibels.h"
#include "engine/audio/mixer_core.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Audio";

// The lowest volume counts as true silence, not just a very small gain.
float GainOf(float decibels) { return decibels <= AudioMixer::kMinVolume ? 0.0f : Decibels::ToGain(decibels); }

}  // namespace

void from_json(const nlohmann::json& json, AudioMixerGroupLayout& group) {
  // Only the name is required; at throws when it is missing, and LoadLayout catches that. The
  // other fields fall back to no parent, no parameter and 0 dB.
  json.at("name").get_to(group.name);
  group.parent = json.value("parent", std::string());
  group.parameter = json.value("parameter", std::string());
  group.volume = json.value("volume", 0.0f);
}

AudioMixer::AudioMixer(MixerCore& core) : core_(core) {}

bool AudioMixer::Configure(const std::vector<AudioMixerGroupLayout>& layout) {
  if (configured()) {
    Log::Error(kTag, "The mixer is already configured; a second layout is ignored");
    return false;
  }
  // Every refusal happens before groups_ is touched, so a refused layout leaves the mixer
  // unconfigured and another can be tried.
  auto fail = [](const std::string& why) {
    Log::Error(kTag, "Mixer layout refused: " + why);
    return false;
  };
  if (layout.empty()) return fail("it has no groups");
  if (layout.size() > static_cast<std::size_t>(MixerCore::kMaxGroups))
    return fail("more than " + std::to_string(MixerCore::kMaxGroups) + " groups");
  std::set<std::string, std::less<>> names, parameters;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const AudioMixerGroupLayout& g = layout[i];
    if (g.name.empty()) return fail("a group has no name");
    if (!names.insert(g.name).second) return fail("group " + g.name + " appears twice");
    if (!g.parameter.empty() && !parameters.insert(g.parameter).second)
      return fail("parameter " + g.parameter + " appears twice");
    if (i == 0 && !g.parent.empty()) return fail("the first group must be the root");
    // The group's own name was inserted just above, so contains alone would accept a group as its
    // own parent. Since parents must come earlier, the tree has no cycles and the walk in
    // GetEffectiveGain ends.
    if (i > 0 && (g.parent.empty() || !names.contains(g.parent) || g.parent == g.name))
      return fail("group " + g.name + " needs a parent listed before it");
  }

  std::vector<std::unique_ptr<AudioMixerGroup>> groups;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    auto group = std::make_unique<AudioMixerGroup>();
    group->name_ = layout[i].name;
    group->parameter_ = layout[i].parameter;
    // The position in the layout is also the group's index in the core, which is why the size is
    // limited to kMaxGroups.
    group->index_ = static_cast<int>(i);
    group->volume_ = std::clamp(layout[i].volume, kMinVolume, kMaxVolume);
    group->mixer_ = this;
    for (const auto& earlier : groups) {
      // The root's empty parent matches no group, as empty names were refused. The pointer stays
      // valid when the vector grows or is moved, because each group has its own heap allocation.
      if (earlier->name_ == layout[i].parent) group->parent_ = earlier.get();
    }
    groups.push_back(std::move(group));
  }
  groups_ = std::move(groups);
  // Sends the starting volumes, which would otherwise not reach the core until the first SetFloat.
  PushGains();
  return true;
}

bool AudioMixer::LoadLayout(std::string_view resourcePath) {
  std::optional<nlohmann::json> record = Resources::LoadJson(resourcePath);
  if (!record) return false;
  std::vector<AudioMixerGroupLayout> layout;
  try {
    record->at("groups").get_to(layout);
  } catch (const nlohmann::json::exception& e) {
    Log::Error(kTag, "Mixer layout " + std::string(resourcePath) + " is malformed: " + e.what());
    return false;
  }
  return Configure(layout);
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (const auto& group : groups_) {
    if (group->name_ == name) return group.get();
  }
  return nullptr;
}

AudioMixerGroup* AudioMixer::FindParameter(std::string_view name) const {
  for (const auto& group : groups_) {
    // Groups without a parameter are skipped, so an empty name finds nothing instead of the first
    // such group.
    if (!group->parameter_.empty() && group->parameter_ == name) return group.get();
  }
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
  AudioMixerGroup* group = FindParameter(name);
  if (!group) {
    Log::Warning(kTag, "Unknown mixer parameter " + std::string(name));
    return false;
  }
  // std::clamp would let NaN through, since its comparisons are all false, so NaN is turned into
  // silence first.
  if (std::isnan(decibels)) decibels = kMinVolume;
  group->volume_ = std::clamp(decibels, kMinVolume, kMaxVolume);
  PushGains();
  return true;
}

// An unknown name leaves decibels untouched and, unlike in SetFloat, logs nothing.
bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
  AudioMixerGroup* group = FindParameter(name);
  if (!group) return false;
  decibels = group->volume_;
  return true;
}

// Multiplies the gains from the group up to the root: 0.5 under a parent of 0.5 gives 0.25. One
// silent ancestor makes the product zero.
float AudioMixer::GetEffectiveGain(const AudioMixerGroup& group) const {
  float gain = 1.0f;
  for (const AudioMixerGroup* g = &group; g; g = g->parent_) gain *= GainOf(g->volume_);
  return gain;
}

void AudioMixer::PushGains() const {
  // All groups are sent, because a change to one also alters the overall gain of those below it.
  for (const auto& group : groups_) core_.SetGroupGain(group->index_, GetEffectiveGain(*group));
}

}  // namespace engine
