#include "menus/menu_button.h"

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/input/input_system.h"
#include "gameplay/gameplay_manager.h"
#include "menus/animate_text.h"
#include "menus/entry_navigation.h"
#include "menus/menu_controller_base.h"
#include "menus/menu_services.h"

bool EntryNavigation::LastControllerIsMouse() {
  const engine::InputSystem* player = engine::InputSystem::Current();
  const engine::Controller* last = player ? player->GetLastActiveController() : nullptr;
  return last && last->kind == engine::ControllerKind::Mouse;
}

namespace {
using EntryNavigation::LastControllerIsMouse;
}  // namespace

void MenuButton::Awake() {
  rectTransform = gameObject().GetComponent<engine::RectTransform>();
  for (AnimateText* text : gameObject().GetComponentsInChildren<AnimateText>(true)) _textAnimations.emplace_back(text);
  _menuController = gameObject().GetComponentInParent<MenuControllerBase>(true);
}

// An entry that has never been active has not woken: its menu is looked up on use.
MenuControllerBase* MenuButton::Menu() {
  if (!_menuController) _menuController = gameObject().GetComponentInParent<MenuControllerBase>(true);
  return _menuController.get();
}

void MenuButton::SelectButton() {
  if (GameplayManager::isMobile()) return;
  MenuServices::PlaySound(SoundEffectType::Hover);
  StopAllRoutines();
  StartAnimating();
}

void MenuButton::DeselectButton() {
  if (isActiveAndEnabled()) {
    StartRoutine(StopAnimatingLater());
  } else {
    StopAnimating();
  }
}

engine::Routine MenuButton::StopAnimatingLater() {
  co_await engine::WaitForSecondsRealtime(DESELECT_DELAY);
  StopAnimating();
}

void MenuButton::StartAnimating() {
  AnimateText::SetAnimating(_textAnimations, true);
}

void MenuButton::StopAnimating() {
  AnimateText::SetAnimating(_textAnimations, false);
}

void MenuButton::UseClick() {
  MenuServices::PlaySound(soundEffect);
  onClick.Invoke();
}

void MenuButton::UseLeft() {
  if (onLeft.listenerCount() > 0) MenuServices::PlaySound(soundEffect);
  onLeft.Invoke();
}

void MenuButton::UseRight() {
  if (onRight.listenerCount() > 0) MenuServices::PlaySound(soundEffect);
  onRight.Invoke();
}

MenuButton* MenuButton::Walk(engine::Ref<MenuButton> MenuNavigation::*link) {
  return EntryNavigation::WalkToActiveEntry(this, [link](MenuButton& at) { return (at.navigationInfo.*link).get(); });
}

MenuButton* MenuButton::GetNextButtonDown() { return Walk(&MenuNavigation::selectOnDown); }
MenuButton* MenuButton::GetNextButtonUp() { return Walk(&MenuNavigation::selectOnUp); }

void MenuButton::SelectNextButtonDown() {
  MenuButton* found = GetNextButtonDown();
  if (MenuControllerBase* menu = found ? Menu() : nullptr) menu->RequestSelectButton(*found, true);
}

void MenuButton::SelectNextButtonUp() {
  MenuButton* found = GetNextButtonUp();
  if (MenuControllerBase* menu = found ? Menu() : nullptr) menu->RequestSelectButton(*found, true);
}

void MenuButton::OnPointerEnter(engine::PointerEventData&) {
  if (GameplayManager::isMobile() || !LastControllerIsMouse() || !Menu()) return;
  MenuButton* target = overrideSelectedButton ? buttonToSelectOverride.get() : this;
  if (target) Menu()->RequestSelectButton(*target, false);
}

void MenuButton::OnPointerClick(engine::PointerEventData&) {
  if (LastControllerIsMouse()) UseClick();
}
