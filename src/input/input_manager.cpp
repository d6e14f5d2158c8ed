/*
 * Receives the engine's button callbacks, filters them and passes them to the top input owner and
 * then to the listeners. Each event first clears away destroyed owners, then tests the locks, and
 * a press must also pass the cooldown. Changes of ownership record the frame number, which the
 * press path compares with the current one. The last controller kind and the queries of other
 * subsystems live outside the dispatcher, so they can be set and read before it exists.
 */
#include "input/input_manager.h"

#include <cxxabi.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "input/input_action_id.h"
#include "input/mapping_data_store.h"
#include "platform/console_helper.h"
#include "platform/phone_build.h"
#include "save/player_prefs_wrapper.h"
#include "settings/setting_display_hooks.h"
#include "settings/settings_manager.h"

namespace GameInput {
namespace {

constexpr std::string_view kTag = "Input";

// Kept apart from the dispatcher so that registering a query or asking for the controller kind
// does not create it, which would load the player's controls too early.
struct Statics {
  std::unique_ptr<InputManager> instance;
  ControllerKind currentControllerType = ControllerKind::Mouse;
  std::function<bool()> cameraBlocksInput;
  std::function<View()> currentView;
  std::function<bool()> creditsPlaying;
};

// A function-local static, built on first use, so it does not depend on the initialization order
// between source files.
Statics& S() {
  static Statics statics;
  return statics;
}

// The class name without its namespace or template arguments ("WorldSelectInputManager").
std::string TypeNameOf(const std::type_info& type) {
  int status = 0;
  // The demangled name is a malloc buffer owned by the caller, hence the free below, which accepts
  // null. If demangling fails, the raw type name is used.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Template arguments are cut first because they may contain "::" themselves: "a::Popup<b::Page>"
  // becomes "a::Popup" and then "Popup". The other order would leave "Page>".
  if (std::size_t bracket = name.find('<'); bracket != std::string::npos) name.erase(bracket);
  if (std::size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}

struct Rumble {
  float strength;
  float seconds;
};

// A value outside the enumeration gives zero strength for zero seconds.
Rumble RumbleOf(VibrationLevel level) {
  switch (level) {
    case VibrationLevel::Small: return {0.4f, 0.2f};
    case VibrationLevel::Medium: return {0.6f, 0.4f};
    case VibrationLevel::Large: return {0.8f, 0.6f};
  }
  return {0.0f, 0.0f};
}

// Names the hardware types one by one without a default, so compilers that check enumeration
// switches can point out a newly added type.
PlatformControllerType FamilyOf(engine::ControllerHardwareType type) {
  using engine::ControllerHardwareType;
  switch (type) {
    case ControllerHardwareType::Xbox360:
    case ControllerHardwareType::XboxOne:
      return PlatformControllerType::XBox;
    case ControllerHardwareType::PS3:
    case ControllerHardwareType::PS4:
    case ControllerHardwareType::PS5:
      return PlatformControllerType::Playstation;
    case ControllerHardwareType::SwitchPro:
    case ControllerHardwareType::SwitchLeft:
    case ControllerHardwareType::SwitchRight:
    case ControllerHardwareType::SwitchPair:
      return PlatformControllerType::Switch;
    case ControllerHardwareType::Unknown:
    case ControllerHardwareType::Virtual:
    case ControllerHardwareType::Other:
      return PlatformControllerType::Unknown;
  }
  return PlatformControllerType::Unknown;
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------

InputManager& InputManager::instance() {
  Statics& s = S();
  if (!s.instance) {
    engine::InputSystem* system = engine::InputSystem::Current();
    if (!system) throw std::logic_error("InputManager needs a live engine::InputSystem");
    // The pointer is set only once the constructor has returned, so nothing the constructor runs
    // may call instance(): it would start building a second dispatcher. If the constructor throws,
    // the pointer stays empty and the next call tries again.
    s.instance.reset(new InputManager(*system));
  }
  return *s.instance;
}

bool InputManager::exists() { return S().instance != nullptr; }

void InputManager::ResetForTests() {
  Statics& s = S();
  // Owners, listeners and locks are members and go with the instance; the controller kind and the
  // three queries have to be cleared one by one.
  s.instance.reset();
  s.currentControllerType = ControllerKind::Mouse;
  s.cameraBlocksInput = nullptr;
  s.currentView = nullptr;
  s.creditsPlaying = nullptr;
}

InputManager::InputManager(engine::InputSystem& system) : player_(system) {
  // The player's remapped controls first, so a version change below resets them.
  player_.SetMappingDataStore(PreferenceMappingDataStore());
  player_.LoadUserMappingData();

  // The callbacks capture `this`, so their ids are kept for the destructor to remove them.
  callbacks_.push_back(player_.AddButtonPressedCallback([this](const engine::InputActionEvent& e) { OnInputButtonDown(e); }));
  callbacks_.push_back(player_.AddButtonReleasedCallback([this](const engine::InputActionEvent& e) { OnInputButtonUp(e); }));
  callbacks_.push_back(
      player_.AddLastActiveControllerChangedCallback([this](const engine::Controller* c) { OnLastControllerChanged(c); }));

  // Without a mouse the kind is fixed here, since the controller callback then changes nothing.
  if (!KWB::ConsoleHelper::PlatformSpecificProperties().SupportsMouse) {
    S().currentControllerType = ControllerKind::Joystick;
  } else {
    const engine::Controller* last = player_.GetLastActiveController();
    S().currentControllerType = last ? last->kind : ControllerKind::Mouse;
  }

  RestoreDefaultsOnVersionChange();
  // The vibration setting's row shows what a rumble feels like.
  SettingDisplayHooks::SetRumbleHook([] { InputManager::instance().TryVibrateCurrentController(VibrationLevel::Small); });
}

InputManager::~InputManager() {
  // Cleared because the hook calls instance(), which would create a new dispatcher if the settings
  // row used it after this one is gone.
  SettingDisplayHooks::SetRumbleHook(nullptr);
  // The input system may already be gone at process exit.
  if (engine::InputSystem::Current() == &player_)
    for (engine::CallbackId id : callbacks_) player_.RemoveCallback(id);
}

void InputManager::RestoreDefaultsOnVersionChange() {
  if (!SettingsManager::ShouldClearRemapping()) return;
  engine::Log::Info(kTag, "Controls version mismatch! Restoring Default!");
  // Defaults replace the loaded maps before the save; saving first would write the old controls
  // back. The load is by kind, so two pads load the joystick defaults twice.
  for (const engine::Controller& controller : player_.controllers()) player_.LoadDefaultMaps(controller.kind);
  player_.SaveUserMappingData();
  SettingsManager::SetRemapVersionToCurrent();
  // The version mark sends no settings event; saved now, so a run that ends
  // before the next save does not reset the controls again at the next start.
  KWB::PlayerPrefsWrapper::Save();
}

// ---- Owners -----------------------------------------------------------------------

void InputManager::DropDestroyedOwners() {
  // Read before the erase, which removes the evidence. With A alive and B and C above it
  // destroyed, both go and A gains control once. If only B in the middle died, C is still on top
  // and no one is notified.
  bool topWasDestroyed = !_controlStack.empty() && !_controlStack.back().alive();
  std::erase_if(_controlStack, [](const Entry<IInputHandler>& e) {
    if (e.alive()) return false;
    engine::Log::Warning(kTag, e.typeName + " was destroyed while on the input stack; dropped it");
    return true;
  });
  if (!topWasDestroyed) return;
  // Counts as a change of owner, so the new top gets no presses in this frame. The stack is
  // already settled when the gained call runs, which lets that owner take or release control from
  // inside it.
  _controlChangedFrame = engine::Time::frameCount();
  if (!_controlStack.empty()) _controlStack.back().target->OnControlGained();
}

// There is no duplicate check: a handler already on the stack gets a second entry, and one already
// on top is told that it lost and then gained control.
void InputManager::TakeControl(IInputHandler& handler, std::shared_ptr<const bool> liveness) {
  DropDestroyedOwners();
  if (!_controlStack.empty()) _controlStack.back().target->OnControlLost();
  _controlChangedFrame = engine::Time::frameCount();
  // The name is stored now because a warning about a destroyed owner can no longer ask the object
  // for its type.
  _controlStack.push_back({&handler, std::move(liveness), TypeNameOf(typeid(handler))});
  handler.OnControlGained();
}

void InputManager::ReleaseControl(const IInputHandler& handler) {
  DropDestroyedOwners();
  if (_controlStack.empty()) return;
  // A copy, since the erase below removes or moves the entry and its target is still needed
  // afterwards.
  Entry<IInputHandler> top = _controlStack.back();
  auto isHandler = [&](const Entry<IInputHandler>& e) { return e.target == &handler; };
  if (top.target != &handler) {
    auto it = std::find_if(_controlStack.begin(), _controlStack.end(), isHandler);
    // A handler that is not on the stack at all also ends up here; the erase then finds nothing
    // and only the warning remains.
    std::string name = it != _controlStack.end() ? it->typeName : TypeNameOf(typeid(handler));
    engine::Log::Warning(kTag, "Cannot release control from " + name + ", it does not have control. " +
                                   top.typeName + " currently has control.");
    // A closed popup must never receive buttons again, wherever it stood.
    std::erase_if(_controlStack, isHandler);
    return;
  }
  // All entries go before the lost call, so the handler no longer has control while it runs. With
  // the stack A, B, A, releasing A leaves B to gain control; with A, A nothing is left to notify.
  std::erase_if(_controlStack, isHandler);
  top.target->OnControlLost();
  if (!_controlStack.empty()) _controlStack.back().target->OnControlGained();
  // Keeps another press of this same frame from reaching the owner that was uncovered.
  _controlChangedFrame = engine::Time::frameCount();
}

// Not const, because the cleanup can hand control to the next owner and call its OnControlGained.
// The same holds for GetCurrentController.
bool InputManager::HasControl(const IInputHandler& handler) {
  DropDestroyedOwners();
  return !_controlStack.empty() && _controlStack.back().target == &handler;
}

IInputHandler* InputManager::GetCurrentController() {
  DropDestroyedOwners();
  return _controlStack.empty() ? nullptr : _controlStack.back().target;
}

// ---- Locks ------------------------------------------------------------------------

void InputManager::AddControlLock() { ++_controlLocks; }

void InputManager::RemoveControlLock() {
  // Locks are a plain count without holders. With two held, one removal still leaves input locked;
  // a surplus removal is ignored so that the count cannot go negative and swallow a later lock.
  if (_controlLocks <= 0) {
    engine::Log::Warning(kTag, "RemoveControlLock without a held lock; ignored");
    return;
  }
  --_controlLocks;
}

bool InputManager::ControlLocked() const {
  const Statics& s = S();
  bool cameraBlocks = s.cameraBlocksInput && s.cameraBlocksInput();
  // Unset queries fall back to values that block nothing by themselves.
  View view = s.currentView ? s.currentView() : View::StartScreen;
  bool credits = s.creditsPlaying && s.creditsPlaying();
  // The credits roll over a camera move on the title screen and must stay skippable.
  if (cameraBlocks && !(view == View::StartScreen && credits)) return true;
  // The credits exception lifts only the camera block; a lock held at that time still stops input.
  return _controlLocks > 0;
}

// The queries are asked again at each lock test, so they should be cheap. Passing an empty
// function restores the default.
void InputManager::SetCameraBlocksInputQuery(std::function<bool()> query) { S().cameraBlocksInput = std::move(query); }
void InputManager::SetCurrentViewQuery(std::function<View()> query) { S().currentView = std::move(query); }
void InputManager::SetCreditsPlayingQuery(std::function<bool()> query) { S().creditsPlaying = std::move(query); }

// ---- Listeners --------------------------------------------------------------------

void InputManager::AddListener(IInputListener& listener, std::shared_ptr<const bool> liveness) {
  // A listener added twice hears each button twice and has to be removed twice.
  _listeners.push_back({&listener, std::move(liveness), TypeNameOf(typeid(listener))});
}

void InputManager::RemoveListener(const IInputListener& listener) {
  // Compares addresses only and calls nothing on the listener.
  auto it = std::find_if(_listeners.begin(), _listeners.end(),
                         [&](const Entry<IInputListener>& e) { return e.target == &listener; });
  if (it != _listeners.end()) _listeners.erase(it);
}

// Listeners have no top and no gained call, so removal is all that is needed here.
void InputManager::DropDestroyedListeners() {
  std::erase_if(_listeners, [](const Entry<IInputListener>& e) {
    if (e.alive()) return false;
    engine::Log::Warning(kTag, e.typeName + " was destroyed while listening for input; dropped it");
    return true;
  });
}

void InputManager::DeliverToListeners(bool down, int actionId) {
  DropDestroyedListeners();
  // A copy: listeners added or removed now take effect from the next button.
  std::vector<Entry<IInputListener>> listeners = _listeners;
  bool skipped = false;
  for (const Entry<IInputListener>& e : listeners) {
    // A listener called earlier in this loop may have destroyed this one. The copied entry shares
    // the liveness token, so it shows that even after the original entry is gone.
    if (!e.alive()) {
      skipped = true;
      continue;
    }
    if (down) e.target->OnInputButtonDown(actionId);
    else e.target->OnInputButtonUp(actionId);
  }
  // Works on the real list, which the loop above left alone; a listener that unregistered before
  // it died is no longer there and causes no warning.
  if (skipped) DropDestroyedListeners();
}

void InputManager::AnnounceToListeners(int actionId) {
  // Tested once for the pair, so a listener that adds a lock on the press still hears the release.
  // The cooldown is neither checked nor restarted.
  if (ControlLocked()) return;
  DeliverToListeners(true, actionId);
  DeliverToListeners(false, actionId);
}

// ---- Delivery ---------------------------------------------------------------------

bool InputManager::InCooldown() {
  float cooldown = SettingsManager::inputCooldown();
  // A cooldown of zero or less turns the limit off.
  if (cooldown <= 0.0f) return false;
  double now = engine::Time::time();
  double since = now - _lastInput;
  // Presses of one frame (since 0) all pass; so does a clock that went back.
  if (since < std::numeric_limits<float>::denorm_min() || since > cooldown) {
    _lastInput = now;
    return false;
  }
  return true;
}

void InputManager::OnInputButtonDown(const engine::InputActionEvent& event) {
  DropDestroyedOwners();
  if (ControlLocked()) return;
  // The id is compared first so that mouse movement skips the cooldown entirely; calling
  // InCooldown for it would record a time and block the next real press.
  if (event.actionId != InputActionId::DUMMYMOUSEMOVE && InCooldown()) return;
  // No owner receives presses in the frame its owner changed: the press that
  // opened a popup must not also act inside it.
  if (engine::Time::frameCount() > _controlChangedFrame && !_controlStack.empty())
    _controlStack.back().target->OnInputButtonDown(InputButtonEvent(event));
  // The locks were tested before the owner ran, so listeners still hear this press if the owner
  // has just added one. They also hear presses that the frame rule kept from the owner.
  DeliverToListeners(true, event.actionId);
}

// Releases have neither cooldown nor frame rule, so they can arrive without their press: a popup
// opened by a press gets that button's release. Owners and listeners must cope with an unmatched
// release.
void InputManager::OnInputButtonUp(const engine::InputActionEvent& event) {
  DropDestroyedOwners();
  if (ControlLocked()) return;
  if (!_controlStack.empty()) _controlStack.back().target->OnInputButtonUp(InputButtonEvent(event));
  DeliverToListeners(false, event.actionId);
}

// ---- Controllers ------------------------------------------------------------------

ControllerKind InputManager::currentControllerType() { return S().currentControllerType; }

void InputManager::OnLastControllerChanged(const engine::Controller* controller) {
  // A null controller leaves the last known kind in place.
  if (!controller) return;
  // Without a mouse the game stays in its controller paths.
  if (!KWB::ConsoleHelper::PlatformSpecificProperties().SupportsMouse) return;
  ControllerKind& current = S().currentControllerType;
  // Tests the old and the new kind, so switching to the keyboard and away from it both restart the
  // inactivity time, while mouse to joystick does not.
  if (current == ControllerKind::Keyboard || controller->kind == ControllerKind::Keyboard)
    _lastKeyboardActivity = engine::Time::time();
  current = controller->kind;
}

PlatformControllerType InputManager::GetCurrentPlatformControllerType() {
  // The sources are asked from fixed to changeable: phone build, then console platform, then the
  // controller in use. On a phone or a listed console the connected controller has no influence.
  if (KWB::IsPhoneBuild()) return PlatformControllerType::Mobile;
  KWB::PlatformSpecificProperties record = KWB::ConsoleHelper::PlatformSpecificProperties();
  switch (record.Platform) {
    case KWB::Platform::XboxOne:
    case KWB::Platform::SeriesX:
      return PlatformControllerType::XBox;
    case KWB::Platform::PS4:
    case KWB::Platform::PS5:
      return PlatformControllerType::Playstation;
    case KWB::Platform::Switch:
      return PlatformControllerType::Switch;
    default:
      break;
  }
  const engine::Controller* controller = player_.GetLastActiveController();
  // Before any controller has been active, the first joystick is assumed, or the keyboard when
  // there is none.
  if (!controller) controller = player_.joysticks().empty() ? &player_.keyboard() : &player_.joysticks().front();
  switch (controller->kind) {
    case ControllerKind::Mouse:
      // After a switch from keyboard to mouse at 100 seconds, the answer is KBM up to and
      // including 120 and MouseOnly after that.
      return engine::Time::time() - _lastKeyboardActivity > MOUSE_ONLY_KEYBOARD_INACTIVITY
                 ? PlatformControllerType::MouseOnly
                 : PlatformControllerType::KBM;
    case ControllerKind::Keyboard:
      return record.IgnoreKeyboardInput ? PlatformControllerType::Unknown : PlatformControllerType::KBM;
    case ControllerKind::Joystick:
      return FamilyOf(controller->hardwareType);
    case ControllerKind::Custom:
      return PlatformControllerType::Unknown;
  }
  return PlatformControllerType::Unknown;
}

// Reaches all connected joysticks that can vibrate, not just the one used last.
void InputManager::TryVibrateCurrentController(VibrationLevel level) {
  if (!SettingsManager::vibrationEnabled()) return;
  Rumble rumble = RumbleOf(level);
  // A copy: the list is the engine's and a rumble must not depend on it staying put.
  std::vector<engine::Controller> joysticks = player_.joysticks();
  for (const engine::Controller& pad : joysticks) {
    if (!pad.supportsVibration || pad.vibrationMotorCount < 1) continue;
    // At most motors 0 and 1 run, with the same strength and duration; a pad reporting four motors
    // leaves the other two alone.
    int motors = std::min(pad.vibrationMotorCount, 2);
    for (int motor = 0; motor < motors; ++motor) player_.SetVibration(pad, motor, rumble.strength, rumble.seconds);
  }
}

}  // namespace GameInput
