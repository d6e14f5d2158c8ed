// Board input in the game scene, driven as a player drives it: in the phone
// build belts are laid by touch and one is erased with a tap, on the desktop
// with keys and a held create button; then TOGGLEMODE starts the run.
//
// The stage object and the gameplay controller stand in as recording fakes
// (the stage is placed in front of the game's camera, and the test enables
// board input as the gameplay controller does when the Game view shows), so
// these scenarios end at the run command, not at the simulation's first step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "events/event_manager.h"
#include "input/board_input_seams.h"
#include "input/cursor_manager.h"
#include "input/game_input_manager.h"
#include "input/input_manager.h"
#include "menus/start_manager.h"
#include "platform/phone_build.h"
#include "presentation/camera_controller.h"
#include "tests/input/board_input_fakes.h"
#include "tests/support/player_finger.h"
#include "tests/support/scene_harness.h"

namespace GameInput::input_test {
namespace {

using engine::Key;
using Calls = std::vector<std::string>;

// 5 x 6, an oven at (1, 2) facing right and its exit at (3, 1).
constexpr const char* kStage =
    "-----\n"
    "-----\n"
    "-----\n"
    "-'---\n"
    "---P-\n"
    "-----\n";

class BoardInputScenario : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    KWB::SetPhoneBuildForTests(GetParam());
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs(GetParam() ? "MobileScene" : "GameScene"); }));
    game.StepSeconds(1.0);
    // The test board stands in front of the title: the camera has ended its
    // flight to the menu, and the title's entries are put away so that the
    // touches reach the board alone.
    ASSERT_TRUE(game.StepUntil([] { return !CameraController::isTransitioning(); }));
    ASSERT_NE(StartManager::instance(), nullptr);
    StartManager::instance()->gameObject().SetActive(false);
    board = GameInputManager::instance();
    cursor = CursorManager::instance();
    ASSERT_NE(board, nullptr) << "the game scene places board input";
    ASSERT_NE(cursor, nullptr) << "the game scene places the board cursor";
    camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);

    InputSeams::SetGameplay(gameplay);
    InputSeams::SetConveyorSnapping(std::make_shared<FakeSnapping>(calls));
    // The board 15 units in front of the camera, facing it.
    engine::Scene& scene = *engine::SceneManager::GetActiveScene();
    engine::GameObject& stageObject = scene.CreateGameObject("Test Stage");
    const engine::Transform& eye = camera->gameObject().transform();
    stageObject.transform().localPosition = eye.position() + eye.forward() * 15.0f;
    stageObject.transform().localRotation = eye.rotation();
    container = &scene.CreateGameObject("Grid", &stageObject.transform());
    gameplay->stage = std::make_shared<FakeStage>(calls, kStage, "Scenario");
    const StageData& data = *gameplay->stage->stageData();
    container->transform().localPosition = {-data.boardWidth / 2.0f, -data.boardHeight / 2.0f, 0.0f};
    gameplay->stage->container = container;
    gameplay->stage->plane = engine::Plane(stageObject.transform().rotation() * glm::vec3(0, 0, -1),
                                           container->transform().TransformPoint({0, 0, -0.5f}));

    // What the gameplay controller does when the Game view shows a stage.
    board->Enable();
    EventBus::EventManager::SendEvent(EvStageLoaded(std::make_shared<StageData>(data)));
    cursor->SetCursorPosition(data.startingPoint == StageData::INVALID_START ? GridCell{0, 0} : data.startingPoint);
    game.StepFrame();
    ASSERT_TRUE(InputManager::instance().HasControl(*board));
  }
  void TearDown() override { InputSeams::ResetForTests(); }

  void Touch(int x, int y) { finger.Touch(x, y); }
  void Drag(int x, int y) { finger.Drag(x, y); }
  void Lift() { finger.Lift(); }
  void Tap(Key key, int frames = 1) {
    game.input.PressKey(key);
    game.StepFrames(frames);
    game.input.ReleaseKey(key);
    game.StepFrame();
  }
  Calls Edits() {
    Calls edits;
    for (auto& c : std::exchange(calls, {})) {
      if (!c.starts_with("Rotate")) edits.push_back(c);
    }
    return edits;
  }

  testing_support::SceneHarness game;
  Calls calls;
  std::shared_ptr<FakeGameplay> gameplay = std::make_shared<FakeGameplay>(calls);
  GameInputManager* board = nullptr;
  CursorManager* cursor = nullptr;
  engine::Camera* camera = nullptr;
  engine::GameObject* container = nullptr;
  testing_support::PlayerFinger finger{game, [this] { return camera; }, [this] { return container; }};
};

using PhoneScenario = BoardInputScenario;
using DesktopScenario = BoardInputScenario;

TEST_P(PhoneScenario, LayBeltsByTouchEraseOneWithATapAndStartTheRun) {
  // From the oven to the exit: (2, 2) right, down to (2, 1), right to (3, 1).
  Touch(2, 2);
  Drag(2, 1);
  Lift();
  Touch(4, 4);  // a stray belt
  Lift();
  EXPECT_EQ(Edits(), (Calls{"Create 2,2 <- 2,2 Right", "Create 2,1 <- 2,2 Down", "Create 4,4 <- 4,4 Down"}));
  Touch(4, 4);  // a tap erases it
  Lift();
  EXPECT_EQ(Edits(), (Calls{"Create 4,4 <- 4,4 Down", "Destroy 4,4"}));
  EXPECT_EQ(gameplay->stage->belts.size(), 2u);
  EXPECT_EQ(cursor->currentCoordinates, GameInputManager::INVALID_TOUCH_POSITION);

  Tap(Key::Return);  // TOGGLEMODE
  EXPECT_EQ(Edits(), Calls{"ToggleSimulation"});
  EXPECT_TRUE(gameplay->playing);
}

TEST_P(DesktopScenario, LayBeltsWithKeysAndAHeldCreateButtonThenStartTheRun) {
  game.input.MovePointer(-100.0f, -100.0f);  // the pointer off the board
  cursor->SetCursorPosition({1, 2});         // on the oven
  game.StepSeconds(0.2);
  calls.clear();
  game.input.PressKey(Key::Space);  // create, held
  game.StepFrame();
  Tap(Key::D);  // onto (2, 2)
  game.StepSeconds(0.1);
  Tap(Key::S);  // down to (2, 1)
  game.StepSeconds(0.1);
  Tap(Key::D);  // right to (3, 1): the exit
  game.input.ReleaseKey(Key::Space);
  game.StepFrame();
  EXPECT_FALSE(GameInputManager::createMode);
  EXPECT_EQ(Edits(), (Calls{"Create 2,2 <- 1,2 Right", "Create 2,1 <- 2,2 Down", "Create 3,1 <- 2,1 Right"}));

  Tap(Key::Return);  // TOGGLEMODE
  EXPECT_EQ(Edits(), Calls{"ToggleSimulation"});
  EXPECT_TRUE(gameplay->playing);
  Tap(Key::A);  // no step while the factory runs
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{3, 1}));
}

INSTANTIATE_TEST_SUITE_P(Phone, PhoneScenario, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Desktop, DesktopScenario, ::testing::Values(false));

}  // namespace
}  // namespace GameInput::input_test
