/*
 * Rebinds one action at a time to a newly pressed input. TryStartRemap starts a routine that takes
 * the control lock, waits for the buttons to be let go and starts the input mapper, whose
 * callbacks note a new mapping and give the lock back. _holdsLock marks both a remap in progress
 * and a lock still to be returned, so early exits go through GiveLockBack. Awake creates the
 * mapper that OnEnable hooks up; closing the screen stops whatever is still running and saves the
 * mappings.
 */
#include "menus/game_menu_controls_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "settings/settings_manager.h"

namespace {

constexpr const char* kTag = "Controls";

engine::InputSystem& Player() { return GameInput::InputManager::instance().player(); }

std::string ActionName(int actionId) {
  const engine::InputAction* action = Player().actions().Find(actionId);
  return action ? action->name : "action " + std::to_string(actionId);
}

// Whether an action shares one of its elements with the confirm action on some map.
bool SharesElementWithConfirm(const engine::InputSystem& player, int actionId) {
  // Elements are compared within one map, so a button that confirms on one map does not excuse an
  // action bound to it on another.
  for (engine::ControllerKind kind : {engine::ControllerKind::Keyboard, engine::ControllerKind::Mouse, engine::ControllerKind::Joystick}) {
    for (const engine::ControllerMap& map : player.GetMaps(kind)) {
      for (const engine::ActionElementMap& binding : map.bindings()) {
        if (binding.actionId != actionId) continue;
        for (const engine::ActionElementMap& other : map.bindings()) {
          if (other.actionId == GameInput::InputActionId::UICONFIRM && other.element == binding.element) return true;
        }
      }
    }
  }
  return false;
}

// Only the confirm press is held. A confirm key usually drives a play action
// as well (Return also toggles the mode), and that action counts as part of it.
bool OnlyConfirmHeld(const engine::InputSystem& player, const std::vector<int>& held) {
  // An empty list gives false, as confirm was never seen. Confirm with an action sharing its key
  // gives true; confirm with an action on an unrelated key gives false.
  bool confirm = false;
  for (int actionId : held) {
    if (actionId == GameInput::InputActionId::UICONFIRM) {
      confirm = true;
    } else if (!SharesElementWithConfirm(player, actionId)) {
      return false;
    }
  }
  return confirm;
}

}  // namespace

void GameMenuControlsController::Awake() {
  engine::InputMapperOptions options;
  // Menus and UI navigation stay as they are, and their bindings never count as conflicts.
  options.excludedCategoryId = BLACKLIST_CATEGORY;
  options.defaultConflictResponse = engine::ConflictResponse::Replace;
  _inputMapper = std::make_unique<engine::InputMapper>(Player(), options);
}

void GameMenuControlsController::OnEnable() {
  if (!_subscribed) {
    EventBus::EventManager::Subscribe<&GameMenuControlsController::OnControlScreenRequest>(this);
    _subscribed = true;
  }
  if (!_inputMapper) return;
  _inputMapper->SetConflictHandler([this](const engine::ConflictInfo& info) { return OnConflictFound(info); });
  // The ids are kept because these callbacks capture this and must be removed when the component
  // is disabled.
  _mapperCallbacks.push_back(_inputMapper->AddInputMappedCallback([this](const engine::InputMappedInfo& info) { OnInputMapped(info); }));
  _mapperCallbacks.push_back(_inputMapper->AddStoppedCallback([this](engine::MapperStopReason reason) { OnStopped(reason); }));
}

void GameMenuControlsController::OnDisable() {
  if (_subscribed) {
    EventBus::EventManager::Unsubscribe<&GameMenuControlsController::OnControlScreenRequest>(this);
    _subscribed = false;
  }
  // The routine stops with the component: a lock it took must not outlive it.
  if (_inputMapper && _inputMapper->isRunning()) _inputMapper->Stop();
  // Does nothing if the stop callback has already returned the lock.
  GiveLockBack();
  if (_inputMapper) {
    // Removed only after Stop, so a stop reported from inside it still reaches OnStopped.
    for (engine::CallbackId id : _mapperCallbacks) _inputMapper->RemoveCallback(id);
    _inputMapper->SetConflictHandler({});
  }
  _mapperCallbacks.clear();
}

