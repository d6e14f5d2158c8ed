/*
 * Converts effect types and clip sources to and from their table spellings: by position one way,
 * by an exact, case-sensitive search the other.
 */
#include "presentation/sound_effect_type.h"

#include <array>

namespace {

// Position is the enumerator's value, so index 9 has to stay SelectLevel; a name inserted without
// a matching enumerator shifts the meaning of those after it.
constexpr std::array<std::string_view, 22> kNames = {
    "None",          "Hover",           "Jammed",        "PlacePiece",       "RemovePiece",
    "PowerUp",       "PowerDown",       "PanLeft",       "PanRight",         "SelectLevel",
    "WinStinger",    "UIConfirm",       "UICancel",      "StationPress",     "StationPush",
    "StationToggle", "StationTurntable", "StationTeleportAway", "StationTeleportReturn", "FinalWinStinger",
    "Reset",         "NarrationVolume",
};

}  // namespace

std::string_view SoundEffectTypeName(SoundEffectType type) {
  // A negative value wraps to a huge unsigned index, so this one bound rejects both ends.
  const auto index = static_cast<std::size_t>(type);
  if (index < kNames.size()) return kNames[index];
  return "(unknown sound effect)";
}

std::optional<SoundEffectType> ParseSoundEffectType(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<SoundEffectType>(i);
  }
  return std::nullopt;
}

std::optional<SoundClipSource> ParseSoundClipSource(std::string_view name) {
  if (name == "Default") return SoundClipSource::Default;
  if (name == "LevelData") return SoundClipSource::LevelData;
  return std::nullopt;
}
