#pragma once
// The surface over the text box that advances a manually advanced line when
// tapped, as the advance button does.

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

class AdvanceClickCatch : public engine::Component, public engine::IPointerClickHandler {
 public:
  void OnPointerClick(engine::PointerEventData& e) override;
};
