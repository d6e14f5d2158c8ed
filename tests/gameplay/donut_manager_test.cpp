// The donut views of a running simulation: made at first sight, eased after
// each step, given back one step after their donut left, and turned by the
// rotation setting.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "board/stage_parser.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "gameplay/donut_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/station_manager.h"
#include "presentation/donut_view.h"
#include "presentation/templates/board_templates.h"
#include "presentation/world_view_data_manager.h"
#include "save/player_prefs_wrapper.h"
#include "settings/settings_manager.h"
#include "simulation/stage_simulation.h"
#include "tests/support/scene_harness.h"

namespace {

// An oven, three belts, an exit: a donut every other step, each delivered on its fourth step.
constexpr const char* Line = "WinOrder: 3; Plain\nBlankSpacesBetweenNewDonuts: 1\n'III\"\n";

class DonutManagerTest : public ::testing::Test {
 protected:
  DonutManagerTest() {
    BoardTemplates::RegisterAll();
    // Outside a game scene the view is the start screen's: donuts take world 0's look.
    scene = &engine::SceneManager::CreateScene("DonutManagerTest");
    stage = &scene->CreateGameObject("Stage");
    container = &scene->CreateGameObject("Grid", &stage->transform());
    donuts = &stage->AddComponent<DonutManager>();
    Use(Line);
  }

  void Use(const char* text) {
    donuts->ClearDonuts();
    simulation = std::make_unique<StageSimulation>(StageParser::ParseLevelData(text, "_donuts"));
    donuts->Attach(simulation.get(), container);
    simulation->ResetSimulation(false);
  }

  // One beat step as the stage runs it.
  void Step() {
    simulation->RunSimulationStep(0);
    donuts->MoveDonutsIntoPosition();
    donuts->CheckDestroyDonuts();
  }

  testing_support::SceneHarness game;
  engine::Scene* scene = nullptr;
  engine::GameObject* stage = nullptr;
  engine::GameObject* container = nullptr;
  DonutManager* donuts = nullptr;
  std::unique_ptr<StageSimulation> simulation;
};

TEST_F(DonutManagerTest, AViewIsMadeAtFirstSightMovedAfterEachStepAndGivenBackAStepAfterItsDonutLeft) {
  Step();
  ASSERT_EQ(simulation->donuts().size(), 1u);
  const int first = simulation->donuts()[0]->ID();
  engine::Ref<DonutView> view = donuts->ViewOf(first);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->animator() == nullptr || view->animator()->GetTrigger(DonutView::SPAWN_IN_TRIGGER));
  EXPECT_EQ(&view->transform().parent()->gameObject(), container);
  // Under the grid container at the donut's cell, eased there over the move time.
  game.StepSeconds(DonutManager::MOVE_TIME + 0.05);
  EXPECT_FLOAT_EQ(view->transform().localPosition.x, static_cast<float>(simulation->donuts()[0]->X()));
  Step();
  game.StepSeconds(DonutManager::MOVE_TIME + 0.05);
  EXPECT_FLOAT_EQ(view->transform().localPosition.x, static_cast<float>(simulation->GetDonut(2, 0) ? 2 : 1));

  // Step until the first donut is delivered: its view stays for that step.
  int guard = 0;
  while (simulation->donutsRemovedThisStep.empty() && ++guard < 20) Step();
  ASSERT_FALSE(simulation->donutsRemovedThisStep.empty());
  ASSERT_EQ(simulation->donutsRemovedThisStep[0]->ID(), first);
  EXPECT_TRUE(view);
  EXPECT_TRUE(view->gameObject().activeSelf());
  EXPECT_EQ(donuts->ViewOf(first), view.get());
  Step();
  EXPECT_EQ(donuts->ViewOf(first), nullptr);
  EXPECT_FALSE(view && view->gameObject().activeSelf());
  // Every donut still on the board has exactly one view.
  EXPECT_EQ(donuts->viewCount(), simulation->donuts().size() + simulation->donutsRemovedThisStep.size());
}

TEST_F(DonutManagerTest, ClearGivesBackEveryViewAndANewRunStartsFresh) {
  for (int i = 0; i < 5; ++i) Step();
  ASSERT_GT(donuts->viewCount(), 1u);
  std::vector<engine::Ref<DonutView>> views;
  for (const auto& donut : simulation->donuts()) views.push_back(donuts->ViewOf(donut->ID()));
  donuts->ClearDonuts();
  EXPECT_EQ(donuts->viewCount(), 0u);
  for (const auto& view : views) EXPECT_FALSE(view && view->gameObject().activeSelf());
  // The run after a stop: only its own donuts have views.
  simulation->StopSimulation();
  simulation->ResetSimulation(false);
  Step();
  EXPECT_EQ(donuts->viewCount(), simulation->donuts().size());
}

