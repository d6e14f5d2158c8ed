#pragma once
// DonutBoxView: one world's box on the world-select view. It fills its donut
// slots from the progress (a topped donut for a completed stage, a plain one
// for an available stage, an empty cake otherwise, and a lock on stages the
// kiosk demo leaves out), opens and closes through its animator, and keeps
// the highlight on the selected stage's button.
//
// The box subscribes to EvStageSelected when it is enabled, before its
// children (the engine enables a parent first), so its handler deselects the
// old button before the buttons' own handlers highlight the new one.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/animator.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/text/world_text.h"
#include "presentation/donut_view.h"
#include "presentation/world_button_controller.h"

struct EvStageSelected;

class DonutBoxView final : public engine::Component {
 public:
  static constexpr const char* TIME_PARAM = "Time";
  static constexpr const char* CLOSED_PARAM = "Closed";

  // Scene content.
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::Renderer> _boxRenderer;
  engine::Ref<engine::ParticleSystem> _cloudParticles;
  engine::Ref<engine::WorldText> _worldDisplay;
  // One per donut slot, in donut order; a slot may have none.
  std::vector<engine::Ref<engine::Renderer>> lockVisuals;
  std::string boxTerm;
  // The title while the kiosk serves the demo worlds; boxTerm when this is empty or has no text.
  std::string demoBoxTerm;

  DonutBoxView();

  void InitializeWorld(std::int32_t worldNumber);
  // "Closed" true opens the box: the lid's clip is authored that way round.
  void OpenBox(float timeMultiplier);
  void CloseBox(float timeMultiplier);
  void EnableButtons();
  void DisableButtons();

  bool closed() const { return _closed; }
  int selectedButton() const { return _selectedButton; }
  const std::vector<engine::Ref<DonutView>>& donuts() const { return _donuts; }
  const std::vector<engine::Ref<WorldButtonController>>& worldButtons() const { return _worldButtons; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void FindSlots();
  void OnStageSelected(const EvStageSelected&);

  bool _closed = false;
  // Found once among the children, in hierarchy order (slot i is stage i + 1).
  std::vector<engine::Ref<DonutView>> _donuts;
  std::vector<engine::Ref<WorldButtonController>> _worldButtons;
  bool _slotsFound = false;
  int _selectedButton = -1;

  const int COLOR_PROPERTY_ID, EMISSION_PROPERTY_ID;
};
