#pragma once
// MenuButton: one entry of a menu. Links up and down to its neighbours, the
// actions the scene binds to use, left and right, the sound of use, and the
// wave of its texts while selected (not on the phone build). Pointer enter
// selects it and a click uses it when the player last used the mouse (a touch
// counts as the mouse).

#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"
#include "menus/menu_entry.h"
#include "presentation/sound_effect_type.h"

class MenuButton;
class MenuControllerBase;

struct MenuNavigation {
  engine::Ref<MenuButton> selectOnUp;
  engine::Ref<MenuButton> selectOnDown;
};

class MenuButton : public MenuEntry, public engine::IPointerEnterHandler, public engine::IPointerClickHandler {
 public:
  // Scene content.
  MenuNavigation navigationInfo;
  bool overrideSelectedButton = false;
  engine::Ref<MenuButton> buttonToSelectOverride;
  engine::UiEvent onClick;
  engine::UiEvent onLeft;
  engine::UiEvent onRight;
  SoundEffectType soundEffect = SoundEffectType::UIConfirm;

  void Awake() override;

  void UseClick();
  void UseLeft();
  void UseRight();
  void SelectNextButtonUp();
  void SelectNextButtonDown();
  MenuButton* GetNextButtonUp();
  MenuButton* GetNextButtonDown();

  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnPointerClick(engine::PointerEventData& e) override;

  MenuControllerBase* Menu();

 private:
  MenuButton* Walk(engine::Ref<MenuButton> MenuNavigation::*link);

  engine::Ref<MenuControllerBase> _menuController;
  engine::Ref<engine::RectTransform> rectTransform;
};
