#pragma once
// Two small selection helpers for plain UI controls: SelectOnHighlight selects
// its object when the pointer enters it (not on the phone build) and clears
// the highlight when deselected; SelectOnEnable selects a control when enabled.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"

class SelectOnHighlight : public engine::Component, public engine::IPointerEnterHandler, public engine::IDeselectHandler {
 public:
  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnDeselect(engine::BaseEventData& e) override;
};

class SelectOnEnable : public engine::Component {
 public:
  engine::Ref<engine::Selectable> _selectable;
  void OnEnable() override;
};
