#pragma once
// GameInput::InputManager, the one dispatcher every button press and release
// of the game passes through. It keeps the stack of input owners, of which
// only the top receives buttons, the listeners that see every delivered
// button, the control locks, the input cooldown, the kind of controller the
// player used last and the controller family derived from it, and rumbles the
// pads.
//
// Clock and thread: everything runs on the main thread. Presses and releases
// arrive from the engine's input step (the Input phase, before the fixed steps
// and every Update); the frame rule compares engine frame numbers, the
// cooldown and the keyboard inactivity run on scaled game time.
//
// Owners and listeners are scene objects reached through their liveness
// token: one destroyed without unregistering is dropped with a warning, never
// called.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/input_system.h"
#include "gameplay/view.h"
#include "input/input_types.h"

namespace GameInput {

class InputManager {
 public:
  // Seconds of game time without a switch to or from the keyboard after which
  // a mouse player counts as mouse-only.
  static constexpr float MOUSE_ONLY_KEYBOARD_INACTIVITY = 20.0f;

  // The dispatcher, created on first use from the live engine::InputSystem.
  // Creation restores the player's remapped controls from the preference
  // store, so it must come after the save data has been read. Throws when no
  // input system is alive.
  static InputManager& instance();
  // The game scene's start-up calls this once the save data is read.
  static InputManager& CreateAtGameStart() { return instance(); }
  static bool exists();
  // Removes the dispatcher's engine callbacks and drops it, with the queries
  // below and the controller kind (tests).
  static void ResetForTests();

  // ---- Owners -----------------------------------------------------------
  template <typename T>
    requires std::derived_from<T, engine::Object> && std::derived_from<T, IInputHandler>
  void TakeControl(T& owner) {
    TakeControl(static_cast<IInputHandler&>(owner), owner.liveness());
  }
  // For owners that are not scene objects: liveness turns false when it dies.
  void TakeControl(IInputHandler& handler, std::shared_ptr<const bool> liveness);
  // Removes every entry of the handler; one below the top is removed with a
  // warning and no lost or gained calls.
  void ReleaseControl(const IInputHandler& handler);
  bool HasControl(const IInputHandler& handler);
  // The owner on top, or null.
  IInputHandler* GetCurrentController();

  // ---- Locks: while held, every press and release is dropped, listeners' too.
  void AddControlLock();
  void RemoveControlLock();
  bool ControlLocked() const;

  // ---- Listeners (no duplicate check; removal takes the first occurrence).
  template <typename T>
    requires std::derived_from<T, engine::Object> && std::derived_from<T, IInputListener>
  void AddListener(T& listener) {
    AddListener(static_cast<IInputListener&>(listener), listener.liveness());
  }
  void AddListener(IInputListener& listener, std::shared_ptr<const bool> liveness);
  void RemoveListener(const IInputListener& listener);
  // A press made on screen in place of an action (the pointer strip's play,
  // stop and fast-forward): the listeners hear its press and release as they
  // hear a button's; no owner gets it, since the on-screen button did the work.
  void AnnounceToListeners(int actionId);

  // ---- Queries ----------------------------------------------------------
  // Held right now, asked of the engine directly: owners, locks and cooldown play no part.
  bool ButtonDown(int actionId) const { return player_.GetButton(actionId); }
  PlatformControllerType GetCurrentPlatformControllerType();
  void TryVibrateCurrentController(VibrationLevel level);
  // The kind of the last active controller (Joystick on platforms without a mouse).
  static ControllerKind currentControllerType();
  engine::InputSystem& player() { return player_; }
  const engine::InputSystem& player() const { return player_; }

  // ---- Queries of higher subsystems, registered by them ------------------
  // A camera transition that blocks input (default: none).
  static void SetCameraBlocksInputQuery(std::function<bool()> query);
  // The view on screen (default: StartScreen).
  static void SetCurrentViewQuery(std::function<View()> query);
  // The title screen's credits roll (default: not rolling).
  static void SetCreditsPlayingQuery(std::function<bool()> query);

  ~InputManager();
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

 private:
  template <typename I>
  struct Entry {
    I* target = nullptr;
    std::shared_ptr<const bool> liveness;
    std::string typeName;
    bool alive() const { return liveness && *liveness; }
  };

  explicit InputManager(engine::InputSystem& system);
  void OnInputButtonDown(const engine::InputActionEvent& event);
  void OnInputButtonUp(const engine::InputActionEvent& event);
  void OnLastControllerChanged(const engine::Controller* controller);
  bool InCooldown();
  // Drops owners destroyed without releasing control; a new top gains control.
  void DropDestroyedOwners();
  void DropDestroyedListeners();
  void DeliverToListeners(bool down, int actionId);
  void RestoreDefaultsOnVersionChange();

  engine::InputSystem& player_;
  std::vector<Entry<IInputHandler>> _controlStack;
  std::vector<Entry<IInputListener>> _listeners;
  std::int32_t _controlLocks = 0;
  std::int32_t _controlChangedFrame = 0;
  double _lastInput = 0.0;
  double _lastKeyboardActivity = 0.0;
  std::vector<engine::CallbackId> callbacks_;
};

}  // namespace GameInput
