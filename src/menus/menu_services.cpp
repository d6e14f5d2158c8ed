/*
 * Forwards each menu request to its hook when one is set, and otherwise to the game's own manager
 * or static call. The hooks sit in one static record shared by all callers, so a hook set once
 * stays until ResetForTests. UiRandom and MenuPlatform keep their own separate state: one
 * generator for the whole process, and one replaceable source for the platform record.
 */
#include "menus/menu_services.h"

#include <utility>

#include "achievements/dunmoor_analytics.h"
#include "engine/core/application.h"
#include "gameplay/gameplay_manager.h"
#include "platform/console_helper.h"
#include "presentation/scrim_controller.h"
#include "presentation/sound_effect_manager.h"
#include "presentation/world_view_data_manager.h"
#include "save/save_manager.h"

void MenuServices::PlaySound(SoundEffectType type, float delay, int clipIndex) {
  // A set hook takes the place of the manager entirely: instance() is not even asked, so no
  // manager is needed in the scene.
  if (_hooks.playSound) {
    _hooks.playSound(type, delay, clipIndex);
  } else if (SoundEffectManager* sounds = SoundEffectManager::instance()) {
    sounds->PlaySoundEffect(type, delay, clipIndex);
  }
}

void MenuServices::SetScrimActive(bool active, std::function<void()> onClick) {
  if (_hooks.setScrimActive) {
    _hooks.setScrimActive(active, std::move(onClick));
  } else if (ScrimController* scrim = ScrimController::instance()) {
    scrim->SetScrimActive(active, std::move(onClick));
  }
}

void MenuServices::SetScrimOnClickCallback(std::function<void()> onClick) {
  if (_hooks.setScrimOnClick) {
    _hooks.setScrimOnClick(std::move(onClick));
  } else if (ScrimController* scrim = ScrimController::instance()) {
    scrim->SetOnClickCallback(std::move(onClick));
  }
}

engine::Color MenuServices::ProgressCloudColor() {
  if (_hooks.cloudColor) return _hooks.cloudColor();
  // Looked up on each call and not kept here, so a caller that stores the colour has to ask again
  // after the world changes.
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  return look ? look->colorProgressClouds : engine::Color::white();
}

void MenuServices::ClearSaveData() {
  if (_hooks.clearSaveData) {
    _hooks.clearSaveData();
  } else {
    SaveManager::ClearSaveData();
  }
}

void MenuServices::SetCurrentStageNumber(std::int32_t stage) {
  if (_hooks.setCurrentStageNumber) {
    _hooks.setCurrentStageNumber(stage);
  } else {
    GameplayManager::SetCurrentStageNumber(stage);
  }
}

void MenuServices::SetCurrentWorldNumber(std::int32_t world) {
  if (_hooks.setCurrentWorldNumber) {
    _hooks.setCurrentWorldNumber(world);
  } else {
    GameplayManager::SetCurrentWorldNumber(world);
  }
}

void MenuServices::WriteAnalyticsEntry(const std::string& reason) {
  if (_hooks.writeAnalyticsEntry) {
    _hooks.writeAnalyticsEntry(reason);
  } else {
    DunmoorAnalytics::WriteEntry(reason);
  }
}

void MenuServices::QuitApplication() {
  if (_hooks.quitApplication) {
    _hooks.quitApplication();
  } else {
    engine::Application::Quit();
  }
}

void MenuServices::SetHooksForTests(Hooks hooks) {
  // Hooks merge one by one: setting playSound now and cloudColor later leaves both in place. An
  // empty hook cannot remove one set earlier; that takes ResetForTests.
  if (hooks.playSound) _hooks.playSound = std::move(hooks.playSound);
  if (hooks.setScrimActive) _hooks.setScrimActive = std::move(hooks.setScrimActive);
  if (hooks.setScrimOnClick) _hooks.setScrimOnClick = std::move(hooks.setScrimOnClick);
  if (hooks.cloudColor) _hooks.cloudColor = std::move(hooks.cloudColor);
  if (hooks.clearSaveData) _hooks.clearSaveData = std::move(hooks.clearSaveData);
  if (hooks.setCurrentStageNumber) _hooks.setCurrentStageNumber = std::move(hooks.setCurrentStageNumber);
  if (hooks.setCurrentWorldNumber) _hooks.setCurrentWorldNumber = std::move(hooks.setCurrentWorldNumber);
  if (hooks.writeAnalyticsEntry) _hooks.writeAnalyticsEntry = std::move(hooks.writeAnalyticsEntry);
  if (hooks.quitApplication) _hooks.quitApplication = std::move(hooks.quitApplication);
}

// Leaves the platform record of MenuPlatform and the seed of UiRandom as they are.
void MenuServices::ResetForTests() { _hooks = {}; }

// The distribution is new on each call and carries nothing over, so the results depend on the
// generator alone. min must not exceed max.
float UiRandom::Range(float min, float max) { return std::uniform_real_distribution<float>(min, max)(generator()); }

std::mt19937& UiRandom::generator() {
  // Built on first use from a system seed; a later Seed call replaces that state.
  static std::mt19937 g(std::random_device{}());
  return g;
}

KWB::PlatformSpecificProperties MenuPlatform::Active() {
  return _record ? _record() : KWB::ConsoleHelper::PlatformSpecificProperties();
}

// An empty function brings back the console helper's record.
void MenuPlatform::SetActiveForTests(std::function<KWB::PlatformSpecificProperties()> record) {
  _record = std::move(record);
}
