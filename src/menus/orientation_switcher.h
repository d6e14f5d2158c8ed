#pragma once
// OrientationSwitcher: on a canvas, shows the landscape or the portrait
// layout (or a tablet variant where the scene has one) and sets the canvas
// scaler's reference resolution and match for it, on creation and on every
// size change. A canvas with no size yet (early start-up) waits for one.

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

class OrientationSwitcher : public engine::UIBehaviour {
 public:
  static constexpr float TABLETRATIOCUTOFF = 1.5f;
  static constexpr float LANDSCAPE_MATCH = 0.2f;
  static constexpr float PORTRAIT_MATCH = 0.8f;

  // Scene content: taken from the object and its children named "Landscape",
  // "Portrait", "LandscapeTablet" and "PortraitTablet" when not set.
  engine::Ref<engine::RectTransform> rectTransform;
  engine::Ref<engine::CanvasScaler> canvasScalar;
  engine::Ref<engine::GameObject> landscape;
  engine::Ref<engine::GameObject> portrait;
  engine::Ref<engine::GameObject> landscapeTablet;
  engine::Ref<engine::GameObject> portraitTablet;
  glm::vec2 landscapeRR{1920.0f, 1080.0f};
  glm::vec2 portraitRR{1080.0f, 1980.0f};

  void Awake() override;
  void OnRectTransformDimensionsChange() override;
  void ApplyOrientation();

 private:
  void FillMissingReferences();
};
