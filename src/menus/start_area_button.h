#pragma once
// StartAreaButton: one entry of a title-screen area, on a 3D object with a
// BoxCollider. It behaves like a MenuButton, except that selection and use go
// through the StartManager (which refuses entries of other areas), pointer
// enter and click act whenever the player last used the mouse (a touch counts,
// also on the phone), the text wave always stops 0.1 s after deselection, and
// only the texts of children active at creation wave.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_event.h"
#include "menus/menu_entry.h"
#include "menus/start_area_type.h"
#include "platform/achievement_type.h"
#include "presentation/sound_effect_type.h"

class StartAreaButton;

struct StartAreaNavigation {
  engine::Ref<StartAreaButton> selectOnUp;
  engine::Ref<StartAreaButton> selectOnDown;
};

class StartAreaButton : public MenuEntry, public engine::IPointerEnterHandler, public engine::IPointerClickHandler {
 public:
  // Scene content.
  StartAreaType area = StartAreaType::None;
  StartAreaNavigation _navigationInfo;
  bool _overrideSelectedButton = false;
  engine::Ref<StartAreaButton> _buttonToSelectOverride;
  engine::UiEvent _onClick;
  engine::UiEvent _onLeft;
  engine::UiEvent _onRight;
  SoundEffectType _soundEffect = SoundEffectType::UIConfirm;

  void Awake() override;

  void UseClick();
  void UseLeft();
  void UseRight();
  StartAreaButton* GetNextButtonUp();
  StartAreaButton* GetNextButtonDown();

  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnPointerClick(engine::PointerEventData& e) override;
};

// A credits camera node's speed and the achievement unlocked on reaching it
// (_COUNT: none).
class SpeedComponent : public engine::Component {
 public:
  float Speed = 0.01f;
  KWB::AchievementType AchievementToUnlock = KWB::AchievementType::_COUNT;
};
