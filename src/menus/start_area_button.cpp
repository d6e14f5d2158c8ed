/*
 * Ties one title entry to its use events, its neighbours and the pointer. The StartManager calls
 * it directly for button input, while pointer input goes to the StartManager as a request that may
 * be refused.
 */
#include "menus/start_area_button.h"

#include "engine/core/game_object.h"
#include "menus/entry_navigation.h"
#include "menus/start_manager.h"

// Only the texts of children active now wave.
void StartAreaButton::Awake() { TakeTextAnimations(false); }

void StartAreaButton::UseClick() { Use(_onClick, _soundEffect, false); }
void StartAreaButton::UseLeft() { Use(_onLeft, _soundEffect, true); }
void StartAreaButton::UseRight() { Use(_onRight, _soundEffect, true); }

// Can return null, so callers test the result before selecting it.
StartAreaButton* StartAreaButton::GetNextButtonUp() {
  return EntryNavigation::WalkToActiveEntry(this, [](StartAreaButton& at) { return at._navigationInfo.selectOnUp.get(); });
}

StartAreaButton* StartAreaButton::GetNextButtonDown() {
  return EntryNavigation::WalkToActiveEntry(this,
                                            [](StartAreaButton& at) { return at._navigationInfo.selectOnDown.get(); });
}

void StartAreaButton::OnPointerEnter(engine::PointerEventData&) {
  StartManager* start = StartManager::instance();
  if (!start || !EntryNavigation::LastControllerIsMouse()) return;
  // With the override on but no entry set, the target is null and entering selects nothing; it
  // doesn't fall back to this entry.
  StartAreaButton* target = _overrideSelectedButton ? _buttonToSelectOverride.get() : this;
  if (target) start->RequestSelectButton(*target);
}

void StartAreaButton::OnPointerClick(engine::PointerEventData&) {
  StartManager* start = StartManager::instance();
  if (start && EntryNavigation::LastControllerIsMouse()) start->RequestUseButton(*this);
}
