/*
 * Turns pointer events and menu commands into the use or selection of an entry. Using an entry
 * fires its own event directly, whereas selection always goes through the owning menu, which
 * tracks the current entry.
 */
#include "menus/menu_button.h"

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "gameplay/gameplay_manager.h"
#include "menus/entry_navigation.h"
#include "menus/menu_controller_base.h"

bool EntryNavigation::LastControllerIsMouse() {
  const engine::InputSystem* player = engine::InputSystem::Current();
  // With no input system or no controller used yet the answer is false, so hovering and clicking
  // do nothing.
  const engine::Controller* last = player ? player->GetLastActiveController() : nullptr;
  return last && last->kind == engine::ControllerKind::Mouse;
}

namespace {
using EntryNavigation::LastControllerIsMouse;
}  // namespace

void MenuButton::Awake() {
  rectTransform = gameObject().GetComponent<engine::RectTransform>();
  TakeTextAnimations(true);
  _menuController = gameObject().GetComponentInParent<MenuControllerBase>(true);
}

// An entry that has never been active has not woken: its menu is looked up on use.
MenuControllerBase* MenuButton::Menu() {
  // The result is kept, and the search repeats only while none has been found.
  if (!_menuController) _menuController = gameObject().GetComponentInParent<MenuControllerBase>(true);
  return _menuController.get();
}

void MenuButton::UseClick() { Use(onClick, soundEffect, false); }
void MenuButton::UseLeft() { Use(onLeft, soundEffect, true); }
void MenuButton::UseRight() { Use(onRight, soundEffect, true); }

// The member pointer picks the link to follow, so up and down share one walk.
MenuButton* MenuButton::Walk(engine::Ref<MenuButton> MenuNavigation::*link) {
  return EntryNavigation::WalkToActiveEntry(this, [link](MenuButton& at) { return (at.navigationInfo.*link).get(); });
}

MenuButton* MenuButton::GetNextButtonDown() { return Walk(&MenuNavigation::selectOnDown); }
MenuButton* MenuButton::GetNextButtonUp() { return Walk(&MenuNavigation::selectOnUp); }

void MenuButton::SelectNextButtonDown() {
  MenuButton* found = GetNextButtonDown();
  // When the walk finds no entry the selection stays where it is. True tells the menu that
  // navigation buttons made the choice, which a hover does not.
  if (MenuControllerBase* menu = found ? Menu() : nullptr) menu->RequestSelectButton(*found, true);
}

void MenuButton::SelectNextButtonUp() {
  MenuButton* found = GetNextButtonUp();
  if (MenuControllerBase* menu = found ? Menu() : nullptr) menu->RequestSelectButton(*found, true);
}

void MenuButton::OnPointerEnter(engine::PointerEventData&) {
  if (GameplayManager::isMobile() || !LastControllerIsMouse() || !Menu()) return;
  // With the override on but no target set, hovering selects nothing.
  MenuButton* target = overrideSelectedButton ? buttonToSelectOverride.get() : this;
  if (target) Menu()->RequestSelectButton(*target, false);
}

void MenuButton::OnPointerClick(engine::PointerEventData&) {
  // A click uses this entry itself, even when hovering selects the override.
  if (LastControllerIsMouse()) UseClick();
}
