#pragma once
// MouseControlsController, the strip of on-screen buttons for play without a
// controller: menu, play, stop, fast-forward, reset, undo and redo. Each
// button slides in or out as the game state calls for it; the strip shows
// while a pointer is in use (for good in the phone build, where it is the
// only way to run, stop, undo and reset without a keyboard), follows the
// hide-UI and interface-size settings, and a button pulses while the
// narrative on screen names its action.
//
// Its operations are bound to the buttons' click, press, release and hover in
// the scene (input/pointer_strip_builder.h). The gameplay controller calls
// DisableMouseControls when the world-complete parade starts and
// EnableMouseControls when the Game view is hidden.
//
// A scene singleton; main thread. The per-frame step runs in Update on game
// time; the slides, punches and pulses are tweens on scaled time. Buttons are
// scene objects reached through Refs: a destroyed one is skipped.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/input/input_system.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "events/scene_singleton.h"
#include "gameplay/view.h"
#include "input/input_types.h"
#include "simulation/simulation_types.h"

struct EvSettingsUpdated;
struct EvViewChanged;

class MouseControlsController : public SceneSingleton<MouseControlsController> {
 public:
  // A vertical strip stacks the buttons downward and slides them along x; a
  // horizontal one lines them up along x and slides them along y.
  enum class DisplayMode : std::uint8_t { Vertical = 0, Horizontal = 1 };

  // Canvas units.
  static constexpr float SPACING = 120.0f;
  static constexpr float SHOW_POSITION_VERTICAL = -100.0f;
  static constexpr float HIDE_POSITION_VERTICAL = 600.0f;
  static constexpr float SHOW_POSITION_HORIZONTAL = 100.0f;
  static constexpr float HIDE_POSITION_HORIZONTAL = -400.0f;
  static constexpr glm::vec3 DRAW_FOCUS_SCALE{1.5f, 1.5f, 1.5f};
  static constexpr float DRAW_FOCUS_DURATION = 1.0f;
  static constexpr float HOLD_FAST_FORWARD_THRESHOLD = 1.0f;

  // Scene-set.
  DisplayMode displayMode = DisplayMode::Vertical;
  engine::Ref<engine::RectTransform> menuButton;
  engine::Ref<engine::RectTransform> playButton;
  engine::Ref<engine::RectTransform> stopButton;
  engine::Ref<engine::RectTransform> undoButton;
  engine::Ref<engine::RectTransform> redoButton;
  engine::Ref<engine::RectTransform> fastButton;
  engine::Ref<engine::RectTransform> resetButton;
  float scaleModifier = 1.0f;
  float lerpTime = 0.4f;     // seconds of one slide
  float mouseTimeout = 20.0f;  // seconds the strip stays after leaving the mouse for the keyboard

  // Resets counted towards the developer unlock; play, undo and redo clear it.
  int debugClearAllCounter = 0;

  // ---- Button operations --------------------------------------------------
  // Everything but OpenMenu does nothing while the run is paused (the pause
  // menu or a result popup is up): a play let through would set the play
  // flags on a stage that stays paused, an undo would change the board under it.
  void OpenMenu();
  void PlaySimulation();
  void StopSimulation();
  void Undo();
  void Redo();
  void Reset();
  // Press and release of the fast-forward button: a press toggles; releasing a
  // press held over HOLD_FAST_FORWARD_THRESHOLD ends it.
  void FastForward();
  void FastForwardUp();
  void EnableCreateMode();
  void EnableDeleteMode();
  void PlayHoverSoundEffect();

  // ---- Called by the gameplay controller ------------------------------------
  void DisableMouseControls();
  void EnableMouseControls();

  // ---- Steps ----------------------------------------------------------------
  bool ShouldShowMouseUI() const;
  void CheckShowUI();
  // Slides every shown button out; nothing while everything is hidden already.
  void HideAll();
  void UpdateButtonStates();
  // Places the buttons at their slots for the interface size; completes
  // running slides first, so a button caught mid-slide ends at its new place.
  void SetUIScale();

  // The scale a button rests at: scaleModifier, × 1.3 in the large interface.
  float BaseScale() const;
  // Whether the button is marked shown (false also for never marked).
  bool IsShown(const engine::Ref<engine::RectTransform>& button) const;
  bool IsPulsing(const engine::Ref<engine::RectTransform>& button) const;
  bool allHidden() const { return _allHidden; }
  bool enabledStrip() const { return _enabled; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  void OnViewChanged(const EvViewChanged& ev);
  void OnSettingsUpdated(const EvSettingsUpdated& ev);
  void OnLastControllerChanged(const engine::Controller* controller);

 private:
  struct Slot {
    engine::Ref<engine::RectTransform> MouseControlsController::*button;
    int index;
  };
  static constexpr int kButtonCount = 7;
  static const std::array<Slot, kButtonCount> kSlots;

  void ShowButton(const engine::Ref<engine::RectTransform>& button);
  void HideButton(const engine::Ref<engine::RectTransform>& button);
  void SlideTo(engine::RectTransform& rect, float position);
  void Punch(const engine::Ref<engine::RectTransform>& button);
  void UpdatePulsingButton();
  void StopPulses();
  engine::Ref<engine::RectTransform> ButtonForAction(int actionId) const;
  int IndexOf(const engine::RectTransform* rect) const;
  float ShowPosition() const;
  float HidePosition() const;
  float SizeMultiplier() const;
  void LayDeveloperSolutionOnThirdReset();

  bool _mouseSupported = false;
  bool _validController = false;
  GameInput::ControllerKind _currentController = GameInput::ControllerKind::Mouse;
  double _offMouseTime = 0.0;
  View _curentView = View::StartScreen;
  SimulationResult _lastSimResult = SimulationResult::None;
  bool _enabled = true;
  bool _allHidden = false;
  double _speedUpTime = 0.0;
  std::vector<int> _drawFocusActions;
  std::vector<engine::Ref<engine::RectTransform>> _currentlyPulsingButtons;
  std::vector<engine::Tween> _drawFocusPulses;
  // Per slot of kSlots: unset until first shown or hidden.
  std::array<std::optional<bool>, kButtonCount> _shownStatus{};
  std::array<engine::Tween, kButtonCount> _punches{};
  std::optional<engine::CallbackId> _controllerCallback;
  bool _subscribed = false;
};
