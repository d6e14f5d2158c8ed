#pragma once
// The smaller parts of board piece views: belt rails, turning a view to an
// orientation, the hat icon of pushers and exits, particle puffs, the oven's
// first-delivery puff and the teleporter's id effect.

#include <functional>
#include <memory>
#include <vector>

#include "board/board_types.h"
#include "board/start_point.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "presentation/board_view_types.h"

class BeltView final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> entranceBeltEdge, exitBeltEdge, leftBeltEdge, rightBeltEdge;
  engine::Ref<engine::GameObject> exitLeftRoundyBit, exitRightRoundyBit, entranceRightRoundyBit, entranceLeftRoundyBit;
  ConveyorEdgeState edgeState;

  // The rails by the state; the corner pieces where a side rail is not.
  void SetEdgeState(const ConveyorEdgeState& state);
};

// Turns a view about the board's normal.
class RotatableObject final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _viewObject;
  Orientation orientation = Orientation::None;

  void RotateObject(Orientation orientation);
  // World Euler angles (current x, current y, zValue), in degrees.
  void RotateObject(float zValue);
  void RotateObject(CornerWallOrientations orientation);
  void RotateObject(SideWallOrientations orientation);
};

// The stacked donut layers of a hat; each layer has its own material.
class IconView final : public engine::Component {
 public:
  static int EMISSION_PROPERTY_ID() { return engine::ShaderProperty::EmissionColor(); }
  engine::Ref<engine::GameObject> _cakeIcon, _frostingIcon, _sprinklesIcon, _whippedCreamIcon, _cherryIcon;

  void Awake() override;
  // Shows the layers of `type` in the current world's colours (Any shows none).
  void SetIcon(StationType type);

  engine::Material* cakeMaterial() const { return _cakeMaterial; }
  engine::Material* cherryMaterial() const { return _cherryMaterial; }

 private:
  engine::Material* _cakeMaterial = nullptr;
  engine::Material* _frostingMaterial = nullptr;
  engine::Material* _sprinklesMaterial = nullptr;
  engine::Material* _whippedCreamMaterial = nullptr;
  engine::Material* _cherryMaterial = nullptr;
};

// The hat of a pusher or exit view.
class IconController final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> iconContainer;
  engine::Ref<engine::GameObject> rotationHandle;
  engine::Ref<engine::GameObject> _currentHat;

  void SetIcon(StationType stationType, Orientation orientation);
};

class ParticleView final : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> _particleSystem;
  void PlayParticle() {
    if (_particleSystem) _particleSystem->Play();
  }
};

// Puffs an oven's particles each time its delivered count rises while playing.
class PlayParticlesOnOvenFirstUse final : public engine::Component {
 public:
  std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;
  void OnEnable() override {
    _startPoint.reset();
    _donutsDelivered = 0;
  }
  void Update() override;

 private:
  std::shared_ptr<StartPoint> _startPoint;
  std::int32_t _donutsDelivered = 0;
};

class TeleporterEffectsController final : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> teleporterEffects;
  // Shows effect teleporterId - 1, hides the others.
  void Initialize(int teleporterId);
};
