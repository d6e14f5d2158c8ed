#pragma once
// IntroCinematicAnimationController: on a cinematic's root, the target of its
// timeline events: DisableScrim (the intro lets the scrim go) and
// KickOffCredits (the outro starts the credits roll on the title screen).

#include "engine/core/component.h"

class IntroCinematicAnimationController : public engine::Component {
 public:
  void DisableScrim();
  void KickOffCredits();
};
