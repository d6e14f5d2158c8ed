#pragma once
// MenuEntry: what a menu entry (MenuButton) and a title entry
// (StartAreaButton) share: the hover sound and the wave of their texts while
// selected (both skipped on the phone build), the wave's stop 0.1 s after
// deselection, and the sound played on use.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_event.h"
#include "presentation/sound_effect_type.h"

class AnimateText;

class MenuEntry : public engine::Component {
 public:
  static constexpr float DESELECT_DELAY = 0.1f;

  void SelectButton();
  void DeselectButton();
  void StartAnimating();
  void StopAnimating();
  bool animating() const;

 protected:
  // The texts that wave: those of every child, or of the children active now.
  void TakeTextAnimations(bool includeInactive);
  // Plays the sound and runs the action; with `onlyWhenBound`, nothing
  // sounds when the action has no listener.
  static void Use(engine::UiEvent& action, SoundEffectType sound, bool onlyWhenBound);

 private:
  engine::Routine StopAnimatingLater();

  std::vector<engine::Ref<AnimateText>> _textAnimations;
};
