#pragma once
// MenuControllerBase: a popup that is a list of MenuButtons. It fades its
// canvas group in and out, drifts its cloud images, holds one use of the scrim
// while open (a click on the scrim closes the menu on top), keeps the current
// entry and moves between entries on the navigation actions. A menu covered
// by another popup fades out and comes back when it is on top again.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "menus/popup_window_controller.h"

class MenuButton;

class MenuControllerBase : public PopupWindowController {
 public:
  static constexpr float FADE_DURATION = 0.3f;
  static constexpr int PATH_NODES = 9;
  static constexpr float BACKGROUND_PATH_RADIUS = 50.0f;
  static constexpr float BACKGROUND_PATH_SECONDS = 20.0f;
  static constexpr int BACKGROUND_PATH_RESOLUTION = 10;

  // Scene content.
  engine::Ref<MenuButton> defaultButton;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  std::vector<engine::Ref<engine::Image>> backgroundImages;

  MenuButton* currentButton() const { return _currentButton.get(); }

  void RequestSelectButton(MenuButton& button, bool selectedWithButton);
  void SendClickToCurrentButton();
  void SendLeftToCurrentButton();
  void SendRightToCurrentButton();
  void SendUpToCurrentButton();
  void SendDownToCurrentButton();

  void ShowVisuals();
  void HideVisuals();

 protected:
  void OnShowPopup() override;
  void OnHidePopup() override;
  void OnInputButtonDown(int actionId) override;
  void OnPopupControlGained() override;
  void OnPopupControlLost() override;

  virtual void OnShowMenuPopup() {}
  virtual void OnHideMenuPopup() {}
  virtual void OnRequestSelectButton(MenuButton& button, bool selectedWithButton) {
    (void)button;
    (void)selectedWithButton;
  }

 private:
  void KillCloudTweens();

  engine::Ref<MenuButton> _currentButton;
  engine::Tween _fadeTween;
  std::array<glm::vec3, PATH_NODES> _backgroundPath{};
};
