// The phone build's game scene as a player has it: the pointer strip the
// scene builder places, touched through the input layer. The gameplay
// controller and its stage are recording stand-ins until the gameplay
// subsystem fills the seams; the view switch is the view manager's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/cursor.h"
#include "engine/render/screen.h"
#include "gameplay/view_manager.h"
#include "input/board_input_seams.h"
#include "input/mouse_controls_controller.h"
#include "input/mouse_cursor_manager.h"
#include "tests/input/board_input_fakes.h"
#include "tests/support/player_finger.h"
#include "tests/support/scene_harness.h"

namespace GameInput::input_test {
namespace {

class PointerStripScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    gameplay->stage = std::make_shared<FakeStage>(log, "----\n'--\"\n", "_strip");
    InputSeams::SetGameplay(gameplay);
    strip = MouseControlsController::instance();
    ASSERT_NE(strip, nullptr);
  }

  void Touch(const engine::Ref<engine::RectTransform>& button) { testing_support::PlayerFinger::TouchButton(game, *button); }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  testing_support::SceneHarness game;
  std::vector<std::string> log;
  std::shared_ptr<FakeGameplay> gameplay = std::make_shared<FakeGameplay>(log);
  MouseControlsController* strip = nullptr;
};

TEST_F(PointerStripScenarioTest, TouchesStartARunStopItUndoAnEditAndResetTheBoard) {
  // The title screen has no strip.
  EXPECT_FALSE(strip->IsShown(strip->menuButton));
  ASSERT_NE(engine::SceneManager::FindFirstObjectOfType<MouseCursorManager>(engine::FindObjects::ActiveObjects), nullptr);
  EXPECT_TRUE(engine::Cursor::texture());

  ViewManager::instance()->GoToView(View::Game);
  gameplay->stage->canUndo = true;
  game.StepSeconds(0.6);
  ASSERT_TRUE(strip->IsShown(strip->playButton));
  ASSERT_TRUE(strip->IsShown(strip->undoButton));

  Touch(strip->playButton);
  EXPECT_EQ(Take(), std::vector<std::string>{"StartSimulation"});
  gameplay->stage->simulating = true;
  game.StepSeconds(0.6);
  ASSERT_TRUE(strip->IsShown(strip->stopButton));

  Touch(strip->stopButton);
  EXPECT_EQ(Take(), std::vector<std::string>{"StopSimulation music"});
  gameplay->stage->simulating = false;
  game.StepSeconds(0.6);

  Touch(strip->undoButton);
  EXPECT_EQ(Take(), std::vector<std::string>{"Undo"});
  Touch(strip->resetButton);
  EXPECT_EQ(Take(), std::vector<std::string>{"Reset manual"});
}

}  // namespace
}  // namespace GameInput::input_test
