#pragma once
// Temporary stand-ins for the layers that land beside the camera, cinematics
// and backdrop (world look records, shared property block, title screen,
// the presentation's generator). Each shares its real counterpart's name and calls, so wiring the
// real one is deleting its stand-in here. Main thread only.

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "engine/render/color.h"
#include "engine/render/material.h"
#include "events/scene_singleton.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view.h"
#include "gameplay/view_manager.h"

enum class ParticleType : std::int32_t {
  None = 0,
  AutumnLeaves = 1,
  TwilightStars = 2,
  TropicalRain = 3,
  WinterSnow = 4,
  SunsetPollen = 5,
  MorningPollen = 6,
  SpringPetals = 7,
  NightfallStars = 8,
  NoonPollen = 9,
  SummerDandelions = 10,
  MidnightStars = 11,
};

// The look fields read here.
struct WorldViewData {
  using Color = engine::Color;
  std::int32_t worldNumber = 0;
  Color colorBackgroundGradientTop;
  Color colorBackgroundGradientBottom;
  Color colorProgressClouds = Color::white();
  Color colorBackClouds = Color::white();
  float cloudDensity = 0.0f;
  ParticleType particleType = ParticleType::None;
  Color scrimColor = Color::FromBytes(255, 239, 254, 10);
};

class WorldViewDataManager {
 public:
  static const WorldViewData* GetWorldViewData(std::int32_t world) {
    auto it = records().find(world);
    return it == records().end() ? nullptr : &it->second;
  }
  static const WorldViewData* GetCurrentWorldViewData() {
    const WorldViewData* r =
        GetWorldViewData(ViewManager::currentView() == View::StartScreen ? 0 : GameplayManager::currentWorldNumber());
    return r ? r : GetWorldViewData(0);
  }
  static std::map<std::int32_t, WorldViewData>& records() {
    static std::map<std::int32_t, WorldViewData> r;
    return r;
  }
};

class MaterialManager {
 public:
  static inline engine::MaterialPropertyBlock propertyBlock;
};

class StartManager : public SceneSingleton<StartManager> {
 public:
  void RollCredits(bool showReviewAfter) { rolled.push_back(showReviewAfter); }
  std::vector<bool> rolled;
};

// The presentation's seeded generator.
class PresentationRandom {
 public:
  static std::mt19937& generator() {
    static std::mt19937 g(1);
    return g;
  }
  // [min, max)
  static int Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(generator());
  }
};
