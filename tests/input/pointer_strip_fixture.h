#pragma once
// The pointer strip as the game scene builds it, on the headless input set-up,
// with recording fakes for the gameplay controller, its stage, cinematics,
// world selection, the strip's sounds and the narrative on screen. Calls go
// into the input fixture's log ("StartSimulation", "Undo", "sound PowerUp").

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/cursor.h"
#include "engine/render/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_to_ui.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/board_input_seams.h"
#include "input/developer_unlock.h"
#include "input/mouse_controls_controller.h"
#include "input/pointer_strip_builder.h"
#include "input/pointer_strip_seams.h"
#include "platform/phone_build.h"
#include "tests/input/board_input_fakes.h"
#include "tests/input/input_fixture.h"

namespace GameInput::input_test {

class RecordingSounds : public IStripSounds {
 public:
  explicit RecordingSounds(Strings& log) : log_(log) {}
  void PlaySoundEffect(StripSound sound) override {
    static constexpr const char* kNames[] = {"PowerUp", "PowerDown", "Hover"};
    log_.push_back(std::string("sound ") + kNames[static_cast<int>(sound)]);
  }

 private:
  Strings& log_;
};

class FakeNarrative : public INarrativeFocus {
 public:
  std::vector<int> currentlyReferencedActionIds() const override { return ids; }
  std::vector<int> ids;
};

// Counts the pause-menu requests.
class MenuRequests : public engine::Component {
 public:
  void OnEnable() override { EventBus::EventManager::Subscribe<&MenuRequests::OnMainMenuRequest>(this); }
  void OnDisable() override { EventBus::EventManager::Unsubscribe<&MenuRequests::OnMainMenuRequest>(this); }
  void OnMainMenuRequest(const EvMainMenuRequest& ev) {
    ++count;
    ignoreIfOpen = ev.ignoreIfMenuAlreadyOpen;
  }
  int count = 0;
  bool ignoreIfOpen = true;
};

inline constexpr const char* kStripStage = "----\n'--\"\n";

class StripTest : public InputTest {
 protected:
  explicit StripTest(bool phone = true) {
    KWB::SetPhoneBuildForTests(phone);
    gameplay->stage = std::make_shared<FakeStage>(log, kStripStage, "_strip");
    InputSeams::SetGameplay(gameplay);
    InputSeams::SetCinematics(cinematics);
    InputSeams::SetWorldSelection(selection);
    InputSeams::SetConveyorSnapping(std::make_shared<FakeSnapping>(log));
    PointerStripSeams::SetSounds(std::make_shared<RecordingSounds>(log));
    PointerStripSeams::SetNarrative(narrative);
    engine::Cursor::SetVisible(true);
  }
  ~StripTest() override {
    engine::Tweens::KillAll();
    InputSeams::ResetForTests();
    PointerStripSeams::ResetForTests();
    DeveloperUnlock::ResetForTests();
    KWB::SetPhoneBuildForTests(std::nullopt);
    engine::Cursor::SetVisible(true);
  }

  MouseControlsController& Build() {
    strip = &PointerStrip::AddPointerStrip(*scene);
    Frame();
    return *strip;
  }
  // With the UI's event system and the pointer hand-off, for clicks.
  MouseControlsController& BuildWithEventSystem() {
    engine::GameObject& events = scene->CreateGameObject("EventSystem");
    events.AddComponent<engine::EventSystem>();
    events.AddComponent<engine::PointerToUi>(*system);
    return Build();
  }

  static void SendView(View view) { EventBus::EventManager::SendEvent(EvViewChanged(view)); }
  static void SendSetting(SettingType type) { EventBus::EventManager::SendEvent(EvSettingsUpdated(type)); }

  // Frames of 1/60 s until the seconds have passed (slides take 0.4 s).
  void Run(double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) Frame();
  }

  // The buttons marked shown, in slot order.
  std::string Shown() const {
    std::string out;
    const std::pair<const char*, engine::Ref<engine::RectTransform>> buttons[] = {
        {"Menu", strip->menuButton}, {"Play", strip->playButton},   {"Stop", strip->stopButton},
        {"Fast", strip->fastButton}, {"Reset", strip->resetButton}, {"Undo", strip->undoButton},
        {"Redo", strip->redoButton}};
    for (const auto& [name, button] : buttons) {
      if (!strip->IsShown(button)) continue;
      if (!out.empty()) out += ' ';
      out += name;
    }
    return out;
  }

  FakeStage& stage() { return *gameplay->stage; }

  // The button's centre as a window point (from the top left), where a finger
  // would touch it.
  glm::vec2 WindowPointOf(const engine::Ref<engine::RectTransform>& button) const {
    glm::vec3 corners[4];
    button->GetWorldCorners(corners);
    const glm::vec2 centre = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    return {centre.x, static_cast<float>(engine::Screen::height()) - centre.y};
  }
  void PressOn(const engine::Ref<engine::RectTransform>& button) {
    const glm::vec2 at = WindowPointOf(button);
    devices->Touch(at.x, at.y);
    Frame();
  }
  void Lift() {
    devices->Lift();
    Frame();
  }
  void Click(const engine::Ref<engine::RectTransform>& button) {
    PressOn(button);
    Lift();
  }

  std::shared_ptr<FakeGameplay> gameplay = std::make_shared<FakeGameplay>(log);
  std::shared_ptr<FakeCinematics> cinematics = std::make_shared<FakeCinematics>();
  std::shared_ptr<FakeWorldSelection> selection = std::make_shared<FakeWorldSelection>(log);
  std::shared_ptr<FakeNarrative> narrative = std::make_shared<FakeNarrative>();
  MouseControlsController* strip = nullptr;
};

}  // namespace GameInput::input_test
