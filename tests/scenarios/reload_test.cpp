// The first stage's save, reloaded in a fresh process on the same data
// folder: Play goes to world select (not a new save), world 1's box shows
// stage 1 topped and stage 2 available, stage 1 starts from its donut, and
// the scene button that shows the last completed solution lays exactly the
// belts of the first run; the container is unchanged by world select's
// push. CTest runs it twice, the second time comparing with the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "input/input_manager.h"
#include "input/world_select_input_manager.h"
#include "menus/start_area_button.h"
#include "menus/start_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "presentation/donut_box_view.h"
#include "presentation/donut_view.h"
#include "presentation/world_button_controller.h"
#include "save/save_manager.h"
#include "tests/scenarios/first_stage_road.h"

namespace scenarios {
namespace {

TEST(Reload, TheSavedFirstStageOpensInWorldSelectAndShowsItsSolution) {
  ScenarioGame s(kFirstStageContent);
  s.UseSharedDataFolder(false);
  const std::optional<std::string> saved = s.Container();
  ASSERT_TRUE(saved.has_value()) << "no container from the first stage in " << s.dataPath();

  // Boot and the title.
  s.game.LoadScene("Boot");
  ASSERT_TRUE(s.StepUntil([&] { return s.game.ActiveSceneIs("MobileScene"); }, 60 * 10));
  StartManager* start = StartManager::instance();
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(s.StepUntil([&] {
    return !CameraController::isTransitioning() && GameInput::InputManager::instance().GetCurrentController() == start;
  }, 60 * 10));
  EXPECT_FALSE(SaveManager::GetIsNewSave());

  // Play: world select, no intro.
  const StartManager::AreaInfo* menu = start->FindArea(StartAreaType::Menu);
  ASSERT_TRUE(menu && menu->areaParent);
  engine::Transform* play = menu->areaParent->transform().Find("Play");
  ASSERT_NE(play, nullptr);
  s.game.events.Clear();
  s.TouchObject(*play);
  EXPECT_FALSE(CinematicController::introCinematicIsPlaying);
  ASSERT_EQ(ViewManager::currentView(), View::WorldSelect);
  auto* worldSelect = dynamic_cast<WorldSelectionManager*>(ViewManager::instance()->Controller(View::WorldSelect));
  ASSERT_NE(worldSelect, nullptr);
  ASSERT_TRUE(s.StepUntil([&] {
    return !worldSelect->viewTransitioning() && !worldSelect->loadingWorld() &&
           DMInput::WorldSelectInputManager::hasControl && !CameraController::isTransitioning();
  }, 60 * 10));
  s.Step(2);
  const std::optional<std::string> afterShow = s.Container();
  ASSERT_TRUE(afterShow.has_value());
  EXPECT_TRUE(*afterShow == *saved) << "world select's push changed the container";

  // World 1's box: stage 1 topped, stage 2 available and plain.
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
  DonutBoxView* box = worldSelect->currentBox();
  ASSERT_NE(box, nullptr);
  ASSERT_GE(box->donuts().size(), 2u);
  DonutView& first = *box->donuts()[0];
  DonutView& second = *box->donuts()[1];
  EXPECT_TRUE(first._frostingView->activeSelf()) << "stage 1 is completed: its donut is topped";
  EXPECT_TRUE(box->worldButtons()[0]->enabled());
  EXPECT_FALSE(second._frostingView->activeSelf());
  EXPECT_TRUE(box->worldButtons()[1]->enabled()) << "stage 2 is available";
  EXPECT_FALSE(box->lockVisuals[1]->gameObject().activeSelf());

  // Stage 1 from its donut.
  s.TouchObject(box->worldButtons()[0]->transform());
  ASSERT_TRUE(s.StepUntil([] { return ViewManager::currentView() == View::Game; }, 60 * 3))
      << "the donut of stage 1 started nothing";
  ASSERT_TRUE(s.StepUntil([] {
    StageManager* stage = GameplayManager::currentStage.get();
    return stage && !stage->stageLoading() && stage->stageData()->stageName == kFirstStageName &&
           !GameInput::InputManager::instance().ControlLocked() && !CameraController::isTransitioning();
  }, 60 * 10));
  s.Step(2);
  StageManager& stage = *GameplayManager::currentStage;
  EXPECT_EQ(stage.conveyorCount(), 0);

  // The one call from the side: the scene button that shows the last completed solution.
  ASSERT_TRUE(GameplayManager::instance()->TryShowLastCompletedSolution());
  s.Step(2);
  std::set<std::tuple<int, int, int>> belts;
  for (const auto& belt : stage.GetConveyorBelts()) {
    if (!belt->IsFixed()) belts.insert({belt->X(), belt->Y(), static_cast<int>(belt->orientation)});
  }
  const int right = static_cast<int>(Orientation::Right);
  EXPECT_EQ(belts, (std::set<std::tuple<int, int, int>>{{1, 2, right}, {2, 2, right}, {3, 2, right}}));

  EXPECT_EQ(s.game.log.Count(engine::LogType::Error), 0u) << s.game.LogLines(engine::LogType::Error);
  s.game.Quit();
  s.Step();
  s.KeepAndCompareTrace("reload", s.Trace(kRoadEvents));
}

}  // namespace
}  // namespace scenarios
