/*
 * Sends each play command of the game view's windows to a replaceable hook if one is set, and
 * otherwise to a built-in fallback. Fallbacks reach GameplayManager or NarrativeManager, or log a
 * warning for commands that have no controller yet. The hooks sit in one static table shared by
 * every caller, so a hook a test sets stays in force until ResetForTests.
 */
#include "menus/game_view_services.h"

#include <utility>

#include "engine/core/log.h"
#include "gameplay/gameplay_manager.h"
#include "guidance/narrative_manager.h"

namespace {

// F is deduced from the hook's own signature. Hook and fallback receive the same arguments, so a
// fallback must accept them even when it ignores them, as ShowHint's does.
template <typename F>
void Call(const std::function<F>& hook, auto&& fallback, auto&&... args) {
  if (hook) {
    hook(args...);
  } else {
    fallback(args...);
  }
}

// Progression commands of the controller that are not in the scene yet.
void NotBuilt(const char* what) { engine::Log::Warning("Menus", std::string(what) + " is not available yet"); }

}  // namespace

void GameViewServices::LoadNextLevel() {
  Call(_hooks.loadNextLevel, [] { NotBuilt("LoadNextLevel"); });
}

void GameViewServices::PauseSimulation() {
  Call(_hooks.pauseSimulation, [] { GameplayManager::PauseSimulation(); });
}

void GameViewServices::ResumeSimulation() {
  Call(_hooks.resumeSimulation, [] { GameplayManager::ResumeSimulation(); });
}

void GameViewServices::StopSimulation(bool stopMusic) {
  Call(_hooks.stopSimulation, [](bool music) { GameplayManager::StopSimulation(music); }, stopMusic);
}

void GameViewServices::Reset(bool isManualReset) {
  Call(_hooks.reset, [](bool manual) { GameplayManager::Reset(manual); }, isManualReset);
}

void GameViewServices::ShowHint(bool isManualRequest) {
  Call(_hooks.showHint, [](bool) { NotBuilt("ShowHint"); }, isManualRequest);
}

void GameViewServices::GoToWorldSelect() {
  Call(_hooks.goToWorldSelect, [] { NotBuilt("GoToWorldSelect"); });
}

void GameViewServices::RestartDemo() {
  Call(_hooks.restartDemo, [] { NotBuilt("RestartDemo"); });
}

void GameViewServices::StartPlayback() {
  Call(_hooks.startPlayback, [] { NotBuilt("StartPlayback"); });
}

void GameViewServices::CancelPlayback() {
  Call(_hooks.cancelPlayback, [] { NotBuilt("CancelPlayback"); });
}

bool GameViewServices::NarrativeShowing() {
  // Written out rather than passed through Call, which returns nothing, while this needs the
  // answer.
  return _hooks.narrativeShowing ? _hooks.narrativeShowing() : NarrativeManager::narrativeShowing();
}

void GameViewServices::SetHooksForTests(Hooks hooks) {
  // Moves a hook across only when it is set, so successive calls add up: setting pauseSimulation
  // and then resumeSimulation in a second call leaves both replaced.
  auto take = [](auto& mine, auto& theirs) {
    if (theirs) mine = std::move(theirs);
  };
  take(_hooks.loadNextLevel, hooks.loadNextLevel);
  take(_hooks.pauseSimulation, hooks.pauseSimulation);
  take(_hooks.resumeSimulation, hooks.resumeSimulation);
  take(_hooks.stopSimulation, hooks.stopSimulation);
  take(_hooks.reset, hooks.reset);
  take(_hooks.showHint, hooks.showHint);
  take(_hooks.goToWorldSelect, hooks.goToWorldSelect);
  take(_hooks.restartDemo, hooks.restartDemo);
  take(_hooks.startPlayback, hooks.startPlayback);
  take(_hooks.cancelPlayback, hooks.cancelPlayback);
  take(_hooks.narrativeShowing, hooks.narrativeShowing);
}

// Empties every hook, which sends all calls back to their fallbacks.
void GameViewServices::ResetForTests() { _hooks = {}; }
