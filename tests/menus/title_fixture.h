#pragma once
// The game scene with its title screen, booted on the scene harness, and a
// camera stand-in that records the title's moves and ends each one on the
// manual clock: a timed move after its time, a move at a speed after one
// second.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input_types.h"
#include "input/input_manager.h"
#include "menus/menu_services.h"
#include "menus/start_area_button.h"
#include "menus/start_manager.h"
#include "platform/console_helper.h"
#include "tests/support/scene_harness.h"

namespace menus_test {

class RecordingMoves : public StartCameraMoves {
 public:
  struct Move {
    std::string kind;    // "area", "time" or "speed"
    std::string target;  // the target object's name
    float value = 0.0f;  // the time, or the speed
  };
  static constexpr double kSpeedMoveSeconds = 1.0;

  void MoveToTargetInTimeAndSetFOV(engine::Transform& target, float, float time, std::function<void()> callback) override {
    moves.push_back({"area", target.gameObject().name(), time});
    if (callback) callback();
  }
  Done MoveCameraToTargetInTime(engine::Transform& target, float time) override {
    moves.push_back({"time", target.gameObject().name(), time});
    const double end = engine::Time::time() + time;
    return [end] { return engine::Time::time() >= end; };
  }
  Done MoveCameraToTargetAtSpeed(engine::Transform& target, float speed) override {
    moves.push_back({"speed", target.gameObject().name(), speed});
    const double end = engine::Time::time() + kSpeedMoveSeconds;
    return [end] { return engine::Time::time() >= end; };
  }
  void SetCameraRate(bool forCredits) override { rates.push_back(forCredits); }
  bool isTransitioning() override { return false; }

  std::vector<Move> moves;
  std::vector<bool> rates;
};

class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MenuServices::ResetForTests();
    MenuServices::Hooks hooks;
    hooks.playSound = [this](SoundEffectType type, float, int) { sounds.push_back(type); };
    MenuServices::SetHooksForTests(std::move(hooks));
    if (useFakeCamera) StartCameraMoves::SetForTests(moves);
  }
  void TearDown() override {
    StartCameraMoves::SetForTests(nullptr);
    MenuServices::ResetForTests();
  }
  void Boot() {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepFrames(2);
    start = StartManager::instance();
    ASSERT_NE(start, nullptr);
  }
  GameInput::InputManager& input() { return GameInput::InputManager::instance(); }
  void Tap(engine::Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }
  // The entry of that name in the area's content.
  StartAreaButton& Entry(StartAreaType area, const std::string& name) {
    const StartManager::AreaInfo* info = start->FindArea(area);
    EXPECT_NE(info, nullptr);
    engine::Transform* found = info->areaParent->transform().Find(name);
    EXPECT_NE(found, nullptr) << name;
    return *found->gameObject().GetComponent<StartAreaButton>();
  }
  std::string CurrentName() const {
    return start->currentButton() ? start->currentButton()->gameObject().name() : std::string("none");
  }

  bool useFakeCamera = true;
  std::shared_ptr<RecordingMoves> moves = std::make_shared<RecordingMoves>();
  std::vector<SoundEffectType> sounds;
  testing_support::SceneHarness game;
  StartManager* start = nullptr;
};

}  // namespace menus_test
