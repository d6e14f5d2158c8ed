#include "presentation/intro_cinematic_animation_controller.h"

#include "presentation/cinematic_controller.h"
#include "presentation/pending_links.h"
#include "presentation/scrim_controller.h"

void IntroCinematicAnimationController::DisableScrim() {
  // Only managers already found: an event never searches the scene.
  if (!ScrimController::SoftExists() || !CinematicController::SoftExists()) return;
  CinematicController::instance()->ReleaseIntroScrim();
}

void IntroCinematicAnimationController::KickOffCredits() {
  if (!StartManager::SoftExists() || ViewManager::currentView() != View::StartScreen) return;
  StartManager::instance()->RollCredits(true);
}
