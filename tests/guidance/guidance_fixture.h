#pragma once
// A headless scene for the guidance tests: the harness's engine, input and
// virtual audio, the real input dispatcher and settings, a narrative manager
// and one text box, and recording fakes for what guidance reads of other
// subsystems (the stage, the view, the pause menu, the cursor, the controller
// family and the scrim).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/text/rich_text.h"
#include "engine/ui/rect_transform.h"
#include "guidance/guidance_scene.h"
#include "guidance/guidance_services.h"
#include "guidance/narrative_base.h"
#include "guidance/narrative_display_controller.h"
#include "guidance/narrative_manager.h"
#include "guidance/type_out_text.h"
#include "input/input_manager.h"
#include "menus/menu_services.h"
#include "platform/phone_build.h"
#include "save/player_prefs_wrapper.h"
#include "scenes/scene_parts.h"
#include "settings/settings_manager.h"
#include "tests/support/scene_harness.h"

namespace guidance_test {

// A silent-enough voice line of that length on the virtual output.
inline std::shared_ptr<const engine::AudioClip> Clip(float seconds) {
  const int frequency = 22050;
  return engine::AudioClip::Create("clip", 1, frequency,
                                   std::vector<float>(static_cast<std::size_t>(std::lround(seconds * frequency)), 0.1f));
}

// A narrative whose rule the test sets, writing down each call.
class ScriptedNarrative : public NarrativeBase {
 public:
  std::vector<std::string>* log = nullptr;
  bool wants = false;
  bool manual = false;
  int evaluations = 0;
  int advances = 0;
  std::function<void(ScriptedNarrative&, bool reset)> onHide;
  std::function<void()> onAsk;

  bool ShouldShowNarrative() override {
    ++evaluations;
    if (onAsk) onAsk();
    return wants;
  }
  void OnShowNarrative() override {
    Write("show");
    if (displayController) displayController->SetText(gameObject().name() + " speaks", false, 0.0f);
  }
  void OnHideNarrative(bool reset) override {
    Write(reset ? "hide reset" : "hide");
    if (onHide) onHide(*this, reset);
  }
  bool allowManualAdvancement() const override { return manual; }

 protected:
  void OnAdvanceText() override { ++advances; }

 private:
  void Write(const std::string& what) {
    if (log) log->push_back(what + " " + gameObject().name());
  }
};

class GuidanceTest : public ::testing::Test {
 public:
  GuidanceTest() {
    KWB::SetPhoneBuildForTests(true);
    GuidanceServices::ResetForTests();
    GuidanceServices::Hooks hooks;
    hooks.currentStage = [this] { return stage; };
    hooks.currentView = [this] { return view; };
    hooks.menuOpen = [this] { return menuOpen; };
    hooks.cursorExists = [] { return true; };
    hooks.setCursorVisibility = [this](bool visible) { cursor.push_back(visible); };
    hooks.controllerType = [this] { return family; };
    hooks.setScrimActive = [this](bool on, std::function<void()> click) {
      scrimUses += on ? 1 : -1;
      if (on) scrimClick = std::move(click);
    };
    GuidanceServices::SetHooks(std::move(hooks));
    UiRandom::Seed(7);
    GameInput::InputManager::instance();
    settings = &scene.CreateGameObject("Settings").AddComponent<SettingsManager>();
    manager = &scene.CreateGameObject("NarrativeManager").AddComponent<NarrativeManager>();
    canvas = &GameScenes::AddScreenCanvas(scene, "Guidance");
    box = &GuidanceScene::AddTextBox(*canvas, "Box", 430.0f);
    display = box->GetComponent<NarrativeDisplayController>();
    typed = display->typeOutText.get();
    game.StepFrame();
  }
  ~GuidanceTest() override {
    GuidanceServices::ResetForTests();
    KWB::SetPhoneBuildForTests(std::nullopt);
  }

  // A narrative on the test's text box, woken once its scene data is set.
  template <typename T = ScriptedNarrative, typename F = std::nullptr_t>
  T& Add(const std::string& name, int priority, F setUp = nullptr) {
    engine::GameObject& object = scene.CreateGameObject(name, nullptr, false);
    T& narrative = object.AddComponent<T>();
    narrative.narrativeObject = box;
    narrative.priorityBucket = priority;
    if constexpr (std::is_base_of_v<ScriptedNarrative, T>) narrative.log = &calls;
    if constexpr (!std::is_same_v<F, std::nullptr_t>) setUp(narrative);
    object.SetActive(true);
    return narrative;
  }
  void ManualTextProgression() {
    if (SettingsManager::automaticTextProgression()) settings->ToggleTextProgression();
  }
  static void SetScrollSpeed(int speed) { KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_TEXT_SCROLL_SPEED, speed); }
  void Tap(engine::Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }
  GameInput::InputManager& input() { return GameInput::InputManager::instance(); }

  // What the fakes record; declared first, so it outlives the scene's teardown.
  std::optional<GuidanceServices::StageFacts> stage = GuidanceServices::StageFacts{};
  View view = View::Game;
  bool menuOpen = false;
  GameInput::PlatformControllerType family = GameInput::PlatformControllerType::Mobile;
  std::vector<bool> cursor;
  int scrimUses = 0;
  std::function<void()> scrimClick;
  std::vector<std::string> calls;

  testing_support::SceneHarness game;
  engine::Scene& scene = engine::SceneManager::CreateScene("GuidanceTest");
  SettingsManager* settings = nullptr;
  NarrativeManager* manager = nullptr;
  engine::RectTransform* canvas = nullptr;
  engine::GameObject* box = nullptr;
  NarrativeDisplayController* display = nullptr;
  TypeOutText* typed = nullptr;

};

}  // namespace guidance_test