TEST_F(DonutManagerTest, PreWarmedDonutsStandOnTheirCellsAtOnce) {
  for (int i = 0; i < 5; ++i) simulation->RunSimulationStep(0);
  donuts->InitializePreWarmedDonuts();
  ASSERT_EQ(donuts->viewCount(), simulation->donuts().size());
  for (const auto& donut : simulation->donuts()) {
    DonutView* view = donuts->ViewOf(donut->ID());
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->transform().localPosition.x, static_cast<float>(donut->X()));
    EXPECT_FALSE(view->animator() && view->animator()->GetTrigger(DonutView::SPAWN_IN_TRIGGER));
  }
}

TEST_F(DonutManagerTest, MoveAndStationAnimationTimesFollowTheSpeedMultiplier) {
  GameplayManager::speedModifier = 1.0f;
  EXPECT_FLOAT_EQ(DonutManager::moveTime(), 0.2f);
  EXPECT_FLOAT_EQ(StationManager::animationTime(), 0.3325f);
  EXPECT_FLOAT_EQ(StationManager::halfAnimationTime(), 0.16625f);
  GameplayManager::speedModifier = 4.0f;
  EXPECT_FLOAT_EQ(DonutManager::moveTime(), 0.05f);
  EXPECT_FLOAT_EQ(StationManager::animationTime(), 0.083125f);
  GameplayManager::speedModifier = 1.0f;
}

// The turn about z in degrees, in [0, 360).
float AngleOf(const DonutView& view) { return std::fmod(view.turn() + 720.0f, 360.0f); }

TEST_F(DonutManagerTest, FixedRotationTurnsDonutsByIdOverTheLooksAngles) {
  // The shipped title look with four fixed angles.
  std::ifstream file(game.contentRoot() / "Data/WorldViewData/World00.json");
  nlohmann::json look = nlohmann::json::parse(file);
  look["fixedDonutRotations"] = {10, 100, 190, 280};
  WorldViewDataManager::SetLoaderForTests([look] {
    return std::vector<std::pair<std::string, nlohmann::json>>{{"Data/WorldViewData/World00", look}};
  });
  KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_DONUT_ROTATION, static_cast<int>(DonutRotationMode::Fixed));
  Use("WinOrder: 9; Plain\n'IIIIIIIIIIIIIIIIIIII\"\n");
  std::map<int, float> angles;
  for (int i = 0; i < 9; ++i) {
    Step();
    for (const auto& donut : simulation->donuts()) {
      const DonutView& view = *donuts->ViewOf(donut->ID());
      angles[donut->ID()] = AngleOf(view);
      // Turned about the cell's middle: the donut stays on its cell.
      const glm::vec3 cake = view.transform().parent()->InverseTransformPoint(view._cakeView->transform().position());
      EXPECT_NEAR(cake.x, view.transform().localPosition.x + 0.5f, 1e-4f) << donut->ID();
      EXPECT_NEAR(cake.y, view.transform().localPosition.y + 0.5f, 1e-4f) << donut->ID();
    }
  }
  const int base = simulation->donuts().front()->ID();
  ASSERT_TRUE(angles.count(base + 3) && angles.count(base + 7));
  const float expected = look["fixedDonutRotations"][static_cast<std::size_t>((base + 3) % 4)];
  EXPECT_NEAR(angles[base + 3], expected, 0.01f);
  EXPECT_NEAR(angles[base + 3], angles[base + 7], 0.01f);
  EXPECT_GT(std::abs(angles[base + 3] - angles[base + 4]), 1.0f);

  // No angles: the view keeps its turn, with one warning.
  look["fixedDonutRotations"] = nlohmann::json::array();
  WorldViewDataManager::SetLoaderForTests([look] {
    return std::vector<std::pair<std::string, nlohmann::json>>{{"Data/WorldViewData/World00", look}};
  });
  Use(Line);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(game.log.Count(engine::LogType::Warning), 1u) << game.LogLines(engine::LogType::Warning);
  WorldViewDataManager::SetLoaderForTests(nullptr);
}

}  // namespace
