#pragma once
// A rich text placed in the 3D scene: laid out from its object's origin with
// the UI's text layout and font materials, one font-size unit per world unit
// before the transform's scale. The main camera draws it against the scene's
// depth (hidden behind nearer geometry, never hiding it), after the scene and
// before the canvases. Under a canvas it still draws in the scene, not on the
// canvas.

#include "engine/text/rich_text.h"

namespace engine {

class WorldText : public RichText, public IWorldGraphic {
 public:
  WorldText() { raycastTarget = false; }
  glm::vec3 WorldPosition() const override;
  void PopulateWorldDraw(UiDrawList& list) override;
  // The canvas pass draws nothing of it.
  void PopulateDraw(UiDrawList&) override {}

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
