#include "menus/menu_services.h"

#include <utility>

#include "platform/console_helper.h"
#include "presentation/scrim_controller.h"
#include "presentation/sound_effect_manager.h"
#include "presentation/world_view_data_manager.h"

void MenuServices::PlaySound(SoundEffectType type, float delay, int clipIndex) {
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
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  return look ? look->colorProgressClouds : engine::Color::white();
}

void MenuServices::SetHooksForTests(Hooks hooks) {
  if (hooks.playSound) _hooks.playSound = std::move(hooks.playSound);
  if (hooks.setScrimActive) _hooks.setScrimActive = std::move(hooks.setScrimActive);
  if (hooks.setScrimOnClick) _hooks.setScrimOnClick = std::move(hooks.setScrimOnClick);
  if (hooks.cloudColor) _hooks.cloudColor = std::move(hooks.cloudColor);
}

void MenuServices::ResetForTests() { _hooks = {}; }

float UiRandom::Range(float min, float max) { return std::uniform_real_distribution<float>(min, max)(generator()); }

std::mt19937& UiRandom::generator() {
  static std::mt19937 g(std::random_device{}());
  return g;
}

KWB::PlatformSpecificProperties MenuPlatform::Active() {
  return _record ? _record() : KWB::ConsoleHelper::PlatformSpecificProperties();
}

void MenuPlatform::SetActiveForTests(std::function<KWB::PlatformSpecificProperties()> record) {
  _record = std::move(record);
}
