/*
 * Each query asks its hook first and, when none is set, falls back to a live manager or a fixed
 * answer. The hooks are one static set shared by the whole program, so a replacement stays in
 * force until SetHooks overrides it or ResetForTests clears it.
 */
#include "guidance/guidance_services.h"

#include <utility>

#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "input/input_manager.h"
#include "presentation/scrim_controller.h"

std::optional<GuidanceServices::StageFacts> GuidanceServices::CurrentStage() {
  if (_hooks.currentStage) return _hooks.currentStage();
  return std::nullopt;
}

View GuidanceServices::CurrentView() {
  return _hooks.currentView ? _hooks.currentView() : ViewManager::currentView();
}

bool GuidanceServices::MenuOpen() { return _hooks.menuOpen && _hooks.menuOpen(); }

bool GuidanceServices::CursorExists() { return _hooks.cursorExists && _hooks.cursorExists(); }

void GuidanceServices::SetCursorVisibility(bool visible) {
  if (_hooks.setCursorVisibility) _hooks.setCursorVisibility(visible);
}

GameInput::PlatformControllerType GuidanceServices::ControllerType() {
  if (_hooks.controllerType) return _hooks.controllerType();
  // Checked for existence first, so a scene without an input manager still gets an answer, from
  // the platform alone.
  if (GameInput::InputManager::exists()) return GameInput::InputManager::instance().GetCurrentPlatformControllerType();
  return GameplayManager::isMobile() ? GameInput::PlatformControllerType::Mobile
                                     : GameInput::PlatformControllerType::KBM;
}

void GuidanceServices::SetScrimActive(bool active, std::function<void()> onClick) {
  if (_hooks.setScrimActive) {
    _hooks.setScrimActive(active, std::move(onClick));
  } else if (ScrimController* scrim = ScrimController::instance()) {
    scrim->SetScrimActive(active, std::move(onClick));
  }
}

// Merges field by field: passing only menuOpen leaves an earlier currentStage in place. An empty
// function therefore cannot remove a hook; ResetForTests does that.
void GuidanceServices::SetHooks(Hooks hooks) {
  if (hooks.currentStage) _hooks.currentStage = std::move(hooks.currentStage);
  if (hooks.currentView) _hooks.currentView = std::move(hooks.currentView);
  if (hooks.menuOpen) _hooks.menuOpen = std::move(hooks.menuOpen);
  if (hooks.cursorExists) _hooks.cursorExists = std::move(hooks.cursorExists);
  if (hooks.setCursorVisibility) _hooks.setCursorVisibility = std::move(hooks.setCursorVisibility);
  if (hooks.controllerType) _hooks.controllerType = std::move(hooks.controllerType);
  if (hooks.setScrimActive) _hooks.setScrimActive = std::move(hooks.setScrimActive);
}

void GuidanceServices::ResetForTests() { _hooks = {}; }
