#pragma once

#include <cstdint>

enum class View : std::int32_t {
  StartScreen = 0,
  WorldSelect = 1,
  Game = 2,
};
