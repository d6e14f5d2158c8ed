#include "engine/render/gl/gl_renderer.h"

namespace engine::gl {

void GlRenderer::DrawSceneView(const CameraView& view) {
  if (!ok_ || !drawing_ || view.width <= 0 || view.height <= 0) return;
  // The shadow map was fitted to the frame's own cameras.
  ShadowQuality shadows = shadowMode_;
  shadowMode_ = ShadowQuality::Disable;
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  DrawCamera(view, *drawing_, glm::mat4(1.0f), false);
  glDisable(GL_CULL_FACE);
  shadowMode_ = shadows;
}

}  // namespace engine::gl
