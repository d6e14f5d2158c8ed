/*
 * Decides which of seven on-screen buttons are out and carries out their presses. Controller and
 * view changes go through CheckShowUI, and Update asks again each frame, since the mouse timeout
 * and the simulation state change without an event here. Both lead to UpdateButtonStates or
 * HideAll, which slide buttons through ShowButton and HideButton; _shownStatus turns a repeated
 * request into nothing, so asking every frame is cheap. The presses act on gameplay and leave
 * visibility alone: the next Update reads the new state from the stage. Pulses and punches both
 * write a button's scale, with BaseScale as the value they return to.
 */
#include "input/mouse_controls_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/cursor.h"
#include "engine/ui/ui_tweens.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/board_input_seams.h"
#include "input/developer_solution.h"
#include "input/developer_unlock.h"
#include "input/game_input_manager.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "input/pointer_strip_seams.h"
#include "platform/console_helper.h"
#include "platform/phone_build.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;
using GameInput::ControllerKind;
using GameInput::InputActionId;
using GameInput::InputSeams;

namespace {

constexpr float kLargeUiMultiplier = SettingsManager::LARGE_UI_MULTIPLIER;

GameInput::IBoardStage* CurrentStage() { return InputSeams::gameplay().currentStage(); }

}  // namespace

// A button's position in this array is its index into _shownStatus and _punches; the number beside
// it is its place along the strip. Two places are shared, by play and stop and by fast-forward and
// reset. At standard size with scaleModifier 1, redo at place 5 of a vertical strip sits at y =
// -600.
const std::array<MouseControlsController::Slot, MouseControlsController::kButtonCount>
    MouseControlsController::kSlots = {{
        {&MouseControlsController::menuButton, 1},
        {&MouseControlsController::playButton, 2},
        {&MouseControlsController::stopButton, 2},
        {&MouseControlsController::fastButton, 3},
        {&MouseControlsController::resetButton, 3},
        {&MouseControlsController::undoButton, 4},
        {&MouseControlsController::redoButton, 5},
    }};

// ---- Enabling -------------------------------------------------------------

void MouseControlsController::OnEnable() {
  _mouseSupported = KWB::ConsoleHelper::PlatformSpecificProperties().SupportsMouse;
  if (!_mouseSupported) {
    for (const Slot& slot : kSlots) HideButton(this->*slot.button);
    engine::Cursor::SetVisible(false);
    // No callback and no subscription has been taken at this point, so OnDisable finds nothing to
    // undo, and Update returns early on the same flag.
    return;
  }
  // The phone build registers no controller callback, so the kind stays Mouse and mouseTimeout
  // never comes into play.
  if (KWB::IsPhoneBuild()) {
    _currentController = ControllerKind::Mouse;
    _validController = true;
  } else if (engine::InputSystem* input = engine::InputSystem::Current()) {
    // The callback holds a Ref and tests it on each call, so a change reported after this
    // component is destroyed does nothing.
    _controllerCallback = input->AddLastActiveControllerChangedCallback(
        [self = engine::Ref<MouseControlsController>(this)](const engine::Controller* controller) {
          if (self) self->OnLastControllerChanged(controller);
        });
    if (const engine::Controller* last = input->GetLastActiveController()) {
      // The kind too: left at its default, a mouse player would count as having
      // left the mouse at time 0 and lose the strip after mouseTimeout.
      _currentController = last->kind;
      // A player who starts on the keyboard gets neither strip nor cursor until the mouse is used.
      // That differs from switching to the keyboard later, which leaves this flag as it was.
      _validController = last->kind == ControllerKind::Mouse;
    }
  } else {
    engine::Log::Warning("Input", "MouseControlsController: no input system, the strip ignores controller changes");
  }
  // A size change made while the component was disabled reached no handler, so the layout is
  // redone at each enabling.
  SetUIScale();
  EventManager::Subscribe<&MouseControlsController::OnViewChanged>(this);
  EventManager::Subscribe<&MouseControlsController::OnSettingsUpdated>(this);
  _subscribed = true;
}

void MouseControlsController::OnDisable() {
  // The id is dropped even if the input system is already gone, so a second disabling does not try
  // to remove it again.
  if (_controllerCallback) {
    if (engine::InputSystem* input = engine::InputSystem::Current()) input->RemoveCallback(*_controllerCallback);
    _controllerCallback.reset();
  }
  if (_subscribed) {
    EventManager::Unsubscribe<&MouseControlsController::OnViewChanged>(this);
    EventManager::Unsubscribe<&MouseControlsController::OnSettingsUpdated>(this);
    _subscribed = false;
  }
}

