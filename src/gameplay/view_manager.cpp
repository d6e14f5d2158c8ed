#include "gameplay/view_manager.h"

#include <string>

#include "achievements/achievement_manager.h"
#include "achievements/dunmoor_analytics.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/quality_hooks.h"
#include "menus/start_manager.h"
#include "platform/console_helper.h"
#include "platform/kwb_input_util.h"
#include "save/save_manager.h"

using EventBus::EventManager;

namespace {
constexpr const char* kTag = "Views";
}  // namespace

void ViewManager::Awake() {
  InitilizeWithReference(this);
  // A game scene opens on the start screen, also when it is loaded again.
  _currentView = View::StartScreen;
  for (const engine::Ref<engine::GameObject>& object : _viewObjects) {
    if (!object) continue;
    IView* view = object->GetComponentInChildren<IView>(true);
    auto* component = dynamic_cast<engine::Component*>(view);
    if (!view || !component) {
      engine::Log::Error(kTag, "View object " + object->name() + " has no view controller");
      continue;
    }
    auto [it, added] = _viewDict.try_emplace(view->view(), Entry{object, component, view});
    if (!added) {
      engine::Log::Error(kTag, "View objects " + (it->second.object ? it->second.object->name() : std::string("?")) + " and " + object->name() +
                                   " both answer the view " + ViewName(view->view()) + "; keeping the first");
      continue;
    }
    _views.push_back(it->second);
  }
  KWB::ConsoleHelper::OnForceReturnToPressAScreen.Clear();
  _forceReturnId = KWB::ConsoleHelper::OnForceReturnToPressAScreen.Subscribe([self = engine::Ref<ViewManager>(this)] {
    if (self) self->GoToStartScreen();
  });
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ApplicationStarted);
  AntialiasingOverrideManager::TryOverrideAntialiasing(2);
}

// Only its own action, whatever the order of scene unload and load.
void ViewManager::OnDestroy() { KWB::ConsoleHelper::OnForceReturnToPressAScreen.Unsubscribe(_forceReturnId); }

IView* ViewManager::Controller(View view) const {
  auto it = _viewDict.find(view);
  return it != _viewDict.end() && it->second.component ? it->second.view : nullptr;
}

void ViewManager::GoToView(View view) {
  if (view == _currentView) return;
  IView* next = Controller(view);
  if (!next) {
    engine::Log::Error(kTag, std::string("No view controller is registered for ") + ViewName(view) + "; staying on " +
                                 ViewName(_currentView));
    return;
  }
  if (engine::EventSystem* events = engine::EventSystem::current()) events->SetSelectedGameObject(nullptr);
  EventManager::SendEvent(EvViewChanged(view));
  if (IView* previous = Controller(_currentView)) previous->HideView(_transitionTime);
  _currentView = view;
  next->ShowView(_transitionTime);
  AntialiasingOverrideManager::TryOverrideAntialiasing(view == View::StartScreen ? 2 : 4);
  StartRoutine(ToggleShadowsLater(view));
}

engine::Routine ViewManager::ToggleShadowsLater(View view) {
  co_await engine::WaitForSeconds(_transitionTime / 2.0f);
  AutoShadowToggler::ToggleShadowsWhenApplicable(view != View::StartScreen);
}

// The title screen opens on its start area again.
void ViewManager::GoToStartScreen() {
  if (StartManager* title = StartManager::instance()) title->ForgetBeenInMenu();
  GoToView(View::StartScreen);
}

void ViewManager::Update() {
  KWB::KWBInputUtil::UpdateInputStatusForConsoles();
  KWB::ConsoleHelper::OnUpdate();
  AchievementManager::OnUpdate();
  DunmoorAnalytics::Update();
}

void ViewManager::OnApplicationQuit() {
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ApplicationClosed);
  // The kiosk's saving block still wins. An unlock no save has written yet still reaches the device.
  SaveManager::PushIfUnlockPending();
  // Opening a store page on quit belongs to other platforms.
  (void)GameplayManager::demoMode().showSteamPageOnQuit();
  KWB::ConsoleHelper::OnGameEnd();
  // Last: the kiosk writer and the relay write what is queued and stop.
  DunmoorAnalytics::Stop();
}

void ViewManager::ResetForTests() {
  _currentView = View::StartScreen;
  _instance = nullptr;
}
