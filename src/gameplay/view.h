/*
 * Names the game scene's three screens and gives each a log name, with "?" for values outside the
 * enum.
 */
#pragma once

#include <cstdint>

enum class View : std::int32_t {
  StartScreen = 0,
  WorldSelect = 1,
  Game = 2,
};

// The value's name, for log lines.
constexpr const char* ViewName(View view) {
  switch (view) {
    case View::StartScreen: return "StartScreen";
    case View::WorldSelect: return "WorldSelect";
    case View::Game: return "Game";
  }
  return "?";
}
