// A headless run of the game scene: the camera frames a test stage, the intro
// plays over the title and hands over to the game view while it swallows the
// player's buttons, and a world change blends the background and swaps the
// ambient particles.
#include <gtest/gtest.h>

#include <string>

#include "board/game_data_manager.h"
#include "board/stage_data.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/cursor.h"
#include "events/event_manager.h"
#include "gameplay/view_manager.h"
#include "input/game_input_manager.h"
#include "input/input_manager.h"
#include "presentation/background_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "presentation/environment_particle_manager.h"
#include "presentation/world_view_data_manager.h"
#include "presentation/scrim_controller.h"
#include "save/save_manager.h"
#include "tests/presentation/presentation_fixture.h"

namespace presentation_test {
namespace {

using engine::Color;

// Six cells wide, eight high: an oven, a fixed line and an exit on floor.
const std::string kBoard =
    "WinOrder: 1; Plain\n------\n------\n------\n'IIII\"\n------\n------\n------\n------\n";
const std::string kSmall = "WinOrder: 1; Plain\n'-\"\n";

// Records the buttons a player's owner would get while the intro plays.
class Bystander : public engine::Component, public GameInput::IInputHandler {
 public:
  void OnInputButtonDown(const GameInput::InputButtonEvent&) override { ++presses; }
  void OnInputButtonUp(const GameInput::InputButtonEvent&) override {}
  void OnControlLost() override {}
  void OnControlGained() override {}
  int presses = 0;
};

class GameSceneScenario : public ::testing::Test {
 protected:
  GameSceneScenario() { game.WriteCatalogue({{{"A1", kBoard}, {"A2", kSmall}}, {{"B1", kSmall}}}); }
  ~GameSceneScenario() override { CinematicController::ResetForTests(); }

  testing_support::SceneHarness game;
};

TEST_F(GameSceneScenario, CameraIntroAndWorldChangePlayInTheGameScene) {
  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  game.StepFrames(2);
  // The title's flight to its menu ends first.
  ASSERT_TRUE(game.StepUntil([] { return !CameraController::isTransitioning(); }));
  CameraController* camera = CameraController::instance();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(ScrimController::instance(), nullptr);
  ASSERT_NE(BackgroundManager::instance(), nullptr);
  engine::Camera* main = engine::Camera::main();
  ASSERT_NE(main, nullptr);

  // The camera frames the test stage's record.
  std::shared_ptr<StageData> stage = GameDataManager::GetStageData(1, 1);
  ASSERT_TRUE(stage);
  ASSERT_EQ(stage->boardWidth, 6);
  ASSERT_EQ(stage->boardHeight, 8);
  float fits = CameraController::GetCameraSize(*stage);
  EXPECT_GT(fits, 30.0f);
  camera->SetFOVToStage(*stage);
  EXPECT_TRUE(CameraController::shouldBlockInput());
  game.StepSeconds(1.1);
  EXPECT_FLOAT_EQ(main->fieldOfView, fits);
  EXPECT_FALSE(CameraController::isTransitioning());

  // The intro: the player's presses reach nobody below it, and it hands over to the game view.
  auto& bystander = engine::SceneManager::GetActiveScene()->CreateGameObject("Bystander").AddComponent<Bystander>();
  GameInput::InputManager::instance().TakeControl(bystander);
  game.StepFrames(2);
  ASSERT_TRUE(SaveManager::GetIsNewSave());
  CinematicController::instance()->PlayIntroCinematic();
  EXPECT_TRUE(CinematicController::introCinematicIsPlaying);
  EXPECT_EQ(ScrimController::instance()->uses(), 1);
  game.StepFrames(2);
  game.input.PressKey(engine::Key::Escape);
  game.StepFrame();
  game.input.ReleaseKey(engine::Key::Escape);
  game.StepFrame();
  EXPECT_EQ(bystander.presses, 0) << "the intro swallows every button";
  EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
  game.StepSeconds(1.0);
  EXPECT_EQ(ViewManager::currentView(), View::Game) << "the intro asks for the game view after 1 s";
  ASSERT_TRUE(game.StepUntil([] { return !CinematicController::introCinematicIsPlaying; }, 60 * 6));
  EXPECT_FALSE(SaveManager::GetIsNewSave());
  EXPECT_EQ(ScrimController::instance()->uses(), 0);
  // The Game view's board input takes control over the owner below; once it
  // lets go, the owner below has control back.
  GameInput::GameInputManager* board = GameInput::GameInputManager::instance();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(GameInput::InputManager::instance().HasControl(*board)) << "the Game view enables board input";
  board->Disable();
  EXPECT_TRUE(GameInput::InputManager::instance().HasControl(bystander)) << "the owner below has control back";
  game.StepFrame();
  game.input.PressKey(engine::Key::Escape);
  game.StepFrame();
  game.input.ReleaseKey(engine::Key::Escape);
  game.StepFrame();
  EXPECT_EQ(bystander.presses, 1) << "the same press reaches it now";

  // A world change: the gradient blends over 2 s and the particles swap.
  ASSERT_TRUE(game.StepUntil([] { return !CameraController::isTransitioning(); }));
  auto* particles = engine::SceneManager::FindFirstObjectOfType<EnvironmentParticleManager>(engine::FindObjects::ActiveObjects);
  ASSERT_NE(particles, nullptr);
  // The shipped looks of worlds 0 and 2.
  const WorldViewData* title = WorldViewDataManager::GetWorldViewData(0);
  const WorldViewData* second = WorldViewDataManager::GetWorldViewData(2);
  ASSERT_TRUE(title && second);
  ASSERT_NE(title->particleType, second->particleType);
  ASSERT_NE(second->particleType, ParticleType::None);
  EventBus::EventManager::SendEvent(EvWorldColorsSet(2));
  game.StepSeconds(1.0);
  BackgroundManager& background = *BackgroundManager::instance();
  EXPECT_TRUE(background.blending());
  EXPECT_EQ(particles->currentParticleType(), second->particleType);
  EXPECT_TRUE(particles->SystemOf(second->particleType)->isPlaying());
  if (title->particleType != ParticleType::None) {
    EXPECT_FALSE(particles->SystemOf(title->particleType)->isEmitting());
  }
  game.StepSeconds(1.1);
  EXPECT_FALSE(background.blending());
  EXPECT_EQ(background.currentTopColor(), second->colorBackgroundGradientTop);
  EXPECT_EQ(background.currentBottomColor(), second->colorBackgroundGradientBottom);
  EXPECT_EQ(game.log.Count(engine::LogType::Error), 0u) << game.LogLines(engine::LogType::Error);
}

}  // namespace
}  // namespace presentation_test
