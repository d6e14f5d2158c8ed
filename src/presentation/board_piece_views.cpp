/*
 * Applies board state to the small parts of a view: it switches rails, hat layers and effects on
 * and off, sets rotations and starts particles. Nearly all of it runs on request; only the oven
 * puff polls, reading its piece from the material controller on the same object. An icon request
 * takes a hat from the pool, poses it under its container and passes the type on to the hat's
 * IconView, which shows and colours the layers.
 */
#include "presentation/board_piece_views.h"
#include "gameplay/gameplay_manager.h"

#include <glm/gtc/quaternion.hpp>

#include "board/utilities.h"
#include "engine/render/renderer.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/world_view_data_manager.h"

namespace {
// Empty references are accepted, so a view may lack some of the parts.
void Show(const engine::Ref<engine::GameObject>& piece, bool shown) {
  if (piece) piece->SetActive(shown);
}
}  // namespace

void BeltView::SetEdgeState(const ConveyorEdgeState& state) {
  edgeState = state;
  Show(entranceBeltEdge, state.showEntrance);
  Show(exitBeltEdge, state.showExit);
  Show(leftBeltEdge, state.showLeft);
  Show(rightBeltEdge, state.showRight);
  // Both corner pieces of a side follow that side's rail alone; the entrance and exit rails do not
  // affect them.
  Show(exitLeftRoundyBit, !state.showLeft);
  Show(entranceLeftRoundyBit, !state.showLeft);
  Show(exitRightRoundyBit, !state.showRight);
  Show(entranceRightRoundyBit, !state.showRight);
}

// Only this overload records the orientation; the wall and plain angle overloads turn the view and
// leave the field as it was.
void RotatableObject::RotateObject(Orientation o) {
  orientation = o;
  RotateObject(Utilities::GetRotationForOrientation(o));
}

void RotatableObject::RotateObject(float zValue) {
  // Without a separate view object the component turns its own object.
  engine::GameObject* view = _viewObject ? _viewObject.get() : &gameObject();
  glm::vec3 euler = glm::degrees(glm::eulerAngles(view->transform().rotation()));
  // zValue replaces the current z angle and is not added to it. The angles pass through degrees
  // because zValue is in degrees, while glm::quat takes radians.
  view->transform().SetRotation(glm::quat(glm::radians(glm::vec3(euler.x, euler.y, zValue))));
}

void RotatableObject::RotateObject(CornerWallOrientations o) {
  RotateObject(Utilities::GetZRotationForCornerOrientation(o));
}

void RotatableObject::RotateObject(SideWallOrientations o) { RotateObject(Utilities::GetZRotationForWallOrientation(o)); }

void IconView::Awake() {
  auto own = [](const engine::Ref<engine::GameObject>& layer) -> engine::Material* {
    if (!layer) return nullptr;
    auto* r = layer->GetComponent<engine::Renderer>();
    return r ? r->material(0) : nullptr;
  };
  // SetIcon colours through these cached pointers, so before Awake it can switch layers but not
  // colour them. A layer without an object or renderer gives null and is skipped.
  _cakeMaterial = own(_cakeIcon);
  _frostingMaterial = own(_frostingIcon);
  _sprinklesMaterial = own(_sprinklesIcon);
  _whippedCreamMaterial = own(_whippedCreamIcon);
  _cherryMaterial = own(_cherryIcon);
}

void IconView::SetIcon(StationType type) {
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  const int t = static_cast<int>(type);
  const bool any = type == StationType::Any;
  auto layer = [&](const engine::Ref<engine::GameObject>& icon, engine::Material* m, bool shown,
                   const engine::Color& c, const engine::Color& e) {
    Show(icon, shown);
    if (!shown || !m || !look) return;
    m->SetColorValue(c);
    m->SetColor(EMISSION_PROPERTY_ID(), e);
  };
  // With no current world nothing changes, not even which layers are shown.
  if (look) {
    // The thresholds stack the layers: a type of value 8 shows cream, sprinkles, frosting and
    // cake, but no cherry, which needs 16 or more.
    layer(_cherryIcon, _cherryMaterial, t >= 16 && t <= 254, look->colorCherryLight, look->emissiveCherryLight);
    layer(_whippedCreamIcon, _whippedCreamMaterial, t >= 8 && !any, look->colorWhippedCream,
          look->emissiveWhippedCream);
    layer(_sprinklesIcon, _sprinklesMaterial, t >= 4 && !any, look->colorSprinkles, look->emissiveSprinkles);
    layer(_frostingIcon, _frostingMaterial, t >= 2 && !any, look->colorFrosting, look->emissiveFrosting);
    Show(_cakeIcon, !any);
    if (_cakeMaterial) {
      _cakeMaterial->SetColorValue(look->colorCake);
      _cakeMaterial->SetColor(EMISSION_PROPERTY_ID(), look->emissiveCake);
    }
  }
}

void IconController::SetIcon(StationType stationType, Orientation orientation) {
  // The old hat goes back first, so at most one is held, and none if no new one can be had.
  if (_currentHat) Pooling::InstancePool::ReleaseObj(_currentHat.get());
  _currentHat = nullptr;
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  if (look && look->hatTemplate) {
    if (engine::GameObject* hat = Pooling::InstancePool::GetObj(look->hatTemplate)) {
      _currentHat = hat;
      engine::Transform& t = hat->transform();
      if (iconContainer) t.SetParent(&iconContainer->transform(), false);
      // A pooled hat may carry the pose of its last use, so all three local values are set again.
      t.localPosition = glm::vec3(0.0f);
      t.localRotation = glm::quat(1, 0, 0, 0);
      t.localScale = glm::vec3(1.0f);
    }
  }
  if (rotationHandle) {
    float angle = Utilities::GetRotationForOrientation(orientation);
    // This turn is about the handle's local y axis, and it is made even when there is no hat.
    rotationHandle->transform().localRotation = glm::quat(glm::radians(glm::vec3(0.0f, angle, 0.0f)));
  }
  if (_currentHat) {
    if (auto* view = _currentHat->GetComponent<IconView>()) view->SetIcon(stationType);
  }
}

void PlayParticlesOnOvenFirstUse::Update() {
  if (!GameplayManager::isPlaying) return;
  // OnEnable clears the piece, so it is fetched on the first playing frame; if the controller has
  // none yet, the next frame tries again.
  if (!_startPoint) {
    if (auto* controller = GetComponent<StartStationMaterialController>()) _startPoint = controller->boardPiece();
    if (!_startPoint) return;
  }
  // Only a rise puffs: a restart sets the count back to 0 quietly.
  const std::int32_t delivered = _startPoint->NumberOfDeliveredDonuts;
  // A jump from 0 to 3 within one frame plays the particles once, not three times.
  if (delivered > _donutsDelivered) {
    for (const auto& ps : particleSystems) {
      if (ps) ps->Play();
    }
  }
  // A fall is stored too: after a drop from 5 to 0, the next delivery puffs at 1 instead of
  // waiting for 6.
  _donutsDelivered = delivered;
}

void TeleporterEffectsController::Initialize(int teleporterId) {
  // All are hidden first because a reused view may still show another id's effect. Id 3 then shows
  // entry 2, while 0 or an id beyond the list leaves all hidden.
  for (const auto& effect : teleporterEffects) Show(effect, false);
  if (teleporterId >= 1 && teleporterId <= static_cast<int>(teleporterEffects.size())) {
    Show(teleporterEffects[teleporterId - 1], true);
  }
}
