#pragma once
// A headless game input set-up: an engine on its manual clock, the engine's
// input system with the game's action table and shipped maps, scripted
// devices stepped in the engine's input phase, and owners and listeners that
// write what they receive into one log.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input_frame_hook.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "platform/console_helper.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"

namespace GameInput::input_test {

using Strings = std::vector<std::string>;
using engine::Key;

// An owner: logs "<name> +Action", "<name> -Action", "<name> lost", "<name> gained".
class Recorder : public engine::Component, public IInputHandler {
 public:
  Recorder(std::string name, Strings& log) : name_(std::move(name)), log_(log) {}
  void OnInputButtonDown(const InputButtonEvent& e) override {
    log_.push_back(name_ + " +" + e.actionName);
    if (onDown) onDown(e);
  }
  void OnInputButtonUp(const InputButtonEvent& e) override {
    log_.push_back(name_ + " -" + e.actionName);
    if (onUp) onUp(e);
  }
  void OnControlLost() override { log_.push_back(name_ + " lost"); }
  void OnControlGained() override { log_.push_back(name_ + " gained"); }
  std::function<void(const InputButtonEvent&)> onDown;
  std::function<void(const InputButtonEvent&)> onUp;

 private:
  std::string name_;
  Strings& log_;
};

// Another owner type, so messages naming the type tell the two apart.
class Popup : public Recorder {
 public:
  using Recorder::Recorder;
};

// A listener: logs "<name> +<id>" and "<name> -<id>".
class Listener : public engine::Component, public IInputListener {
 public:
  Listener(std::string name, Strings& log) : name_(std::move(name)), log_(log) {}
  void OnInputButtonDown(int actionId) override {
    log_.push_back(name_ + " +" + std::to_string(actionId));
    if (onDown) onDown(actionId);
  }
  void OnInputButtonUp(int actionId) override { log_.push_back(name_ + " -" + std::to_string(actionId)); }
  std::function<void(int)> onDown;

 private:
  std::string name_;
  Strings& log_;
};

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    ResetStatics();
    // A store at the current controls version, so creation restores nothing.
    KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_REMAP_VERSION, SettingsManager::CURRENT_REMAP_VERSION);
    system = std::make_unique<engine::InputSystem>(GameActionTable());
    system->LoadDefaultMapsFromContent();
    devices = std::make_unique<engine::ScriptedInput>(*system);
    system->SetRumbleOutput(devices.get());
    hook = std::make_unique<engine::InputFrameHook>(engine, *system);
    scene = &engine::SceneManager::CreateScene("InputTest");
  }
  ~InputTest() override {
    InputManager::ResetForTests();
    hook.reset();
    devices.reset();
    system.reset();
    ResetStatics();
  }

  static void ResetStatics() {
    InputManager::ResetForTests();
    KWB::ConsoleHelper::ResetForTests();
    KWB::PlayerPrefsWrapper::ResetForTests();
    SettingsManager::ResetForTests();
    SaveManager::ResetForTests();
  }

  // Stored settings are read through the settings cache, refilled here.
  static void SetStoredInt(const char* key, int value) {
    KWB::PlayerPrefsWrapper::SetInt(key, value);
    SettingsManager::ResetForTests();
  }

  InputManager& manager() { return InputManager::instance(); }

  template <typename T>
  T& Make(const std::string& name) {
    return scene->CreateGameObject(name).AddComponent<T>(name, log);
  }

  void Frame(double seconds = 1.0 / 60.0) { engine.StepFrame(seconds); }
  // Presses and releases a key over two frames.
  void Tap(Key key) {
    devices->PressKey(key);
    Frame();
    devices->ReleaseKey(key);
    Frame();
  }

  Strings Take() {
    Strings out;
    out.swap(log);
    return out;
  }

  engine::Engine engine;
  std::unique_ptr<engine::InputSystem> system;
  std::unique_ptr<engine::ScriptedInput> devices;
  std::unique_ptr<engine::InputFrameHook> hook;
  engine::Scene* scene = nullptr;
  Strings log;
};

}  // namespace GameInput::input_test
