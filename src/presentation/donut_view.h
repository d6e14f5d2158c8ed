#pragma once
// DonutView: one donut's view on the board, in a world-select box or in the
// objective display. It shows the cake and the layers a topping mask asks
// for, eases from cell to cell (snapping on a jump such as a teleport), and
// fires the animator triggers of a donut appearing and leaving.

#include <functional>
#include <memory>

#include "board/donut.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/render/animator.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "presentation/world_view_data.h"

class DonutView final : public engine::Component {
 public:
  // Squared distance in cells beyond which a move is a jump.
  static constexpr float TELEPORT_THRESHOLD = 1.1f;
  static constexpr const char* SPAWN_IN_TRIGGER = "spawnIn";
  static constexpr const char* SPAWN_OUT_SUCCESS_TRIGGER = "spawnOutSuccess";
  static constexpr const char* SPAWN_OUT_FAILURE_TRIGGER = "spawnOutFailure";
  static constexpr const char* SPEED_MULTIPLIER_PARAM = "speedMultiplier";
  using Curve = std::function<float(float)>;

  engine::Ref<engine::GameObject> _cakeView, _frostingView, _sprinklesView, _creamView, _cherryView;
  engine::Ref<engine::Renderer> _cakeRenderer, _frostingRenderer, _sprinklesRenderer, _whippedCreamRenderer,
      _cherryRederer;
  std::shared_ptr<engine::Material> _emptyCakeMaterial;
  // What a turn about the board normal turns: the cell's middle, so a turned
  // donut stays on its cell (the view's root has its pivot at the cell corner).
  engine::Ref<engine::GameObject> _turnObject;

  void UpdateDonutToppings(const Donut& donut) { ShowDonutWithToppings(donut.VisitedStationsBits()); }
  void UpdateDonutToppings(std::uint8_t toppingBits) { ShowDonutWithToppings(toppingBits); }
  void ShowDonutWithToppings(std::uint8_t toppingBits);
  void SetDonutPosition(const Donut& donut);
  // Replaces a running move.
  void MoveDonutIntoPosition(std::shared_ptr<const Donut> donut, float time, Curve lerpCurve);
  void SpawnInDonut();
  void CheckSpawnOutAnimation(const Donut& donut);
  void CheckSetTeleportSpawnOutAnimation(const Donut& donut);
  // World-select colours, through the shared property block.
  void UpdateColors(const WorldViewData& worldData, bool donutEmpty);

  engine::Animator* animator() const { return _animator.get(); }
  // The turn about the board normal, in degrees.
  void SetTurn(float degrees);
  float turn() const;

  void Awake() override;
  void OnDisable() override { _move = {}; }
  void Update() override;

 private:
  engine::Routine Move(std::shared_ptr<const Donut> donut, float time, Curve curve);
  void Trigger(const char* name);

  engine::Ref<engine::Animator> _animator;
  float _cachedSpeedModifier = 0.0f;
  engine::RoutineHandle _move;
  // The cake renderer's own material, put back when the cake is no longer empty.
  std::shared_ptr<engine::Material> _cakeMaterial;
};
