#pragma once
// The game scene over a tiny catalogue, entered at the Game view: the stage
// object is built from the shipped stage template, and the test lays belts
// through the stage facade as a stored layout is laid (no end-point
// snapping), then drives the play commands frame by frame on the beat of the
// virtual audio output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/stage_parser.h"
#include "engine/core/scene.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "simulation/stage_simulation.h"
#include "tests/support/scene_harness.h"
#include "tests/support/teleporter_fixtures.h"

namespace play_test {

// A line: oven, three belt cells, exit; won at the first delivery.
inline const std::string kLineStage = "WinOrder: 1; Plain\n'---\"\n";
inline const std::string kLineWin = "'III\"\n";
// The same board with the belts into a wall: jams.
inline const std::string kJamStage = "WinOrder: 1; Plain\n'--1\"\n";
inline const std::string kJamLayout = "'II1\"\n";

// An oven feeding a ring of four belts: runs on forever.
inline const std::string kRing = "---\n'--\n---\n";
inline const std::string kRingLayout = "-JU\n'I*\n---\n";
inline constexpr int kRingStage = 3;

inline const std::string kFixtureA = testing_support::kTeleporterFixtureA;
inline const std::string kFixtureB = testing_support::kTeleporterFixtureB;
using testing_support::WithoutBelts;

class PlayTest : public ::testing::Test {
 protected:
  // World 1: "_line", "_jam", "_ring"; world 2 holds "_line2".
  PlayTest() {
    game.WriteCatalogue({{{"_line", kLineStage}, {"_jam", kJamStage}, {"_ring", kRing}}, {{"_line2", kLineStage}}});
  }

  void Boot() {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepFrames(2);
  }

  // The Game view on world and stage, the stage built and loaded.
  void Enter(int world, int stage) {
    GameplayManager::SetCurrentWorldNumber(world);
    GameplayManager::SetCurrentStageNumber(stage);
    ViewManager::instance()->GoToView(View::Game);
    ASSERT_TRUE(game.StepUntil([&] {
      StageManager* s = GameplayManager::currentStage.get();
      return s && !s->stageLoading();
    })) << "view " << static_cast<int>(ViewManager::currentView()) << " stage " << static_cast<bool>(GameplayManager::currentStage)
        << "\n" << game.LogLines(engine::LogType::Warning) << game.LogLines(engine::LogType::Error);
  }

  // A freshly built stage of a text the catalogue does not hold, made the
  // controller's current stage in place of the loaded one.
  void BuildStage(const std::string& text, const std::string& name) {
    GameplayManager& controller = instanceOfController();
    if (StageManager* old = GameplayManager::currentStage.get()) old->DestroyInternal();
    engine::GameObject& object =
        engine::Instantiate(*controller._stageTemplate, &controller._stageContainer->transform());
    StageManager* built = object.GetComponent<StageManager>();
    GameplayManager::currentStage = built;
    built->InitializeStage(StageParser::ParseLevelData(text, name, 1, 1), false);
    game.StepFrames(2);
  }

  StageManager& stage() { return *GameplayManager::currentStage; }
  GameplayManager& instanceOfController() { return *GameplayManager::instance(); }
  StageSimulation& simulation() { return *stage().stageSimulation(); }

  // The layout's belts laid as stored, without snapping or turning.
  void Lay(const std::string& layout) {
    auto parsed = StageParser::ParseLevelData(layout, "_layout");
    ConveyorManager::SkipEndPointConveyorSnapping = true;
    for (const auto& belt : parsed->startingConveyorBelts) {
      const GridCell cell{belt->X(), belt->Y()};
      stage().AddConveyorBelt(cell, cell, belt->orientation, false, false);
    }
    ConveyorManager::SkipEndPointConveyorSnapping = false;
  }

  // Frames until the stage's result is set; false after `frames`.
  bool StepUntilResult(int frames = 60 * 60) {
    return game.StepUntil([&] { return stage().activeSimulationResult() != SimulationResult::None; }, frames);
  }

  testing_support::SceneHarness game;
};

}  // namespace play_test
