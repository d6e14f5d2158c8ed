/*
 * Keeps the two-colour background gradient in step with the world and sizes its quad to the
 * camera. Awake takes the title's colours and Start applies them; UpdateBackgroundColors then sets
 * up a fade, which FixedUpdate advances and writes out until its time runs out. The gradient goes
 * either to a UI image or to a renderer, as _useImage says, and only the renderer is fitted to the
 * view.
 */
#include "presentation/background_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "events/event_manager.h"
#include "presentation/material_manager.h"
#include "presentation/world_view_data_manager.h"

using namespace engine;

namespace {

// Linear per channel, alpha included: from 0.2 to 0.6 at p = 0.25 gives 0.3. It does not clamp p;
// the caller does.
Color Blend(const Color& from, const Color& to, float p) {
  return {from.r + (to.r - from.r) * p, from.g + (to.g - from.g) * p, from.b + (to.b - from.b) * p,
          from.a + (to.a - from.a) * p};
}

glm::vec4 Vec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

void BackgroundManager::Awake() {
  if (const WorldViewData* title = WorldViewDataManager::GetWorldViewData(0)) {
    _currentTopColor = title->colorBackgroundGradientTop;
    _currentBottomColor = title->colorBackgroundGradientBottom;
    _hasColors = true;
  }
  EventBus::EventManager::Subscribe<&BackgroundManager::OnWorldColorsSet>(this);
}

// Without the title's look the material keeps its own colours until a world's arrive.
void BackgroundManager::Start() {
  if (_hasColors) SetBackgroundColors(_currentTopColor, _currentBottomColor);
}

// Pairs with the subscription in Awake, which registers this object's pointer; it must not stay
// registered once the object is gone.
void BackgroundManager::OnDestroy() { EventBus::EventManager::Unsubscribe<&BackgroundManager::OnWorldColorsSet>(this); }

void BackgroundManager::UpdateBackgroundColors(int world) {
  const WorldViewData* look = WorldViewDataManager::GetWorldViewData(world);
  // A world without a look changes nothing, and a fade already running carries on to its old
  // target.
  if (!look) return;
  // With no title look there is no known starting colour, so the first fade starts from what the
  // material shows now.
  if (!_hasColors) {
    _currentTopColor = MaterialColor(ShaderProperty::ColorTop(), "_ColorTop");
    _currentBottomColor = MaterialColor(ShaderProperty::ColorBottom(), "_ColorBottom");
    _hasColors = true;
  }
  // Starting from the current colours rather than the last target lets a new world interrupt a
  // fade without a jump. The full transition time then starts again.
  _startTopColor = _currentTopColor;
  _startBottomColor = _currentBottomColor;
  _targetTopColor = look->colorBackgroundGradientTop;
  _targetBottomColor = look->colorBackgroundGradientBottom;
  _time = TRANSITION_TIME;
}

// Reads the colour from whichever output is in use: the UI material by property name, the renderer
// by shader id, which is why both are passed. With nothing to read, the colour is clear.
Color BackgroundManager::MaterialColor(int id, const char* name) const {
  if (_useImage) {
    if (!_image || !_image->material) return Color::clear();
    glm::vec4 c = _image->material->GetColor(name);
    return {c.r, c.g, c.b, c.a};
  }
  if (!_backgroundRenderer) return Color::clear();
  return _backgroundRenderer->EffectiveColor(0, id);
}

void BackgroundManager::FixedUpdate() {
  // Between fades _time is zero or below, so nothing is written.
  if (_time <= 0.0f) return;
  _time -= Time::fixedDeltaTime();
  // The last step copies the targets outright, so the fade ends exactly on them however far the
  // step overshoots zero.
  if (_time <= 0.0f) {
    _currentTopColor = _targetTopColor;
    _currentBottomColor = _targetBottomColor;
  } else {
    // _time counts down, so progress is its complement: with a quarter of the transition left, p
    // is 0.75.
    float p = std::clamp(1.0f - _time / TRANSITION_TIME, 0.0f, 1.0f);
    _currentTopColor = Blend(_startTopColor, _targetTopColor, p);
    _currentBottomColor = Blend(_startBottomColor, _targetBottomColor, p);
  }
  SetBackgroundColors(_currentTopColor, _currentBottomColor);
}

void BackgroundManager::SetBackgroundColors(Color top, Color bottom) {
  if (_useImage) {
    if (!_image) return;
    // An image without a material gets a gradient one on the first write; later writes reuse it.
    if (!_image->material) _image->material = std::make_shared<UiMaterial>("UI/Gradient");
    _image->material->SetColor("_ColorTop", Vec(top));
    _image->material->SetColor("_ColorBottom", Vec(bottom));
    return;
  }
  if (!_backgroundRenderer) return;
  MaterialPropertyBlock& block = MaterialManager::propertyBlock();
  // Loads the renderer's present properties first, so that writing the block back changes just the
  // two colours and keeps its other overrides.
  _backgroundRenderer->GetPropertyBlock(block);
  block.SetColor(ShaderProperty::ColorTop(), top);
  block.SetColor(ShaderProperty::ColorBottom(), bottom);
  _backgroundRenderer->SetPropertyBlock(block);
}

void BackgroundManager::LateUpdate() {
  // Refitting on each late update follows changes in field of view, aspect or distance.
  if (!_useImage) FitToCamera();
}

// A unit quad under the camera, scaled to cover the view at its distance.
void BackgroundManager::FitToCamera() {
  if (!_backgroundRenderer) return;
  Transform& quad = _backgroundRenderer->transform();
  Transform* parent = quad.parent();
  // The camera must sit on the quad's direct parent; otherwise the scale is left alone. That
  // parentage is also what makes the quad's local z its distance from the camera.
  auto* camera = parent ? parent->gameObject().GetComponent<Camera>() : nullptr;
  if (!camera) return;
  // A quad nearer than the near plane is sized as if it lay on it, which also keeps a zero or
  // negative z from giving a useless height.
  float distance = std::max(quad.localPosition.z, camera->nearClipPlane);
  // The view's height at that distance, with the field of view turned from degrees to radians. At
  // 60 degrees and distance 10 it is 2 * 10 * tan(30°), about 11.55, or 11.66 with the margin
  // below.
  float height = 2.0f * distance * std::tan(camera->fieldOfView * 0.5f * 0.017453292f);
  // A hair over, so no edge pixel shows the clear colour.
  float margin = 1.01f;
  quad.localScale = glm::vec3(height * camera->aspect() * margin, height * margin, 1.0f);
}
