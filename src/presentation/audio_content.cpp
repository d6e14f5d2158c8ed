/*
 * Turns the JSON audio tables into plain records. The Load functions fetch a resource and hand it
 * to the matching Parse function, which walks the list and reads each entry through small typed
 * field readers. A reader throws FieldError on a bad field, and the loop catches it per entry, so
 * one bad entry is logged and dropped while the rest still load. A missing resource or list is
 * logged too and gives an empty result.
 */
#include "presentation/audio_content.h"

#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace AudioContent {
namespace {

constexpr const char* kTag = "AudioContent";

// Thrown inside one entry's parse; names the field.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Null means the key is absent. A key present with a JSON null still returns a pointer, so the
// readers reject it as the wrong type. The pointer refers into the entry and must not outlive it.
const nlohmann::json* Field(const nlohmann::json& entry, const char* key) {
  auto it = entry.find(key);
  return it == entry.end() ? nullptr : &*it;
}

// The fallback covers only an absent key; a value of another type, such as 1 or "true", throws and
// costs the whole entry.
bool Bool(const nlohmann::json& entry, const char* key, bool fallback) {
  const nlohmann::json* value = Field(entry, key);
  if (!value) return fallback;
  if (!value->is_boolean()) throw FieldError(std::string("\"") + key + "\" is not true or false");
  return value->get<bool>();
}

// Required asks only that the key is present: an empty text passes. An absent optional key reads
// as empty, so callers can't tell the two apart.
std::string Text(const nlohmann::json& entry, const char* key, bool required) {
  const nlohmann::json* value = Field(entry, key);
  if (!value) {
    if (required) throw FieldError(std::string("\"") + key + "\" is missing");
    return {};
  }
  if (!value->is_string()) throw FieldError(std::string("\"") + key + "\" is not a text");
  return value->get<std::string>();
}

SoundEffectType Type(const nlohmann::json& entry, const char* key, bool required) {
  std::string name = Text(entry, key, required);
  // An optional type that is absent or empty means None; a name that is given but unknown still
  // throws below.
  if (name.empty() && !required) return SoundEffectType::None;
  std::optional<SoundEffectType> type = ParseSoundEffectType(name);
  if (!type) throw FieldError(std::string("\"") + key + "\" names no sound effect: " + name);
  return *type;
}

// The result points into the record, so it is valid only while the record lives. Null tells the
// caller to return an empty table; the error is already logged here.
const nlohmann::json* List(const nlohmann::json& record, const char* key, std::string_view name) {
  const nlohmann::json* list = record.is_object() ? Field(record, key) : nullptr;
  if (!list || !list->is_array()) {
    engine::Log::Error(kTag, std::string(name) + ": \"" + key + "\" is not a list; nothing is read");
    return nullptr;
  }
  return list;
}

}  // namespace

std::vector<SoundEffectRecord> ParseSoundEffects(const nlohmann::json& record, std::string_view name) {
  std::vector<SoundEffectRecord> effects;
  const nlohmann::json* list = List(record, "effects", name);
  if (!list) return effects;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& entry = (*list)[i];
    try {
      if (!entry.is_object()) throw FieldError("the entry is not an object");
      // Filled locally and added only after the last field has been read, so an entry that fails
      // halfway leaves nothing behind in the result.
      SoundEffectRecord effect;
      effect.type = Type(entry, "type", true);
      effect.overrideAudioSource = Bool(entry, "overrideAudioSource", false);
      effect.mixerGroup = Text(entry, "mixerGroup", false);
      effect.muteOtherEffect = Bool(entry, "muteOtherEffect", false);
      effect.effectToMute = Type(entry, "effectToMute", false);
      std::string source = Text(entry, "clipSource", false);
      // An absent or empty source keeps the record's Default.
      if (!source.empty()) {
        std::optional<SoundClipSource> parsed = ParseSoundClipSource(source);
        if (!parsed) throw FieldError("\"clipSource\" is neither Default nor LevelData: " + source);
        effect.clipSource = *parsed;
      }
      // Clips are optional: without the key the effect is kept with an empty list. One element
      // that isn't a text rejects the entire entry, not just that clip.
      if (const nlohmann::json* clips = Field(entry, "clips")) {
        if (!clips->is_array()) throw FieldError("\"clips\" is not a list");
        for (const nlohmann::json& clip : *clips) {
          if (!clip.is_string()) throw FieldError("\"clips\" holds something other than a path");
          effect.clips.push_back(clip.get<std::string>());
        }
      }
      effect.shouldVaryPitch = Bool(entry, "shouldVaryPitch", false);
      effects.push_back(std::move(effect));
    } catch (const FieldError& error) {
      // The number counts from zero in the list, so "effect 2" is the third entry. Skipped entries
      // still count, so it can differ from the index in the returned records.
      engine::Log::Error(kTag, std::string(name) + ", effect " + std::to_string(i) + ": " + error.what() +
                                   "; the entry is skipped");
    }
  }
  return effects;
}

std::vector<InterruptRecord> ParseInterrupts(const nlohmann::json& record, std::string_view name) {
  std::vector<InterruptRecord> interrupts;
  const nlohmann::json* list = List(record, "interrupts", name);
  if (!list) return interrupts;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& entry = (*list)[i];
    try {
      if (!entry.is_object()) throw FieldError("the entry is not an object");
      // Braced initialisers run left to right, so when both fields are bad the error names "term".
      interrupts.push_back({Text(entry, "term", true), Text(entry, "clip", true)});
    } catch (const FieldError& error) {
      engine::Log::Error(kTag, std::string(name) + ", line " + std::to_string(i) + ": " + error.what() +
                                   "; the line is skipped");
    }
  }
  return interrupts;
}

// The path also serves as the table's name in the parser's error messages.
std::vector<SoundEffectRecord> LoadSoundEffects(std::string_view path) {
  std::optional<nlohmann::json> record = engine::Resources::LoadJson(path);
  if (!record) {
    engine::Log::Error(kTag, "No effect table at " + std::string(path) + "; the game plays no effects");
    return {};
  }
  return ParseSoundEffects(*record, path);
}

std::vector<InterruptRecord> LoadInterrupts(std::string_view path) {
  std::optional<nlohmann::json> record = engine::Resources::LoadJson(path);
  if (!record) {
    engine::Log::Error(kTag, "No interruption lines at " + std::string(path));
    return {};
  }
  return ParseInterrupts(*record, path);
}

}  // namespace AudioContent
