// A run that fails, played as a new player meets it: from the title through
// the intro onto a stage whose only row ends in a wall before the exit, belts
// laid by a finger into the wall, the strip's play button. The run jams once;
// the belt at fault flashes on the beat; the pause menu opened over the fail
// popup and closed again leaves the failed run as it was; the reset key
// returns to editing with an empty board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "events/event_records.h"
#include "gameplay/offending_point_manager.h"
#include "menus/game_menu_controller.h"
#include "menus/result_popups.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/music_manager.h"
#include "tests/scenarios/shipped_road.h"

namespace scenarios {
namespace {

// Oven, two free cells, a wall, the exit.
const char* kWalledRow = "WinOrder: 1; Plain\n-----\n'--1\"\n-----\n";
constexpr GridCell kFaultCell{2, 1};

FailPopupController* PopupOnTop() {
  return dynamic_cast<FailPopupController*>(GameInput::InputManager::instance().GetCurrentController());
}

// The colour controller of the belt view standing on `cell`.
ConveyorMaterialController* BeltColours(GridCell cell) {
  for (ConveyorMaterialController* c :
       GameplayManager::currentStage->gameObject().GetComponentsInChildren<ConveyorMaterialController>()) {
    if (c->boardPiece() && c->boardPiece()->X() == cell.x && c->boardPiece()->Y() == cell.y) return c;
  }
  return nullptr;
}

// How far the beat progress p is from the beat itself (0 or 1).
float FromBeat(float p) { return std::min(p, 1.0f - p); }

TEST(FailureScenario, AJammedRunFlashesOnTheBeatSurvivesThePauseMenuAndResetsToAnEmptyBoard) {
  ScenarioGame s;
  testing_support::SceneHarness& game = s.game;
  game.WriteCatalogue({{{"_walled", kWalledRow}, {"_walled2", kWalledRow}}});
  BootToTitle(s);
  TapTitleEntry(s, StartAreaType::Menu, "Play");
  ASSERT_TRUE(s.StepUntil(BoardTakesInput, 60 * 30)) << "the intro ends on stage 1";
  StageManager& stage = *GameplayManager::currentStage;
  ASSERT_EQ(stage.stageData()->stageName, "_walled");
  game.events.Clear();

  // A finger from the oven's side up to the wall, then play.
  testing_support::PlayerFinger finger = s.Finger();
  finger.Touch(1, 1);
  finger.Drag(2, 1);
  finger.Lift();
  ASSERT_EQ(stage.conveyorCount(), 2);
  s.StepSeconds(0.3);
  TapStripButton(s, &MouseControlsController::playButton);
  ASSERT_TRUE(s.StepUntil([&] { return game.events.Count("EvStageFailed") > 0; }, 60 * 30))
      << "result " << static_cast<int>(stage.activeSimulationResult());
  s.StepSeconds(0.6);
  const auto failed = game.events.Of("EvStageFailed");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].fields, "state=" + std::to_string(static_cast<int>(SimulationResult::Jammed)));
  EXPECT_EQ(game.events.Count("EvStageCompleted"), 0u);
  FailPopupController* popup = PopupOnTop();
  ASSERT_NE(popup, nullptr) << "the fail popup owns input";
  EXPECT_TRUE(popup->isOpen());
  EXPECT_EQ(popup->_windowType, SimulationResult::Jammed);

  // The belt before the wall flashes: full on the beat, nothing at mid-beat.
  ASSERT_TRUE(OffendingPointManager::IsOffendingPoint(kFaultCell));
  ConveyorMaterialController* colours = BeltColours(kFaultCell);
  ASSERT_NE(colours, nullptr);
  const float full = colours->worldData()->colorOffendingPoint.a;
  ASSERT_GT(full, 0.0f);
  float nearestBeat = 1.0f, deltaOnBeat = 0.0f, nearestMid = 1.0f, deltaAtMid = 1.0f;
  const int framesPerBeat = static_cast<int>(std::ceil(MusicManager::TIME_PER_BEAT * 60.0f));
  for (int i = 0; i < 2 * framesPerBeat; ++i) {
    s.Step();
    const float p = MusicManager::GetCurrentBeatProgress();
    if (FromBeat(p) < nearestBeat) nearestBeat = FromBeat(p), deltaOnBeat = colours->cachedDelta();
    if (std::fabs(p - 0.5f) < nearestMid) nearestMid = std::fabs(p - 0.5f), deltaAtMid = colours->cachedDelta();
  }
  // One frame is 1/45 of a beat: the flash follows |2p - 1| to within twice that.
  const float frame = 2.0f / (MusicManager::TIME_PER_BEAT * 60.0f);
  EXPECT_NEAR(deltaOnBeat, full, full * frame) << "beat progress " << nearestBeat;
  EXPECT_NEAR(deltaAtMid, 0.0f, full * frame) << "beat progress " << 0.5f + nearestMid;

  // The pause menu over the popup, then closed: the failed run stays paused.
  s.TapKey(engine::Key::Escape);
  s.StepSeconds(0.5);
  auto& menu = *engine::SceneManager::FindFirstObjectOfType<GameMenuController>(engine::FindObjects::IncludeInactive);
  ASSERT_TRUE(menu.isOpen());
  s.TapKey(engine::Key::Escape);
  s.StepSeconds(0.5);
  EXPECT_FALSE(menu.isOpen());
  EXPECT_EQ(PopupOnTop(), popup) << "the fail popup is on top again";
  EXPECT_TRUE(popup->isOpen());
  EXPECT_TRUE(GameplayManager::isPaused) << "closing the menu resumed the failed run";
  EXPECT_EQ(stage.activeSimulationResult(), SimulationResult::Jammed);
  EXPECT_EQ(game.events.Count("EvStageFailed"), 1u);

  // The reset key: back to editing, the board empty.
  s.TapKey(engine::Key::R);
  s.StepSeconds(0.5);
  EXPECT_FALSE(popup->isOpen());
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_EQ(stage.activeSimulationResult(), SimulationResult::None);
  EXPECT_EQ(stage.conveyorCount(), 0);
  EXPECT_FALSE(OffendingPointManager::IsOffendingPoint(kFaultCell));
  EXPECT_EQ(game.events.Count("EvStageFailed"), 1u);
  EXPECT_EQ(game.events.Count("EvStageCompleted"), 0u);
  EXPECT_EQ(game.LogLines(engine::LogType::Error), "");
}

}  // namespace
}  // namespace scenarios
