#include "menus/start_area_button.h"

#include "engine/core/game_object.h"
#include "gameplay/gameplay_manager.h"
#include "menus/animate_text.h"
#include "menus/entry_navigation.h"
#include "menus/menu_services.h"
#include "menus/start_manager.h"

void StartAreaButton::Awake() {
  for (AnimateText* text : gameObject().GetComponentsInChildren<AnimateText>(false)) _textAnimations.emplace_back(text);
}

void StartAreaButton::SelectButton() {
  if (GameplayManager::isMobile()) return;
  MenuServices::PlaySound(SoundEffectType::Hover);
  StopAllRoutines();
  StartAnimating();
}

void StartAreaButton::DeselectButton() {
  if (isActiveAndEnabled()) {
    StartRoutine(StopAnimatingLater());
  } else {
    StopAnimating();  // no routine runs on an inactive object
  }
}

engine::Routine StartAreaButton::StopAnimatingLater() {
  co_await engine::WaitForSecondsRealtime(DESELECT_DELAY);
  StopAnimating();
}

void StartAreaButton::StartAnimating() {
  AnimateText::SetAnimating(_textAnimations, true);
}

void StartAreaButton::StopAnimating() {
  AnimateText::SetAnimating(_textAnimations, false);
}

bool StartAreaButton::animating() const {
  for (const engine::Ref<AnimateText>& text : _textAnimations) {
    if (text && text->animating()) return true;
  }
  return false;
}

void StartAreaButton::UseClick() {
  MenuServices::PlaySound(_soundEffect);
  _onClick.Invoke();
}

void StartAreaButton::UseLeft() {
  if (_onLeft.listenerCount() > 0) MenuServices::PlaySound(_soundEffect);
  _onLeft.Invoke();
}

void StartAreaButton::UseRight() {
  if (_onRight.listenerCount() > 0) MenuServices::PlaySound(_soundEffect);
  _onRight.Invoke();
}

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
  StartAreaButton* target = _overrideSelectedButton ? _buttonToSelectOverride.get() : this;
  if (target) start->RequestSelectButton(*target);
}

void StartAreaButton::OnPointerClick(engine::PointerEventData&) {
  StartManager* start = StartManager::instance();
  if (start && EntryNavigation::LastControllerIsMouse()) start->RequestUseButton(*this);
}
