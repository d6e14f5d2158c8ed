#pragma once
// WorldButtonController: the stage button of one donut slot in a world-select
// box. It highlights itself when its stage is the selected one and, where a
// mouse (or a finger, which counts as one) is in use, selects its stage when
// the pointer rests on it and starts it when clicked.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/input/callback_list.h"
#include "engine/render/animator.h"
#include "engine/render/physics.h"

struct EvStageSelected;
namespace engine {
class InputSystem;
}

class WorldButtonController final : public engine::Component {
 public:
  static constexpr const char* SELECTED_PARAM = "Selected";

  // Scene content.
  engine::Ref<engine::BoxCollider> clickCollider;
  engine::Ref<engine::Animator> animator;

  void Initialize(std::int32_t stage, bool enabled) {
    _stage = stage;
    _enabled = enabled;
  }
  void SetEnabled(bool enabled) { _enabled = enabled; }
  void SelectStage();
  void DeselectStage();

  bool highlighted() const { return _highlighted; }
  bool enabled() const { return _enabled; }
  std::int32_t stage() const { return _stage; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void OnStageSelected(const EvStageSelected&);
  bool PointerHits() const;

  bool _highlighted = false;
  std::int32_t _stage = 0;
  bool _enabled = true;
  engine::InputSystem* _player = nullptr;
  engine::CallbackId _controllerChanged = 0;
  bool _isMouseControlled = false;
};
