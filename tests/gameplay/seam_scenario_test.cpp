// The game scene played through the input layer on the real gameplay
// controller and its stage: belts laid by touch and by keys, one erased with a
// tap, the run started with TOGGLEMODE and stepped on the beat until the line
// is won; the pointer strip's Play, Stop, Undo and Reset touched on a real
// board; and what guidance reads of that board.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/conveyor_belt.h"
#include "board/stage_data.h"
#include "engine/render/camera.h"
#include "guidance/guidance_services.h"
#include "input/board_input_seams.h"
#include "input/cursor_manager.h"
#include "input/game_input_manager.h"
#include "input/input_manager.h"
#include "input/mouse_controls_controller.h"
#include "platform/phone_build.h"
#include "tests/gameplay/play_fixture.h"
#include "tests/support/player_finger.h"

namespace play_test {
namespace {

using engine::Key;

class SeamScenario : public PlayTest {
 protected:
  ~SeamScenario() override { KWB::SetPhoneBuildForTests(std::nullopt); }

  void BootAs(bool phone) {
    KWB::SetPhoneBuildForTests(phone);
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs(phone ? "MobileScene" : "GameScene"); }));
    game.StepFrames(2);
  }
  // The line stage on the Game view, board input holding control.
  void EnterLine() {
    Enter(1, 1);
    // The camera's move onto the board holds input until it ends.
    ASSERT_TRUE(game.StepUntil([] { return !GameInput::InputManager::instance().ControlLocked(); }, 60 * 10));
    game.StepSeconds(0.2);
    board = GameInput::GameInputManager::instance();
    cursor = CursorManager::instance();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(GameInput::InputManager::instance().HasControl(*board)) << "the Game view enables board input";
  }

  void Touch(int x, int y) { finger.Touch(x, y); }
  void Drag(int x, int y) { finger.Drag(x, y); }
  void Lift() { finger.Lift(); }
  void Tap(Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }
  void Touch(const engine::Ref<engine::RectTransform>& button) { testing_support::PlayerFinger::TouchButton(game, *button); }

  // "x,y facing" of each laid belt, in cell order.
  std::vector<std::string> Belts() {
    std::vector<std::string> out;
    for (const auto& belt : stage().GetConveyorBelts()) {
      out.push_back(std::to_string(belt->X()) + "," + std::to_string(belt->Y()) + " " +
                    std::to_string(static_cast<int>(belt->orientation)));
    }
    return out;
  }
  static std::string Right(int x) { return std::to_string(x) + ",0 " + std::to_string(static_cast<int>(Orientation::Right)); }

  // Started with TOGGLEMODE: the simulation takes its first step on the beat, then wins.
  void ToggleAndWin() {
    Tap(Key::Return);
    EXPECT_TRUE(GameplayManager::isPlaying);
    ASSERT_TRUE(game.StepUntil([&] { return simulation().StepNumber() >= 1; }, 60 * 10)) << "no step on the beat";
    ASSERT_TRUE(StepUntilResult());
    EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::Won);
  }

  GameInput::GameInputManager* board = nullptr;
  CursorManager* cursor = nullptr;
  testing_support::PlayerFinger finger{game, [] { return engine::Camera::main(); },
                                       [] { return GameplayManager::currentStage->gridObjectsContainer.get(); }};
};

TEST_F(SeamScenario, PhoneLaysTheLineByTouchErasesABeltWithATapAndWinsTheRun) {
  BootAs(true);
  EnterLine();
  // From the oven at (0, 0) to the exit at (4, 0).
  Touch(1, 0);
  Drag(2, 0);
  Drag(3, 0);
  Lift();
  EXPECT_EQ(Belts(), (std::vector<std::string>{Right(1), Right(2), Right(3)}));
  Touch(3, 0);  // a tap erases it
  Lift();
  EXPECT_EQ(Belts(), (std::vector<std::string>{Right(1), Right(2)}));
  Touch(3, 0);  // and a touch lays it again
  Lift();
  EXPECT_EQ(Belts(), (std::vector<std::string>{Right(1), Right(2), Right(3)}));
  EXPECT_TRUE(stage().CanUndo());

  ToggleAndWin();
}

