#include "presentation/intro_cinematic_animation_controller.h"

#include "engine/core/game_object.h"
#include "presentation/cinematic_controller.h"
#include "gameplay/view_manager.h"
#include "menus/start_manager.h"
#include "presentation/scrim_controller.h"

void IntroCinematicAnimationController::DisableScrim() {
  // Only a scrim already found: an event never searches the scene. The intro
  // plays under its controller, which knows whether it holds a scrim use.
  if (!ScrimController::SoftExists()) return;
  if (auto* cinematics = gameObject().GetComponentInParent<CinematicController>()) cinematics->ReleaseIntroScrim();
}

void IntroCinematicAnimationController::KickOffCredits() {
  if (!StartManager::SoftExists() || ViewManager::currentView() != View::StartScreen) return;
  StartManager::instance()->RollCredits(true);
}
