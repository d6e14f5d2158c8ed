#pragma once
// Station views: a fixed piece's view animated for what it did in the last
// simulation step (a station stamping, a splitter or turntable switching its
// passage), with the piece's sound, and the rounded corner pieces that blend
// it into the belts around it.

#include <optional>

#include "board/board_piece.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/animator.h"
#include "presentation/board_view_types.h"
#include "presentation/sound_effect_type.h"

class StationViewBase : public engine::Component {
 public:
  static constexpr const char* SPEED_ID = "SpeedMultiplier";

  engine::Ref<engine::Animator> _animator;
  SoundEffectType soundEffectToPlay = SoundEffectType::None;
  float soundEffectDelay = 0.12f;
  bool hasRoundyBits = false;
  engine::Ref<engine::GameObject> exitLeftRoundyBit, exitRightRoundyBit, entranceRightRoundyBit, entranceLeftRoundyBit;

  void AnimateStation(const IBoardPiece& piece);
  void ResetAnimation() { OnResetAnimations(); }
  void SetCornerState(const StationCornerState& state);

  void OnEnable() override;
  void Update() override;

 protected:
  virtual void OnStationEnabled() {}
  virtual void OnResetAnimations() = 0;
  // True when the view showed something.
  virtual bool OnAnimateStations(const IBoardPiece& piece) = 0;
};

// Topping stations and pushers.
class StampingStationView final : public StationViewBase {
 public:
  static constexpr const char* STAMP_ID = "Stamp";

 protected:
  void OnResetAnimations() override;
  bool OnAnimateStations(const IBoardPiece& piece) override;
};

// Splitters and turntables.
class TogglingStationView final : public StationViewBase {
 public:
  enum class IntersectionState : int { BothDown = 0, VerticalDown = 1, HorizontalDown = 2 };
  static constexpr const char* STATE_ID = "State";
  static IntersectionState StateOf(std::optional<bool> toggled) {
    if (!toggled) return IntersectionState::BothDown;
    return *toggled ? IntersectionState::VerticalDown : IntersectionState::HorizontalDown;
  }

  std::optional<bool> currentState() const { return _currentState; }
  // True when `toggled` differs from the shown state, in having a value or in the value.
  bool SetToggleState(std::optional<bool> toggled);

 protected:
  void OnStationEnabled() override { OnResetAnimations(); }
  void OnResetAnimations() override;
  bool OnAnimateStations(const IBoardPiece& piece) override;

 private:
  void ShowState(std::optional<bool> state);
  std::optional<bool> _currentState;
  std::optional<bool> _defaultState = false;
};