// The pulses loop without end, so they are killed here rather than left to finish.
void MouseControlsController::OnDestroy() { StopPulses(); }

// ---- Showing and hiding ---------------------------------------------------

bool MouseControlsController::ShouldShowMouseUI() const {
  if (!_validController || SettingsManager::hideUI()) return false;
  const GameInput::ICinematics& cinematics = InputSeams::cinematics();
  if (cinematics.introCinematicIsPlaying() || cinematics.outroCinematicIsPlaying()) return false;
  if (_curentView != View::WorldSelect && _curentView != View::Game) return false;
  if (_currentController == ControllerKind::Mouse) return true;
  // Leaving the mouse at time 100 with a timeout of 20 keeps the strip up to, but not including,
  // time 120.
  return engine::Time::time() - _offMouseTime < mouseTimeout;
}

void MouseControlsController::CheckShowUI() {
  if (ShouldShowMouseUI() && _enabled && !SettingsManager::hideUI()) {
    UpdateButtonStates();
  } else {
    HideAll();
  }
}

void MouseControlsController::HideAll() {
  // Update may call this every frame, and the flag makes the repeats free. ShowButton is the place
  // that clears it, so code that brings a button out must go through there or the button will not
  // be hidden again.
  if (_allHidden) return;
  _allHidden = true;
  for (const Slot& slot : kSlots) HideButton(this->*slot.button);
}

void MouseControlsController::UpdateButtonStates() {
  ShowButton(menuButton);
  // Outside the Game view, or in it while there is no stage, only the menu button stays out.
  GameInput::IBoardStage* stage = _curentView == View::Game ? CurrentStage() : nullptr;
  if (!stage) {
    for (const Slot& slot : kSlots)
      if (slot.button != &MouseControlsController::menuButton) HideButton(this->*slot.button);
    return;
  }
  const bool simulating = stage->isSimulating();
  const auto offer = [this](const engine::Ref<engine::RectTransform>& button, bool show) {
    if (show) {
      ShowButton(button);
    } else {
      HideButton(button);
    }
  };
  // Opposite conditions keep the two buttons of a shared place from being out together. During a
  // run the strip is menu, stop and fast-forward; otherwise it is menu, play and reset, plus undo
  // and redo when the stage has something for them.
  offer(playButton, !simulating);
  offer(stopButton, simulating);
  offer(fastButton, simulating);
  offer(undoButton, !simulating && stage->CanUndo());
  offer(redoButton, !simulating && stage->CanRedo());
  offer(resetButton, !simulating);
}

void MouseControlsController::ShowButton(const engine::Ref<engine::RectTransform>& button) {
  // Update does not look at _enabled before UpdateButtonStates, so this test is what keeps a
  // disabled strip away: each request to show becomes a request to hide, and _allHidden stays set.
  if (!_enabled || SettingsManager::hideUI()) {
    HideButton(button);
    return;
  }
  _allHidden = false;
  if (!button) return;
  const int index = IndexOf(button.get());
  // The status is an optional: an unset one compares unequal to true, so a button never marked
  // still slides in the first time.
  if (index < 0 || _shownStatus[index] == true) return;
  // A slide out still under way jumps to its end, so the new slide starts from the hide position.
  // The punch runs on the transform under its own handle and must end before the scale is written,
  // or it would overwrite the rest scale.
  engine::Tweens::Complete(*button);
  _punches[index].Complete();
  button->transform().localScale = glm::vec3(BaseScale());
  SlideTo(*button, ShowPosition());
  _shownStatus[index] = true;
}

void MouseControlsController::HideButton(const engine::Ref<engine::RectTransform>& button) {
  if (!button) return;
  const int index = IndexOf(button.get());
  // Only a button marked shown slides out; one never shown stays where the scene put it.
  if (index < 0 || _shownStatus[index] != true) return;
  // A slide in still running turns back from where it stands.
  engine::Tweens::Kill(*button);
  SlideTo(*button, HidePosition());
  _shownStatus[index] = false;
}

void MouseControlsController::SlideTo(engine::RectTransform& rect, float position) {
  // The current position supplies the coordinate along the strip, which SetUIScale laid out; only
  // the coordinate across it is replaced.
  glm::vec2 target = rect.anchoredPosition();
  if (displayMode == DisplayMode::Vertical) {
    target.x = position;
  } else {
    target.y = position;
  }
  engine::AnchorPosTo(rect, target, lerpTime).SetEase(engine::Ease::InOutQuad);
}

// ---- Per frame --------------------------------------------------------------