void GameMenuControlsController::OnDestroy() {
  MenuControllerBase::OnDestroy();
  _inputMapper.reset();
}

void GameMenuControlsController::OnControlScreenRequest(const EvControlsScreenRequest&) {
  if (!isOpen()) ShowPopup();
}

void GameMenuControlsController::OnShowMenuPopup() { _dirty = false; }

void GameMenuControlsController::OnHideMenuPopup() {
  // A remap still waiting or listening when the screen goes (a tap on Back)
  // would land after the save.
  if (_remapRoutine.valid()) StopRoutine(_remapRoutine);
  _remapRoutine = {};
  if (_inputMapper && _inputMapper->isRunning()) _inputMapper->Stop();
  // A routine stopped during its wait cannot return its own lock, so it is done here.
  GiveLockBack();
  if (_dirty) {
    SettingsManager::SetControlsHaveBeenRemapped(true);
    _dirty = false;
  }
  // Saved on every closing, not just after a remap, because RestoreDefaults changes the maps
  // without saving them itself.
  Player().SaveUserMappingData();
}

engine::CallbackId GameMenuControlsController::AddRemapStoppedCallback(std::function<void()> callback) {
  return _remapStopped.Add(std::move(callback));
}

void GameMenuControlsController::RemoveRemapStoppedCallback(engine::CallbackId id) { _remapStopped.Remove(id); }

void GameMenuControlsController::TryStartRemap(int actionId, std::function<void()> onStartCallback) {
  if (_holdsLock) {
    engine::Log::Warning(kTag, "A remap of " + ActionName(actionId) + " was asked for while another runs; ignored");
    return;
  }
  _remapRoutine = StartRoutine(RemapRoutine(actionId, std::move(onStartCallback)));
}

engine::Routine GameMenuControlsController::RemapRoutine(int actionId, std::function<void()> onStartCallback) {
  GameInput::InputManager::instance().AddControlLock();
  _holdsLock = true;
  engine::InputSystem& player = Player();

  // Let the confirm press that chose the row end first.
  for (int check = 0; check < RELEASE_CHECKS; ++check) {
    std::vector<int> held = player.HeldActions();
    // Moving the mouse is no button.
    std::erase(held, GameInput::InputActionId::DUMMYMOUSEMOVE);
    // Both tests are needed: a button bound to no action can be down while the list is empty. Such
    // a button fails the next test and abandons the attempt before onStartCallback runs.
    if (held.empty() && !player.GetAnyButton()) break;
    if (!OnlyConfirmHeld(player, held)) {
      GiveLockBack();
      co_return;
    }
    // Real time: the screen may be open over a paused game.
    co_await engine::WaitForSecondsRealtime(RELEASE_CHECK_SECONDS);
  }
  // The loop can also end by running out of checks. A button still down then could be taken as the
  // new binding, so the attempt ends.
  if (player.GetAnyButton()) {
    GiveLockBack();
    co_return;
  }

  engine::Log::Info(kTag, "Starting Input Remapping...");
  if (onStartCallback) onStartCallback();
  if (!StartMapper(actionId)) GiveLockBack();
  // Otherwise the lock stays until the remapper reports that it stopped.
}

bool GameMenuControlsController::StartMapper(int actionId) {
  engine::InputSystem& player = Player();
  engine::Controller controller = player.keyboard();
  const engine::Controller* last = player.GetLastActiveController();
  // A row clicked with the mouse rebinds the keyboard: the mouse is passed over for the last
  // active keyboard, or for the player's own if none was active. A last used device of another
  // kind is rebound itself.
  if (last && last->kind != engine::ControllerKind::Mouse) {
    controller = *last;
  } else if (const engine::Controller* keyboard = player.GetLastActiveController(engine::ControllerKind::Keyboard)) {
    controller = *keyboard;
  }
  const std::string what = ActionName(actionId) + " on " + (controller.name.empty() ? "the controller" : controller.name);

  const engine::ControllerMap* map = player.GetMap(controller.kind, DEFAULT_CATEGORY, LAYOUT);
  if (!map) {
    engine::Log::Warning(kTag, "Cannot remap " + what + ": it has no \"Default\" map");
    return false;
  }
  // Only the action's first binding on this map is replaced; a second key for the same action is
  // not touched by the request.
  const engine::ActionElementMap* binding = map->GetFirstElementMapWithAction(actionId);
  if (!binding) {
    engine::Log::Warning(kTag, "Cannot remap " + what + ": the action has no binding to replace");
    return false;
  }
  engine::InputMapperContext context;
  context.actionId = actionId;
  context.controllerKind = controller.kind;
  context.categoryName = DEFAULT_CATEGORY;
  context.layoutName = LAYOUT;
  context.actionRange = engine::AxisRange::Positive;
  context.actionElementMapToReplace = binding->id;
  if (!_inputMapper || !_inputMapper->Start(context)) {
    engine::Log::Warning(kTag, "Cannot remap " + what + ": the remapper did not start");
    return false;
  }
  return true;
}

