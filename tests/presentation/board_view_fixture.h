/*
 * Turns a colour look into JSON records and hands them to the world data manager, so views read
 * colours as loaded data. Setup resets the managers' static state, installs the look for worlds 0
 * and 1 and adds the marker manager; teardown resets that state again. A test that edits the look
 * must install it again, because the loader works from copies. Time moves on when the test steps
 * frames.
 */
#pragma once
// A headless scene for board view tests: an engine with the manual clock, a
// fault-marker manager, and a look whose every pair is a different colour.

#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/offending_point_manager.h"
#include "gameplay/stage_manager.h"
#include "presentation/music_manager.h"
#include "presentation/world_view_data.h"
#include "presentation/world_view_data_json.h"
#include "presentation/world_view_data_manager.h"

inline WorldViewData DistinctLook() {
  WorldViewData w;
  w.worldNumber = 1;
  float i = 0.0f;
  // Takes the fractional part of three multiples of a counter: the first colour is (0.137, 0.291,
  // 0.453), and the eighth has red 1.096 wrapped to 0.096. Red alone repeats after 1000 calls, far
  // beyond the 57 made here.
  auto next = [&i] {
    i += 1.0f;
    return engine::Color(std::fmod(i * 0.137f, 1.0f), std::fmod(i * 0.291f, 1.0f), std::fmod(i * 0.453f, 1.0f), 1);
  };
  for (engine::Color* c :
       {&w.colorWalls, &w.emissiveWalls, &w.colorConveyorBelt, &w.emissiveConveyorBelt, &w.colorMetal, &w.emissiveMetal,
        &w.colorFloorGeneric, &w.emissiveFloorGeneric, &w.colorGrout, &w.emissiveGrout, &w.colorCake, &w.emissiveCake,
        &w.colorFrosting, &w.emissiveFrosting, &w.colorFrostingLight, &w.emissiveFrostingLight, &w.colorSprinkles,
        &w.emissiveSprinkles, &w.colorSprinklesLight, &w.emissiveSprinklesLight, &w.colorWhippedCream,
        &w.emissiveWhippedCream, &w.colorCherryLight, &w.emissiveCherryLight, &w.colorCherryDark,
        &w.emissiveCherryDark, &w.colorToggleStation, &w.emissiveToggleStation, &w.colorIntersectionStation,
        &w.emissiveIntersectionStation, &w.colorIntersectionStationStripe1, &w.emissiveIntersectionStationStripe1,
        &w.colorIntersectionStationStripe2, &w.emissiveIntersectionStationStripe2, &w.colorFixedConveyorStation,
        &w.emissiveFixedConveyorStation, &w.colorStartStationConveyor, &w.emissiveStartStationConveyor,
        &w.colorStartStationBase, &w.emissiveStartStationBase, &w.colorEndStationLight, &w.emissiveEndStationLight,
        &w.colorEndStationDark, &w.emissiveEndStationDark, &w.colorEmptyCake}) {
    *c = next();
  }
  // The 45 single colours come first, so this starts at i = 46 with red 0.302. Braces evaluate
  // left to right, which fixes the order of each pair.
  for (auto* list : {&w.colorsTeleportStationBase, &w.emissivesTeleportStationBase, &w.colorsTeleportStationPortal,
                     &w.emissivesTeleportStationPortal, &w.colorsTeleportStationConveyor,
                     &w.emissivesTeleportStationConveyor}) {
    *list = {next(), next()};
  }
  return w;
}

// The look as a record's JSON: its colours, colour lists and templates.
inline nlohmann::json LookJson(const WorldViewData& w) {
  nlohmann::json j = nlohmann::json::object();
  auto colour = [](const engine::Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); };
  for (const auto& field : WorldViewDataJson::Fields()) {
    // The member pointer's type picks the branch at compile time; decay strips the const reference
    // that w.*member yields. A field of a type not matched below is left out without an error.
    std::visit(
        [&](auto member) {
          using T = std::decay_t<decltype(w.*member)>;
          if constexpr (std::is_same_v<T, engine::Color>) {
            j[std::string(field.name)] = colour(w.*member);
          } else if constexpr (std::is_same_v<T, std::vector<engine::Color>>) {
            nlohmann::json list = nlohmann::json::array();
            for (const auto& c : w.*member) list.push_back(colour(c));
            j[std::string(field.name)] = list;
          } else if constexpr (std::is_same_v<T, WorldViewData::TemplateRef>) {
            // A template goes out as its name alone, and an unset one as null.
            j[std::string(field.name)] = (w.*member) ? nlohmann::json((w.*member)->name) : nlohmann::json(nullptr);
          } else if constexpr (std::is_same_v<T, std::int32_t>) {
            j[std::string(field.name)] = w.*member;
          }
        },
        field.member);
  }
  return j;
}

class BoardViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resets run first, so they cannot undo the world number and look set after them.
    GameplayManager::ResetForTests();
    MusicManager::ResetClockForTests();
    GameplayManager::SetCurrentWorldNumber(1);
    InstallLook();
    markers = &scene.CreateGameObject("Markers").AddComponent<OffendingPointManager>();
  }
  void TearDown() override {
    MusicManager::ResetClockForTests();
    GameplayManager::ResetForTests();
    WorldViewDataManager::SetLoaderForTests(nullptr);
  }

  // Makes `look` (as it is now) world 1's record, the current world's.
  void InstallLook() {
    WorldViewData title = look;
    title.worldNumber = 0;
    look.worldNumber = 1;
    // The lambda owns copies of both looks, so a later edit to look stays unseen until this method
    // runs again.
    WorldViewDataManager::SetLoaderForTests([title, current = look] {
      return std::vector<std::pair<std::string, nlohmann::json>>{{"Data/WorldViewData/World00", LookJson(title)},
                                                                 {"Data/WorldViewData/World01", LookJson(current)}};
    });
  }

  // The beat clock at `progress` of a beat, with no music manager running.
  static void SetBeatProgress(float progress) {
    // Nothing clamps the value: 0.25 is a quarter of TIME_PER_BEAT, and 1.5 is halfway through the
    // second beat.
    MusicManager::SetBeatTimeForTests(progress * MusicManager::TIME_PER_BEAT);
  }

  // A stage on screen, or none.
  void SetCurrentStage(bool present) {
    // Built on first use and then kept: false clears the manager's pointer but leaves the object
    // in the scene, and a later true brings the same stage back.
    if (present && !stage) stage = &scene.CreateGameObject("Stage").AddComponent<StageManager>();
    GameplayManager::currentStage = present ? stage : nullptr;
  }

  // A view object with one renderer of `slots` slots, all on one shared material.
  engine::GameObject& ViewObject(int slots, const char* name = "View") {
    engine::GameObject& go = scene.CreateGameObject(name);
    auto mesh = engine::Meshes::Box();
    // The count must not be negative, as the cast would turn -1 into a huge size.
    std::vector<std::shared_ptr<engine::Material>> m(static_cast<std::size_t>(slots), lit);
    go.AddComponent<engine::MeshRenderer>(mesh, std::move(m));
    return go;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.StepFrame();
  }

  // Members initialise in this order, so the engine exists before CreateScene runs and outlives
  // the members below it.
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Board");
  WorldViewData look = DistinctLook();
  OffendingPointManager* markers = nullptr;
  StageManager* stage = nullptr;
  std::shared_ptr<engine::Material> lit = engine::Material::Create("Glaze/Lit");
};
