#pragma once
// A headless scene for the menu tests: the harness's engine and input system,
// the real input dispatcher, a portrait canvas with the UI's event system,
// and recording stand-ins for the sounds and the scrim (the scrim counts its
// uses and keeps the click action as the game's does).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "menus/menu_builders.h"
#include "menus/menu_services.h"
#include "platform/phone_build.h"
#include "scenes/scene_parts.h"
#include "tests/support/scene_harness.h"

namespace menus_test {

// Writes down every hook call.
class RecordingPopup : public PopupWindowController {
 public:
  std::vector<std::string> calls;
  // Returned by suppressMenu, so a test can switch the answer while the popup is open.
  bool suppress = false;
  bool suppressMenu() const override { return suppress; }

 protected:
  void OnShowPopup() override { calls.push_back("show"); }
  void OnHidePopup() override { calls.push_back("hide"); }
  void OnInputButtonDown(int id) override { calls.push_back("down " + std::to_string(id)); }
  void OnInputButtonUp(int id) override { calls.push_back("up " + std::to_string(id)); }
  void OnPopupControlGained() override { calls.push_back("gained"); }
  void OnPopupControlLost() override { calls.push_back("lost"); }
};

class RecordingMenu : public MenuControllerBase {
 public:
  std::vector<std::string> calls;

 protected:
  void OnShowMenuPopup() override { calls.push_back("showMenu"); }
  void OnHideMenuPopup() override { calls.push_back("hideMenu"); }
  // Records first and then calls the base, so the press is listed ahead of any selection the base
  // makes because of it. Without the base call the menu would not react to the press at all.
  void OnInputButtonDown(int id) override {
    calls.push_back("down " + std::to_string(id));
    MenuControllerBase::OnInputButtonDown(id);
  }
  // Only records: the base version is not called. An entry reads "select", the button object's
  // name, then "button" or "other" for the flag.
  void OnRequestSelectButton(MenuButton& b, bool withButton) override {
    calls.push_back("select " + b.gameObject().name() + (withButton ? " button" : " other"));
  }
};

class MenusTest : public ::testing::Test {
 protected:
  MenusTest() {
    KWB::SetPhoneBuildForTests(true);
    MenuServices::ResetForTests();
    MenuServices::Hooks hooks;
    hooks.playSound = [this](SoundEffectType t, float, int) { sounds.push_back(t); };
    hooks.setScrimActive = [this](bool on, std::function<void()> click) {
      // Keeps a running count of uses and its history: two opens and one close give 1, 2, 1. The
      // click action is replaced only when switching on; one passed with a release is ignored and
      // the earlier one stays.
      scrimUses += on ? 1 : -1;
      scrimHistory.push_back(scrimUses);
      if (on) scrimClick = std::move(click);
    };
    hooks.setScrimOnClick = [this](std::function<void()> click) { scrimClick = std::move(click); };
    MenuServices::SetHooksForTests(std::move(hooks));
    // A fixed seed makes the random UI choices repeat from run to run.
    UiRandom::Seed(7);
    GameScenes::ScenePlatformObjects(scene);
    canvas = &GameScenes::AddScreenCanvas(scene, "Menus");
    GameInput::InputManager::instance();
    game.StepFrame();
  }
  ~MenusTest() override {
    // The hooks capture this fixture, so they are removed here, in the destructor's body, before
    // the members are destroyed. The platform and phone overrides are global and would otherwise
    // reach the next test.
    MenuServices::ResetForTests();
    MenuPlatform::SetActiveForTests({});
    KWB::SetPhoneBuildForTests(std::nullopt);
  }

  RecordingMenu& Menu(const std::string& name, const std::vector<std::string>& entries) {
    RecordingMenu& menu = MenuBuilders::AddMenu<RecordingMenu>(*canvas, name);
    // The lambda copies the entry's name, because the loop reference is gone by the time the entry
    // is used.
    for (const std::string& e : entries) MenuBuilders::AddMenuEntry(menu, e, [this, e] { used.push_back(e); });
    return menu;
  }
  RecordingPopup& Popup(const std::string& name) {
    RecordingPopup& popup = MenuBuilders::AddPopup<RecordingPopup>(*canvas, name);
    // Focus goes to the object that holds the window, as these popups have no button of their own
    // to take it.
    popup._defaultFocusObject = &popup._window->transform().parent()->gameObject();
    return popup;
  }
  // Counts the children of the list from 0. The index must not be negative, since the cast would
  // turn it into a huge one.
  MenuButton& Entry(MenuControllerBase& menu, int index) {
    return *menu._window->transform().Find("List")->GetChild(static_cast<std::size_t>(index))->gameObject().GetComponent<MenuButton>();
  }
  // A press and release through the engine's input, a frame each.
  void Tap(engine::Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }
  GameInput::InputManager& input() { return GameInput::InputManager::instance(); }
  static std::size_t ViewSubscriptions() {
    return EventBusInternal::EventChannel<EvViewChanged>::global().ListedCount();
  }
  // Null means either that there is no event system or that nothing is selected.
  static engine::GameObject* Selected() {
    engine::EventSystem* es = engine::EventSystem::current();
    return es ? es->currentSelectedGameObject() : nullptr;
  }

  testing_support::SceneHarness game;
  // Declared after the harness, so the engine exists before the scene is created; the order of
  // these two members matters.
  engine::Scene& scene = engine::SceneManager::CreateScene("MenusTest");
  engine::RectTransform* canvas = nullptr;
  std::vector<SoundEffectType> sounds;
  int scrimUses = 0;
  std::vector<int> scrimHistory;
  std::function<void()> scrimClick;
  std::vector<std::string> used;
};

}  // namespace menus_test