void MouseControlsController::Update() {
  if (!_mouseSupported) return;
  // The cursor follows _validController alone, so it stays visible for a keyboard player even
  // after the strip has timed out.
  if (engine::Cursor::visible() != _validController) engine::Cursor::SetVisible(_validController);
  if (!ShouldShowMouseUI()) {
    HideAll();
    return;
  }
  if (_curentView != View::Game) return;
  GameInput::IBoardStage* stage = CurrentStage();
  if (!stage) return;
  const SimulationResult result = stage->activeSimulationResult();
  if (result != SimulationResult::Won) {
    // Storing each result other than Won re-arms the hide for the next win. When a won stage is
    // reset and reports something else, this branch also brings the buttons back.
    _lastSimResult = result;
    UpdatePulsingButton();
    UpdateButtonStates();
  } else if (_lastSimResult != SimulationResult::Won) {
    // Once per win: the result popup takes over.
    _lastSimResult = result;
    HideAll();
  }
}

// ---- Changes ------------------------------------------------------------------

void MouseControlsController::OnLastControllerChanged(const engine::Controller* controller) {
  if (!controller) return;
  _currentController = controller->kind;
  if (controller->kind == ControllerKind::Mouse) {
    _validController = true;
  } else {
    // Moving from mouse to keyboard starts the timeout and leaves _validController true, so the
    // strip lingers. A joystick clears the flag and the strip goes at once; going on from joystick
    // to keyboard does not bring it back, only the mouse does.
    _offMouseTime = engine::Time::time();
    if (controller->kind == ControllerKind::Joystick) _validController = false;
  }
  CheckShowUI();
}

void MouseControlsController::OnViewChanged(const EvViewChanged& ev) {
  _curentView = ev.view;
  CheckShowUI();
}

void MouseControlsController::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  if (ev.settingType == SettingType::UIScale) {
    SetUIScale();
  } else if (ev.settingType == SettingType::HideUI) {
    CheckShowUI();
  }
}

void MouseControlsController::DisableMouseControls() {
  _enabled = false;
  HideAll();
}

void MouseControlsController::EnableMouseControls() {
  _enabled = true;
  CheckShowUI();
}

// ---- Scale and layout -----------------------------------------------------------

float MouseControlsController::SizeMultiplier() const {
  return SettingsManager::uiStandardSize() ? 1.0f : kLargeUiMultiplier;
}

float MouseControlsController::BaseScale() const { return scaleModifier * SizeMultiplier(); }

// The large interface moves both ends outward: a vertical strip shows at -130 instead of -100 and
// hides at 780 instead of 600. scaleModifier has no part in this, though it does affect the
// spacing and the button scale.
float MouseControlsController::ShowPosition() const {
  return (displayMode == DisplayMode::Vertical ? SHOW_POSITION_VERTICAL : SHOW_POSITION_HORIZONTAL) *
         SizeMultiplier();
}

float MouseControlsController::HidePosition() const {
  return (displayMode == DisplayMode::Vertical ? HIDE_POSITION_VERTICAL : HIDE_POSITION_HORIZONTAL) *
         SizeMultiplier();
}

void MouseControlsController::SetUIScale() {
  // With scaleModifier 1 the large interface gives 120 × 1.3 = 156 units, which puts the play
  // button at place 2 of a vertical strip at y = -312.
  const float spacing = SPACING * scaleModifier * SizeMultiplier();
  const float show = ShowPosition();
  const float hide = HidePosition();
  for (const Slot& slot : kSlots) {
    const engine::Ref<engine::RectTransform>& button = this->*slot.button;
    if (!button) continue;
    // A slide still running would otherwise carry on from the old, unscaled place.
    engine::Tweens::Complete(*button);
    const glm::vec2 now = button->anchoredPosition();
    const float index = static_cast<float>(slot.index);
    if (displayMode == DisplayMode::Vertical) {
      // The sign of the present position tells a shown button from a hidden one, which also covers
      // buttons that were never marked. It relies on the show and hide constants lying on opposite
      // sides of zero, and on the slide having been completed: a button caught at 200 on its way
      // to -100 would be taken for hidden.
      button->SetAnchoredPosition({now.x < 0.0f ? show : hide, -spacing * index});
    } else {
      button->SetAnchoredPosition({spacing * index, now.y > 0.0f ? show : hide});
    }
    button->transform().localScale = glm::vec3(BaseScale());
  }
}

// ---- Pulses -----------------------------------------------------------------------

