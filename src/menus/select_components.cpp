/*
 * Turns a pointer entering or an enabled object into a selection on the current EventSystem, and a
 * lost selection into a pointer exit on the object's own Selectable.
 */
#include "menus/select_components.h"

#include "engine/core/game_object.h"
#include "gameplay/gameplay_manager.h"

void SelectOnHighlight::OnPointerEnter(engine::PointerEventData&) {
  if (GameplayManager::isMobile()) return;
  engine::EventSystem* es = engine::EventSystem::current();
  // A selection change already under way is left alone, not nested inside another.
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(&gameObject());
}

void SelectOnHighlight::OnDeselect(engine::BaseEventData&) {
  engine::Selectable* selectable = gameObject().GetComponent<engine::Selectable>();
  if (!selectable) return;
  engine::PointerEventData e;
  selectable->OnPointerExit(e);
}

void SelectOnEnable::OnEnable() {
  engine::EventSystem* es = engine::EventSystem::current();
  if (es && _selectable) es->SetSelectedGameObject(&_selectable->gameObject());
}