void GameMenuControlsController::OnInputMapped(const engine::InputMappedInfo&) {
  engine::Log::Info(kTag, "Input Successfully Remapped");
  _dirty = true;
}

void GameMenuControlsController::OnStopped(engine::MapperStopReason) {
  // Comes before the callbacks, so a listener that starts another remap is not turned away by the
  // _holdsLock test.
  GiveLockBack();
  _remapStopped.Invoke();
}

engine::ConflictResponse GameMenuControlsController::OnConflictFound(const engine::ConflictInfo&) {
  // The other action loses that element and keeps its other bindings.
  return engine::ConflictResponse::Replace;
}

void GameMenuControlsController::GiveLockBack() {
  if (!_holdsLock) return;
  // Cleared at once and tested above, so repeated calls return the lock once. The manager may
  // already be gone when this runs on disable.
  _holdsLock = false;
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().RemoveControlLock();
}

void GameMenuControlsController::RestoreDefaults() {
  engine::Log::Info(kTag, "Default Controls Restored!");
  engine::InputSystem& player = Player();
  const engine::Controller* last = player.GetLastActiveController();
  // Defaults are loaded for one kind of controller, the last used, with mouse or none counting as
  // keyboard. After a joystick press the keyboard maps stay as they are.
  engine::ControllerKind kind = last ? last->kind : engine::ControllerKind::Keyboard;
  if (kind == engine::ControllerKind::Mouse) kind = engine::ControllerKind::Keyboard;
  player.LoadDefaultMaps(kind);
  for (const engine::Ref<GameInput::RemapButton>& row : _remapButtons) {
    if (row) row->UpdateText();
  }
  if (SettingsManager::controlsRemapped()) SettingsManager::SetControlsHaveBeenRemapped(false);
}

// Scrolls the list just far enough to bring a button-selected entry into view; a selection made
// any other way leaves the scroll alone.
void GameMenuControlsController::OnRequestSelectButton(MenuButton& button, bool selectedWithButton) {
  if (!selectedWithButton || &button == restoreDefaultsButton.get() || &button == backButton.get()) return;
  engine::RectTransform* content = contentRect.get();
  engine::RectTransform* viewport = viewportRect.get();
  engine::RectTransform* entry = button.gameObject().GetComponent<engine::RectTransform>();
  if (!content || !viewport || !entry) return;
  // Brings the layout up to date first, since the sizes and positions below are read from it.
  engine::Canvas::ForceUpdateCanvases();
  const float a = content->anchoredPosition().y;
  const float v = viewport->rect().height;
  const float m = entry->rect().height * 0.5f + ENTRY_BUFFER + 20.0f;
  const float y = entry->PointInSpaceOf(*content).y;
  glm::vec2 position = content->anchoredPosition();
  // The list is scrolled by a, and the entry with its margin spans -(y + m) to -(y - m) on the
  // same scale. With v = 400, y = -600 and m = 50 that is 550 to 650: a = 700 goes back to 550, a
  // = 0 goes on to 250, where 250 + 400 just reaches 650, and a = 300 is left alone.
  if (a > -(y + m)) {
    position.y = -(y + m);
  } else if (a + v < -(y - m)) {
    position.y = -v - (y - m);
  } else {
    return;
  }
  content->SetAnchoredPosition(position);
}
