/*
 * Chooses one of up to four child layouts from the canvas size and sets the scaler to suit.
 * Creation and size changes both lead to ApplyOrientation, which works everything out afresh from
 * the current size, so it can be called repeatedly. References already set are kept; only empty
 * ones are looked up by name.
 */
#include "menus/orientation_switcher.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace {

engine::GameObject* Child(engine::GameObject& parent, const char* name) {
  engine::Transform* t = parent.transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}

// Touches the object only when its own active flag differs, so a resize within the same
// orientation switches nothing.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object && object->activeSelf() != active) object->SetActive(active);
}

}  // namespace

void OrientationSwitcher::FillMissingReferences() {
  if (!rectTransform) rectTransform = gameObject().GetComponent<engine::RectTransform>();
  if (!canvasScalar) canvasScalar = gameObject().GetComponent<engine::CanvasScaler>();
  if (!landscape) landscape = Child(gameObject(), "Landscape");
  if (!portrait) portrait = Child(gameObject(), "Portrait");
  if (!landscapeTablet) landscapeTablet = Child(gameObject(), "LandscapeTablet");
  if (!portraitTablet) portraitTablet = Child(gameObject(), "PortraitTablet");
}

void OrientationSwitcher::Awake() {
  FillMissingReferences();
  // Only these two layouts are required; the tablet ones may be absent.
  if (!landscape || !portrait) {
    engine::Log::Error("Menus", "Landscape or Portrait view missing in OrientationSwitcher");
    gameObject().SetActive(false);
    return;
  }
  ApplyOrientation();
}

void OrientationSwitcher::OnRectTransformDimensionsChange() { ApplyOrientation(); }

void OrientationSwitcher::ApplyOrientation() {
  if (!landscape || !portrait) return;
  FillMissingReferences();
  if (!rectTransform) return;
  const glm::vec2 size = rectTransform->size();
  const float w = size.x;
  const float h = size.y;
  if (w <= 0.0f || h <= 0.0f) return;  // no size yet
  // A square canvas counts as landscape.
  const bool isPortrait = h > w;
  if (engine::CanvasScaler* scaler = canvasScalar.get()) {
    scaler->referenceResolution = isPortrait ? portraitRR : landscapeRR;
    scaler->matchWidthOrHeight = isPortrait ? PORTRAIT_MATCH : LANDSCAPE_MATCH;
  }
  // Long side over short side, so orientation does not matter: 2048 x 1536 gives 1.33, a tablet,
  // while 1920 x 1080 gives 1.78.
  const bool tablet = std::max(w, h) / std::min(w, h) < TABLETRATIOCUTOFF;
  // Both tablet layouts must exist, or turning the device could leave nothing to show.
  if (tablet && landscapeTablet && portraitTablet) {
    SetActive(landscape, false);
    SetActive(portrait, false);
    SetActive(landscapeTablet, !isPortrait);
    SetActive(portraitTablet, isPortrait);
  } else {
    SetActive(landscapeTablet, false);
    SetActive(portraitTablet, false);
    SetActive(landscape, !isPortrait);
    SetActive(portrait, isPortrait);
  }
}
