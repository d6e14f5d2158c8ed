#include "gameplay/gameplay_manager.h"

#include "board/game_data_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "platform/phone_build.h"
#include "save/save_manager.h"

using EventBus::EventManager;

bool GameplayManager::isMobile() { return KWB::IsPhoneBuild(); }

std::int32_t GameplayManager::currentWorldNumber() {
  if (_cw == INVALID_WORLD) {
    _cw = _demoMode.blockSaving() ? 1 : SaveManager::GetCurrentWorld();
    EventManager::SendEvent(EvCurrentWorldSet(_cw));
  }
  return _cw;
}

std::int32_t GameplayManager::currentStageNumber() {
  if (!_csRead) {
    _cs = _demoMode.blockSaving() ? 1 : SaveManager::GetCurrentStage();
    _csRead = true;
  }
  return _cs;
}

void GameplayManager::SetCurrentWorldNumber(std::int32_t world) {
  _cw = world;
  if (!_demoMode.blockSaving()) SaveManager::SetCurrentWorld(world);
  EventManager::SendEvent(EvCurrentWorldSet(world));
}

void GameplayManager::SetCurrentStageNumber(std::int32_t stage) {
  _cs = stage;
  _csRead = true;
  if (!_demoMode.blockSaving()) SaveManager::SetCurrentStage(stage);
}

bool GameplayManager::IsCurrentWorldFirstWorld() { return currentWorldNumber() == 1; }

bool GameplayManager::IsCurrentWorldLastWorld() { return currentWorldNumber() == GameDataManager::GetWorldCount(); }

bool GameplayManager::IsAvailableStageSelected() {
  std::int32_t world = currentWorldNumber();
  std::int32_t stage = currentStageNumber();
  if (world == INVALID_WORLD || stage == INVALID_STAGE) return false;
  return GameDataManager::GetStageAvailable(world, stage);
}

void GameplayManager::SetDemoMode(const DemoMode& mode) {
  _demoMode = mode;
  _validStages.clear();
}

void GameplayManager::SetFastForwarding(bool on) {
  _ff = on;
  if (on) {
    speedModifier = BASE_SPEED_MODIFIER;
    _lastFastForwardStartTime = static_cast<float>(engine::Time::time());
  } else {
    speedModifier = 1.0f;
  }
}

// Loading the stage, the camera and the music join these with the stage
// running; the view's object carries the board input and the per-frame check.
void GameplayManager::ShowView(float /*transitionTime*/) { gameObject().SetActive(true); }

void GameplayManager::HideView(float /*transitionTime*/) {
  if (gameObject().activeSelf()) gameObject().SetActive(false);
}

void GameplayManager::ResetForTests() {
  _cw = INVALID_WORLD;
  _cs = INVALID_STAGE;
  _csRead = false;
  currentStage = nullptr;
  isPlaying = false;
  isPaused = false;
  isPlayingBack = false;
  _ff = false;
  speedModifier = 1.0f;
  _lastFastForwardStartTime = 0.0f;
  _currentHintLevel = 0;
  _validStages.clear();
  _hasSeenDemoComplete = false;
  _demoMode = DemoMode{};
  _instance = nullptr;
}
