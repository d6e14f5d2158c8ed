#pragma once
// A 3D view inside a UI rectangle (the donut icons of an objective row): what
// `camera` sees of the renderers and particle systems on its culling mask's
// layers, drawn at this element's place in the canvas's order, over what the
// UI drew before it and clipped to the rectangle. Depth is cleared inside the
// rectangle first, so the scene behind the UI never hides the meshes. The
// camera frames the rectangle's aspect; keep its component disabled and its
// layers out of the main camera's mask, so the meshes show only here.
// A fully faded element (colour or canvas group alpha 0) draws nothing.

#include "engine/core/object.h"
#include "engine/render/render_backend.h"
#include "engine/ui/graphic.h"

namespace engine {

class Camera;

// What a mesh view hands the UI renderer: the view, its rectangle in UI
// screen pixels.
struct UiSceneViewDraw final : UiCustomDraw {
  CameraView view;
};

class UiMeshView : public Graphic {
 public:
  UiMeshView() { raycastTarget = false; }
  Ref<Camera> camera;

  void PopulateDraw(UiDrawList& list) override;
};

}  // namespace engine