engine::Ref<engine::RectTransform> MouseControlsController::ButtonForAction(int actionId) const {
  // TOGGLEMODE covers both play and stop, but its pulse goes to the play button. An action without
  // a button gives null, which UpdatePulsingButton skips.
  switch (actionId) {
    case InputActionId::MENU: return menuButton;
    case InputActionId::TOGGLEMODE: return playButton;
    case InputActionId::SPEEDUP: return fastButton;
    case InputActionId::RESET: return resetButton;
    case InputActionId::UNDO: return undoButton;
    case InputActionId::REDO: return redoButton;
    default: return nullptr;
  }
}

void MouseControlsController::UpdatePulsingButton() {
  std::vector<int> actions = GameInput::PointerStripSeams::narrative().currentlyReferencedActionIds();
  // Pulses restart only when the list differs, order included; restarting them every frame would
  // hold each button at the start of its pulse.
  if (actions == _drawFocusActions) return;
  _drawFocusActions = std::move(actions);
  // The old pulses must go before new ones start, so that a button named in both lists begins from
  // its rest scale and not from wherever the last pulse had taken it.
  StopPulses();
  // A pulse swings between BaseScale and 1.5, or 1.95 in the large interface, taking
  // DRAW_FOCUS_DURATION each way.
  const glm::vec3 focusScale = DRAW_FOCUS_SCALE * SizeMultiplier();
  for (int actionId : _drawFocusActions) {
    engine::Ref<engine::RectTransform> button = ButtonForAction(actionId);
    if (!button) continue;
    engine::Tween pulse = engine::Tweens::Scale(button->transform(), focusScale, DRAW_FOCUS_DURATION)
                              .SetEase(engine::Ease::InOutSine)
                              .SetLoops(-1, engine::LoopType::Yoyo);
    // The two lists grow and are cleared together, because IsPulsing pairs them by index.
    _currentlyPulsingButtons.push_back(button);
    _drawFocusPulses.push_back(pulse);
  }
}

void MouseControlsController::StopPulses() {
  // Kill leaves a button at whatever scale the pulse had reached, so the rest scale is written
  // back afterwards.
  for (engine::Tween& pulse : _drawFocusPulses) pulse.Kill();
  for (const engine::Ref<engine::RectTransform>& button : _currentlyPulsingButtons)
    if (button) button->transform().localScale = glm::vec3(BaseScale());
  _drawFocusPulses.clear();
  _currentlyPulsingButtons.clear();
}

bool MouseControlsController::IsPulsing(const engine::Ref<engine::RectTransform>& button) const {
  for (std::size_t i = 0; i < _currentlyPulsingButtons.size(); ++i)
    if (button && _currentlyPulsingButtons[i] == button && _drawFocusPulses[i].IsActive()) return true;
  return false;
}

// ---- Button operations ----------------------------------------------------------------

int MouseControlsController::IndexOf(const engine::RectTransform* rect) const {
  // A null rect could match a slot that has no button set, so callers test the button before
  // asking for its index.
  for (int i = 0; i < kButtonCount; ++i)
    if ((this->*kSlots[i].button).get() == rect) return i;
  return -1;
}

bool MouseControlsController::IsShown(const engine::Ref<engine::RectTransform>& button) const {
  const int index = button ? IndexOf(button.get()) : -1;
  return index >= 0 && _shownStatus[index] == true;
}

void MouseControlsController::Punch(const engine::Ref<engine::RectTransform>& button) {
  if (!button) return;
  const int index = IndexOf(button.get());
  if (index < 0) return;
  // The slide and an earlier punch end first; an endless pulse keeps running.
  engine::Tweens::Complete(*button);
  _punches[index].Complete();
  engine::Transform& transform = button->transform();
  // Each punch starts from the rest scale, so quick presses in a row do not build on one another.
  transform.localScale = glm::vec3(BaseScale());
  _punches[index] = engine::Tweens::PunchScale(transform, {0.6f, 0.6f, 0.6f}, 0.3f, 2, 1.0f);
}

namespace {
// The strip's buttons stand for the play/stop and speed-up actions on phones,
// where they are the only way to press them: guidance that waits for those
// presses must hear the buttons too.
void Announce(int actionId) {
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().AnnounceToListeners(actionId);
}
}  // namespace

void MouseControlsController::OpenMenu() {
  Punch(menuButton);
  if (_curentView == View::WorldSelect) {
    InputSeams::worldSelection().ReturnToTitle();
  } else {
    EventManager::SendEvent(EvMainMenuRequest(false));
  }
}

void MouseControlsController::PlaySimulation() {
  GameInput::IGameplay& gameplay = InputSeams::gameplay();
  if (gameplay.isPaused()) return;
  Punch(playButton);
  debugClearAllCounter = 0;
  // A start that is refused stays silent but is still announced, since listeners wait for the
  // press and not for its outcome.
  if (gameplay.StartSimulation()) GameInput::PointerStripSeams::sounds().PlaySoundEffect(GameInput::StripSound::PowerUp);
  Announce(GameInput::InputActionId::TOGGLEMODE);
}