TEST_F(SeamScenario, DesktopLaysTheLineWithKeysAndAHeldCreateButtonThenRunsIt) {
  BootAs(false);
  EnterLine();
  // The controller puts the cursor on the cell the oven feeds, (1, 0).
  EXPECT_EQ(cursor->currentCoordinates, stage().stageData()->startingPoint);
  EXPECT_TRUE(cursor->shouldShow());
  game.input.MovePointer(-100.0f, -100.0f);  // the pointer off the board
  game.StepSeconds(0.2);
  game.input.PressKey(Key::Space);  // create, held: lays (1, 0)
  game.StepFrame();
  for (int i = 0; i < 3; ++i) {  // to the exit at (4, 0)
    Tap(Key::D);
    game.StepSeconds(0.1);
  }
  game.input.ReleaseKey(Key::Space);
  game.StepFrame();
  EXPECT_EQ(Belts(), (std::vector<std::string>{Right(1), Right(2), Right(3)}));
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{4, 0}));

  ToggleAndWin();
  Tap(Key::A);  // no step while the factory runs
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{4, 0}));
}

TEST_F(SeamScenario, PointerStripTouchesPlayStopUndoAndResetARealBoard) {
  BootAs(true);
  EnterLine();
  MouseControlsController* strip = MouseControlsController::instance();
  ASSERT_NE(strip, nullptr);
  Touch(1, 0);
  Drag(2, 0);
  Lift();
  Touch(3, 0);
  Lift();
  ASSERT_EQ(Belts().size(), 3u);
  game.StepSeconds(0.6);
  ASSERT_TRUE(strip->IsShown(strip->playButton));

  Touch(strip->playButton);
  EXPECT_TRUE(GameplayManager::isPlaying);
  ASSERT_TRUE(game.StepUntil([&] { return simulation().StepNumber() >= 1; }, 60 * 10));
  game.StepSeconds(0.6);
  ASSERT_TRUE(strip->IsShown(strip->stopButton));
  Touch(strip->stopButton);
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_FALSE(stage().isSimulating());
  game.StepSeconds(0.6);

  ASSERT_TRUE(strip->IsShown(strip->undoButton));
  Touch(strip->undoButton);  // the single belt at (3, 0) goes
  EXPECT_EQ(Belts(), (std::vector<std::string>{Right(1), Right(2)}));
  Touch(strip->resetButton);
  EXPECT_TRUE(Belts().empty());
}

TEST_F(SeamScenario, GuidanceReadsTheRealStagesFacts) {
  BootAs(true);
  EXPECT_FALSE(GuidanceServices::CurrentStage().has_value()) << "no stage on the title screen";
  EnterLine();
  std::optional<GuidanceServices::StageFacts> facts = GuidanceServices::CurrentStage();
  ASSERT_TRUE(facts.has_value());
  EXPECT_FALSE(facts->stageLoading);
  EXPECT_EQ(facts->activeSimulationState, SimulationState::Stopped);
  const glm::vec3 origin = stage().gridObjectsContainer->transform().position();
  EXPECT_EQ(facts->originCellPosition, origin);
  EXPECT_TRUE(GuidanceServices::CursorExists());

  Lay(kLineWin);
  Tap(Key::Return);
  ASSERT_TRUE(game.StepUntil([&] { return simulation().StepNumber() >= 1; }, 60 * 10));
  EXPECT_EQ(GuidanceServices::CurrentStage()->activeSimulationState, SimulationState::Playing);
  ASSERT_TRUE(StepUntilResult());
  EXPECT_EQ(GuidanceServices::CurrentStage()->activeSimulationResult, SimulationResult::Won);
}

}  // namespace
}  // namespace play_test
