#pragma once
// SharedMaterials: the few materials many views draw with, by name, made on
// first ask and kept for the process. The donut and hat templates and the
// material manager take them from here, so recolouring one (a world change)
// shows on every view that uses it at once. Main thread only.

#include <array>
#include <memory>
#include <string_view>

#include "engine/render/material.h"

class SharedMaterials {
 public:
  SharedMaterials() = delete;

  // The topping materials ("Glaze/Lit").
  static constexpr std::string_view CAKE = "Cake";
  static constexpr std::string_view FROSTING = "Frosting";
  static constexpr std::string_view SPRINKLES = "Sprinkles";
  static constexpr std::string_view LIGHT_SPRINKLES = "LightSprinkles";
  static constexpr std::string_view WHIPPED_CREAM = "WhippedCream";
  static constexpr std::string_view CHERRY_DARK = "CherryDark";
  static constexpr std::string_view CHERRY_LIGHT = "CherryLight";
  // The belt beds whose striped texture scrolls while a factory runs
  // ("Glaze/Belt"): the belts, and the belt parts of stations.
  static constexpr std::string_view BELT_BED = "BeltBed";
  static constexpr std::string_view STATION_BELT_BED = "StationBeltBed";
  static constexpr std::array<std::string_view, 2> BELT_BEDS{BELT_BED, STATION_BELT_BED};

  // The material of that name; null (logged) for a name not listed above.
  static std::shared_ptr<engine::Material> Get(std::string_view name);

  // Forgets every material, so the next Get makes fresh ones (tests).
  static void ResetForTests();
};
