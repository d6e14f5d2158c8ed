/*
 * Turns a donut's state into what is seen: layers switched on and off, a position in cell units, a
 * rotation, animator triggers and renderer colours. A move runs as a routine held in one handle,
 * so a new request cancels the one in progress, and its end hands over to the removal triggers.
 * Recolouring goes through a property block shared with other code, so each renderer's values are
 * loaded, changed and stored before the next renderer is touched.
 */
#include "presentation/donut_view.h"
#include "gameplay/gameplay_manager.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/time.h"
#include "presentation/material_manager.h"

namespace {
void Show(const engine::Ref<engine::GameObject>& layer, bool shown) {
  if (layer) layer->SetActive(shown);
}
}  // namespace

void DonutView::Awake() {
  if (auto found = gameObject().GetComponentsInChildren<engine::Animator>(true); !found.empty()) {
    _animator = found.front();
  }
}

// Mask 10 (8 + 2) shows cream and frosting on the cake; mask 0 leaves the bare cake. Clearing the
// layers first drops toppings from an earlier mask, and bit 1 switches no layer here.
void DonutView::ShowDonutWithToppings(std::uint8_t bits) {
  Show(_frostingView, false);
  Show(_sprinklesView, false);
  Show(_creamView, false);
  Show(_cherryView, false);
  Show(_cakeView, true);
  if (bits & 16) Show(_cherryView, true);
  if (bits & 8) Show(_creamView, true);
  if (bits & 4) Show(_sprinklesView, true);
  if (bits & 2) Show(_frostingView, true);
}

void DonutView::SetTurn(float degrees) {
  engine::Transform& t = _turnObject ? _turnObject->transform() : transform();
  t.localRotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
}

// Undoes SetTurn: a turn about z keeps the sine and cosine of the half angle in z and w, so for 90
// degrees atan2 gives 45 and doubling restores 90. This holds for a pure z rotation.
float DonutView::turn() const {
  const glm::quat q = _turnObject ? _turnObject->transform().localRotation : transform().localRotation;
  return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

void DonutView::SetDonutPosition(const Donut& donut) {
  transform().localPosition = glm::vec3(static_cast<float>(donut.X()), static_cast<float>(donut.Y()), 0.0f);
}

// A null donut cancels the running move and leaves the view where it stands.
void DonutView::MoveDonutIntoPosition(std::shared_ptr<const Donut> donut, float time, Curve lerpCurve) {
  if (_move.valid()) StopRoutine(_move);
  _move = {};
  if (!donut) return;
  _move = StartRoutine(Move(std::move(donut), time, std::move(lerpCurve)));
}

engine::Routine DonutView::Move(std::shared_ptr<const Donut> donut, float time, Curve curve) {
  const glm::vec2 start(transform().localPosition);
  const glm::vec2 target(static_cast<float>(donut->X()), static_cast<float>(donut->Y()));
  const glm::vec2 d = target - start;
  // The distance is squared: one cell gives 1 and eases, a diagonal step gives 2 and snaps.
  if (glm::dot(d, d) > TELEPORT_THRESHOLD) {
    transform().localPosition = glm::vec3(target, 0.0f);
    CheckSpawnOutAnimation(*donut);
    _move = {};
    co_return;
  }
  // With a time of zero the loop is skipped, so t / time never divides by zero. The clamp cuts off
  // a curve that overshoots.
  for (float t = 0.0f; t < time; t += engine::Time::deltaTime()) {
    float k = std::clamp(curve ? curve(t / time) : t / time, 0.0f, 1.0f);
    transform().localPosition = glm::vec3(start + d * k, 0.0f);
    co_await engine::NextFrame();
  }
  // The last pass stops short of t == time, so the exact cell is written here before the removal
  // trigger fires.
  transform().localPosition = glm::vec3(target, 0.0f);
  CheckSpawnOutAnimation(*donut);
  _move = {};
}

void DonutView::Trigger(const char* name) {
  if (_animator) _animator->SetTrigger(name);
}

void DonutView::SpawnInDonut() {
  // Set before the trigger so the clip starts at the current speed without waiting for Update.
  if (_animator) _animator->SetFloat(SPEED_MULTIPLIER_PARAM, GameplayManager::speedModifier);
  Trigger(SPAWN_IN_TRIGGER);
}

void DonutView::CheckSpawnOutAnimation(const Donut& donut) {
  switch (donut.DonutRemovalAnimation) {
    case DonutRemovalType::ExitSuccess:
    case DonutRemovalType::TeleportEntrance: Trigger(SPAWN_OUT_SUCCESS_TRIGGER); break;
    case DonutRemovalType::ExitFailure: Trigger(SPAWN_OUT_FAILURE_TRIGGER); break;
    case DonutRemovalType::None: break;
  }
}

void DonutView::CheckSetTeleportSpawnOutAnimation(const Donut& donut) {
  if (donut.DonutRemovalAnimation == DonutRemovalType::TeleportEntrance) Trigger(SPAWN_OUT_SUCCESS_TRIGGER);
}

void DonutView::Update() {
  if (GameplayManager::speedModifier == _cachedSpeedModifier) return;
  _cachedSpeedModifier = GameplayManager::speedModifier;
  if (_animator) _animator->SetFloat(SPEED_MULTIPLIER_PARAM, _cachedSpeedModifier);
}

void DonutView::UpdateColors(const WorldViewData& w, bool donutEmpty) {
  engine::MaterialPropertyBlock& block = MaterialManager::propertyBlock();
  const int color = engine::ShaderProperty::Color(), emission = engine::ShaderProperty::EmissionColor();
  auto paint = [&](engine::Renderer* r, int slot, const engine::Color& c, const engine::Color* e) {
    if (!r) return;
    if (slot < 0) {
      r->GetPropertyBlock(block);
    } else {
      r->GetPropertyBlock(block, slot);
    }
    block.SetColor(color, c);
    if (e) block.SetColor(emission, *e);
    if (slot < 0) {
      r->SetPropertyBlock(block);
    } else {
      r->SetPropertyBlock(block, slot);
    }
  };
  if (engine::Renderer* cake = _cakeRenderer.get()) {
    if (donutEmpty) {
      // Saved once: a second empty call would otherwise store the empty material as the cake's
      // own.
      if (!_cakeMaterial) _cakeMaterial = cake->sharedMaterial();
      cake->SetMaterial(0, _emptyCakeMaterial);
      paint(cake, -1, w.colorEmptyCake, nullptr);
    } else {
      // A view that showed an empty cake before gets its own material back.
      if (_cakeMaterial) cake->SetMaterial(0, std::exchange(_cakeMaterial, nullptr));
      paint(cake, -1, w.colorCake, &w.emissiveCake);
    }
  }
  paint(_frostingRenderer.get(), -1, w.colorFrosting, &w.emissiveFrosting);
  paint(_sprinklesRenderer.get(), -1, w.colorSprinkles, &w.emissiveSprinkles);
  paint(_whippedCreamRenderer.get(), -1, w.colorWhippedCream, &w.emissiveWhippedCream);
  if (engine::Renderer* cherry = _cherryRederer.get()) {
    paint(cherry, -1, w.colorCherryDark, &w.emissiveCherryDark);
    // The whole-renderer colour goes on first; a second material then gets its own block at slot
    // 1.
    if (cherry->materialCount() > 1) paint(cherry, 1, w.colorCherryLight, &w.emissiveCherryLight);
  }
}
