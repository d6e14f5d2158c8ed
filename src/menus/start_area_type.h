/*
 * Gives each title area a fixed number and a printable name, which the StartManager uses in its
 * warnings.
 */
#pragma once
// The title screen's areas (value 10 has no area in this game).

#include <cstdint>

enum class StartAreaType : std::int32_t {
  // Doubles as "nowhere": HideView makes it the current area, and as a previousArea it means there
  // is no way back.
  None = 0,
  Start = 1,
  Menu = 2,
  Settings = 3,
  Visuals = 4,
  Audio = 5,
  Gameplay = 6,
  Accessibility = 7,
  Extras = 8,
  MoreGames = 9,
  FollowUs = 11,
  LevelEditor = 12,
  Jokes = 13,
};

// The value's name, for log lines.
constexpr const char* StartAreaTypeName(StartAreaType area) {
  switch (area) {
    case StartAreaType::None: return "None";
    case StartAreaType::Start: return "Start";
    case StartAreaType::Menu: return "Menu";
    case StartAreaType::Settings: return "Settings";
    case StartAreaType::Visuals: return "Visuals";
    case StartAreaType::Audio: return "Audio";
    case StartAreaType::Gameplay: return "Gameplay";
    case StartAreaType::Accessibility: return "Accessibility";
    case StartAreaType::Extras: return "Extras";
    case StartAreaType::MoreGames: return "MoreGames";
    case StartAreaType::FollowUs: return "FollowUs";
    case StartAreaType::LevelEditor: return "LevelEditor";
    case StartAreaType::Jokes: return "Jokes";
  }
  // Reached by a number without an enumerator: a cast from 10 matches no case and gives "?".
  return "?";
}
