/*
 * Starts and stops the wave of an entry's texts as the selection comes and goes, and plays the
 * sounds that go with it. TakeTextAnimations has to fill the shared text list first, since
 * starting, stopping and querying the wave all work from it.
 */
#include "menus/menu_entry.h"

#include "engine/core/game_object.h"
#include "gameplay/gameplay_manager.h"
#include "menus/animate_text.h"
#include "menus/menu_services.h"

void MenuEntry::TakeTextAnimations(bool includeInactive) {
  _textAnimations.clear();
  for (AnimateText* text : gameObject().GetComponentsInChildren<AnimateText>(includeInactive)) {
    _textAnimations.emplace_back(text);
  }
}

void MenuEntry::SelectButton() {
  if (GameplayManager::isMobile()) return;
  MenuServices::PlaySound(SoundEffectType::Hover);
  // Ends a stop still waiting from an earlier deselection, which would otherwise cut the new wave
  // short.
  StopAllRoutines();
  StartAnimating();
}

void MenuEntry::DeselectButton() {
  if (isActiveAndEnabled()) {
    StartRoutine(StopAnimatingLater());
  } else {
    StopAnimating();  // no routine runs on an inactive object
  }
}

engine::Routine MenuEntry::StopAnimatingLater() {
  co_await engine::WaitForSecondsRealtime(DESELECT_DELAY);
  StopAnimating();
}

void MenuEntry::StartAnimating() { AnimateText::SetAnimating(_textAnimations, true); }

void MenuEntry::StopAnimating() { AnimateText::SetAnimating(_textAnimations, false); }

bool MenuEntry::animating() const {
  for (const engine::Ref<AnimateText>& text : _textAnimations) {
    if (text && text->animating()) return true;
  }
  return false;
}

void MenuEntry::Use(engine::UiEvent& action, SoundEffectType sound, bool onlyWhenBound) {
  // The listener count decides only the sound; the action is invoked either way.
  if (!onlyWhenBound || action.listenerCount() > 0) MenuServices::PlaySound(sound);
  action.Invoke();
}
