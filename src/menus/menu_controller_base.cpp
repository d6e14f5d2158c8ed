/*
 * Runs a menu from opening to closing: it fades the window, drifts the clouds, sets up the scrim
 * and passes input actions to the current entry. Up and down make a round trip, since the entry
 * finds its neighbour and calls back RequestSelectButton, which moves _currentButton. Showing and
 * hiding share one fade tween, so each kills the running one before starting its own.
 */
#include "menus/menu_controller_base.h"

#include "engine/ui/ui_tweens.h"
#include "input/input_action_id.h"
#include "menus/menu_button.h"
#include "menus/menu_services.h"

void MenuControllerBase::OnShowPopup() {
  MenuServices::PlaySound(SoundEffectType::UIConfirm, 0.0f, -1);
  OnShowMenuPopup();
  // Must come before the selection below: while the window is inactive, its entries are not active
  // in the hierarchy and the default button would be passed over.
  ShowVisuals();
  // The callback can outlast the menu, so it holds a Ref and checks it before closing.
  MenuServices::SetScrimActive(true, [self = engine::Ref<MenuControllerBase>(this)] {
    if (self) self->ClosePopup();
  });
  if (MenuButton* button = defaultButton.get()) {
    if (button->isActiveAndEnabled()) {
      RequestSelectButton(*button, false);
    } else {
      // The default cannot be used now, so the search goes down from it. If nothing is found
      // below, no entry is selected.
      button->SelectNextButtonDown();
    }
  }
}

void MenuControllerBase::OnHidePopup() {
  OnHideMenuPopup();
  MenuServices::SetScrimActive(false, {});
}

void MenuControllerBase::OnPopupControlGained() {
  ShowVisuals();
  // A menu opened on top of this one installs its own scrim callback, so this one has to be put
  // back or a click would still aim at the other menu.
  MenuServices::SetScrimOnClickCallback([self = engine::Ref<MenuControllerBase>(this)] {
    if (self) self->ClosePopup();
  });
}

void MenuControllerBase::OnPopupControlLost() { HideVisuals(); }

void MenuControllerBase::ShowVisuals() {
  // A running fade, in or out, is stopped and the opening starts over. This matters for a
  // fade-out, whose completion would otherwise switch the window off again. With no fade running,
  // an active window is already open and is left alone.
  if (_fadeTween.IsActive()) {
    _fadeTween.Kill(false);
  } else if (_window && _window->activeInHierarchy()) {
    return;
  }
  if (_window) _window->SetActive(true);
  const engine::Color clouds = MenuServices::ProgressCloudColor();
  for (const engine::Ref<engine::Image>& image : backgroundImages) {
    if (!image) continue;
    // The path nodes are one shared buffer, refilled for each image so that the clouds do not move
    // in step.
    for (glm::vec3& node : _backgroundPath) {
      node = {UiRandom::Range(-BACKGROUND_PATH_RADIUS, BACKGROUND_PATH_RADIUS),
              UiRandom::Range(-BACKGROUND_PATH_RADIUS, BACKGROUND_PATH_RADIUS), 0.0f};
    }
    // The look's colour with the image's own alpha: flat shapes at full alpha would hide the list.
    image->SetColor({clouds.r, clouds.g, clouds.b, image->color().a});
    // Each opening and uncovering starts a fresh path: the old one goes first.
    engine::Tweens::Kill(image->transform());
    engine::Tweens::LocalPath(image->transform(), {_backgroundPath.begin(), _backgroundPath.end()},
                              BACKGROUND_PATH_SECONDS, engine::PathType::CubicBezier, BACKGROUND_PATH_RESOLUTION)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetUpdate(true);
  }
  if (engine::CanvasGroup* group = canvasGroup.get()) {
    group->alpha = 0.0f;
    _fadeTween = engine::FadeTo(*group, 1.0f, FADE_DURATION).SetUpdate(true);
  }
}

void MenuControllerBase::HideVisuals() {
  if (_fadeTween.IsActive()) _fadeTween.Kill(false);
  engine::CanvasGroup* group = canvasGroup.get();
  if (!group) return;
  // The window stays active until the fade ends so that it can be seen fading. Only then is it
  // switched off and the looping cloud paths, which have no end of their own, are killed.
  _fadeTween = engine::FadeTo(*group, 0.0f, FADE_DURATION).SetUpdate(true).OnComplete([self = engine::Ref<MenuControllerBase>(this)] {
    if (!self) return;
    if (self->_window) self->_window->SetActive(false);
    self->KillCloudTweens();
  });
}

void MenuControllerBase::KillCloudTweens() {
  for (const engine::Ref<engine::Image>& image : backgroundImages) {
    if (image) engine::Tweens::Kill(image->transform());
  }
}

void MenuControllerBase::OnInputButtonDown(int actionId) {
  using Id = GameInput::InputActionId;
  switch (actionId) {
    case Id::MENU:
    case Id::UICANCEL:
      MenuServices::PlaySound(SoundEffectType::UICancel);
      ClosePopup();
      break;
    case Id::UICONFIRM: SendClickToCurrentButton(); break;
    case Id::UIUP: SendUpToCurrentButton(); break;
    case Id::UIDOWN: SendDownToCurrentButton(); break;
    case Id::UILEFT: SendLeftToCurrentButton(); break;
    case Id::UIRIGHT: SendRightToCurrentButton(); break;
    default: break;
  }
}

// The old entry is deselected before the new one is selected, so requesting the current entry
// again leaves it selected. _currentButton is updated before the hook runs, so an override already
// sees the new entry there.
void MenuControllerBase::RequestSelectButton(MenuButton& button, bool selectedWithButton) {
  if (MenuButton* current = _currentButton.get()) current->DeselectButton();
  _currentButton = &button;
  button.SelectButton();
  OnRequestSelectButton(button, selectedWithButton);
}

void MenuControllerBase::SendClickToCurrentButton() {
  // Before the first selection, or once the entry is gone, there is no current button and the
  // input is dropped.
  if (MenuButton* b = _currentButton.get()) b->UseClick();
}
void MenuControllerBase::SendLeftToCurrentButton() {
  if (MenuButton* b = _currentButton.get()) b->UseLeft();
}
void MenuControllerBase::SendRightToCurrentButton() {
  if (MenuButton* b = _currentButton.get()) b->UseRight();
}
void MenuControllerBase::SendUpToCurrentButton() {
  if (MenuButton* b = _currentButton.get()) b->SelectNextButtonUp();
}
void MenuControllerBase::SendDownToCurrentButton() {
  if (MenuButton* b = _currentButton.get()) b->SelectNextButtonDown();
}
