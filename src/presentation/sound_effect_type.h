#pragma once
// The kinds of sound effect and where an effect's clip comes from; their
// names are the ones the effect table ("Audio/SoundEffects") spells.

#include <cstdint>
#include <optional>
#include <string_view>

enum class SoundEffectType : std::int32_t {
  None = 0,
  Hover = 1,
  Jammed = 2,
  PlacePiece = 3,
  RemovePiece = 4,
  PowerUp = 5,
  PowerDown = 6,
  PanLeft = 7,
  PanRight = 8,
  SelectLevel = 9,
  WinStinger = 10,
  UIConfirm = 11,
  UICancel = 12,
  StationPress = 13,
  StationPush = 14,
  StationToggle = 15,
  StationTurntable = 16,
  StationTeleportAway = 17,
  StationTeleportReturn = 18,
  FinalWinStinger = 19,
  Reset = 20,
  NarrationVolume = 21,
};

enum class SoundClipSource : std::int32_t {
  Default = 0,    // the entry's own clips
  LevelData = 1,  // the clip of the current world's look
};

// "Hover"; the number for a value outside the enumeration.
std::string_view SoundEffectTypeName(SoundEffectType type);
std::optional<SoundEffectType> ParseSoundEffectType(std::string_view name);
std::optional<SoundClipSource> ParseSoundClipSource(std::string_view name);