void MouseControlsController::StopSimulation() {
  GameInput::IGameplay& gameplay = InputSeams::gameplay();
  if (gameplay.isPaused()) return;
  Punch(stopButton);
  gameplay.StopSimulation(true);
  GameInput::PointerStripSeams::sounds().PlaySoundEffect(GameInput::StripSound::PowerDown);
  Announce(GameInput::InputActionId::TOGGLEMODE);
}

void MouseControlsController::Undo() {
  GameInput::IGameplay& gameplay = InputSeams::gameplay();
  if (gameplay.isPaused()) return;
  // The counter and the punch come before the isPlaying test: a press during a run, say while the
  // button is still sliding out, gives feedback and breaks a series of resets but leaves the board
  // alone. Redo keeps the same order.
  debugClearAllCounter = 0;
  Punch(undoButton);
  if (gameplay.isPlaying()) return;
  if (GameInput::IBoardStage* stage = gameplay.currentStage()) stage->Undo();
}

void MouseControlsController::Redo() {
  GameInput::IGameplay& gameplay = InputSeams::gameplay();
  if (gameplay.isPaused()) return;
  debugClearAllCounter = 0;
  Punch(redoButton);
  if (gameplay.isPlaying()) return;
  if (GameInput::IBoardStage* stage = gameplay.currentStage()) stage->Redo();
}

void MouseControlsController::Reset() {
  GameInput::IGameplay& gameplay = InputSeams::gameplay();
  // Unlike undo, a press during a run is dropped before the punch, so it does not count towards
  // the three resets either.
  if (gameplay.isPaused() || gameplay.isPlaying()) return;
  Punch(resetButton);
  // The reset runs before the count, so a solution laid by the third press is not cleared by that
  // same press.
  gameplay.Reset(true);
  LayDeveloperSolutionOnThirdReset();
}

void MouseControlsController::LayDeveloperSolutionOnThirdReset() {
  // The first and second resets stop here. The third clears the counter whether or not the audio
  // levels match, so another try takes three more. There is no time limit between presses.
  if (++debugClearAllCounter < 3) return;
  debugClearAllCounter = 0;
  const GameInput::AudioLevels levels{SettingsManager::GetMusicLevel(), SettingsManager::GetSFXLevel(),
                                      SettingsManager::GetNarrationLevel()};
  if (GameInput::DeveloperUnlock::Matches(levels)) GameInput::LayDeveloperSolution();
}

void MouseControlsController::FastForward() {
  GameInput::IGameplay& gameplay = InputSeams::gameplay();
  if (gameplay.isPaused()) return;
  Punch(fastButton);
  if (gameplay.isFastForwarding()) {
    gameplay.SlowDownSimulation();
  } else {
    // Only the press that starts the speed-up stamps the time; FastForwardUp measures the hold
    // from it.
    _speedUpTime = engine::Time::time();
    gameplay.SpeedUpSimulation();
  }
  Announce(GameInput::InputActionId::SPEEDUP);
}

void MouseControlsController::FastForwardUp() {
  GameInput::IGameplay& gameplay = InputSeams::gameplay();
  if (gameplay.isPaused()) return;
  // A press at time 10 released at 10.3 leaves fast-forward on, while a release at 11.5 ends it.
  // When a second press has already slowed the run, its release finds isFastForwarding false and
  // does nothing.
  if (gameplay.isFastForwarding() && engine::Time::time() - _speedUpTime > HOLD_FAST_FORWARD_THRESHOLD)
    gameplay.SlowDownSimulation();
}

void MouseControlsController::EnableCreateMode() {
  // Without a board input manager the press does nothing; EnableDeleteMode works the same way.
  if (GameInput::GameInputManager* board = GameInput::GameInputManager::instance()) board->EnableConveyorCreation();
}

void MouseControlsController::EnableDeleteMode() {
  if (GameInput::GameInputManager* board = GameInput::GameInputManager::instance()) board->EnableConveyorDeletion();
}

void MouseControlsController::PlayHoverSoundEffect() {
  // A touch has no hover stage before the press, so the phone build stays silent.
  if (KWB::IsPhoneBuild() || !KWB::ConsoleHelper::PlatformSpecificProperties().SupportsMouse) return;
  GameInput::PointerStripSeams::sounds().PlaySoundEffect(GameInput::StripSound::Hover);
}
