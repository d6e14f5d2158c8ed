#pragma once
// Draws the UI over the GL renderer's frame: the UI hands its draw list over
// before the scene is drawn (DrawUi keeps a copy), and the scene renderer calls
// back after its cameras, into the same frame buffer, so the window and
// screenshots show both. While it lives it is the UI's renderer and keeps the
// UI's screen (size, safe area, DPI) equal to the render Screen each frame.
//
// Text materials ("UI/Text") draw the font material's properties: the face
// colour, an outline ("_OutlineColor", "_OutlineWidth"), an underlay
// ("_UnderlayColor", "_UnderlayOffsetX", "_UnderlayOffsetY", "_UnderlayDilate"),
// a specular highlight on the glyphs' upper edges ("_SpecularColor") and a
// reflection tint on the lower outline ("_ReflectOutlineColor"). Widths and
// offsets are in atlas texels, so they scale with the font size; colours that
// are black add no highlight or reflection. "UI/Scrim" and "UI/Gradient" draw
// as their ui_draw.h note says. Everything else draws texture times vertex
// colour times the material's "_Color" (white when unset).
//
// World graphics (WorldText) draw first, with the main camera, tested against
// the scene's depth and not writing it. Mesh views (UiMeshView) draw through
// the scene renderer at their place in the list, inside their rectangle.

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui_draw.h"

namespace engine {
class Camera;
struct UiSceneViewDraw;
}

namespace engine::gl {

class GlRenderer;

class GlUiRenderer final : public IUiRenderer {
 public:
  GlUiRenderer(Engine& engine, GlRenderer& target);
  ~GlUiRenderer() override;
  GlUiRenderer(const GlUiRenderer&) = delete;
  GlUiRenderer& operator=(const GlUiRenderer&) = delete;

  bool ok() const { return ok_; }
  void DrawUi(const UiDrawList& list, glm::vec2 screenSize) override;
  int lastDrawCalls() const { return drawCalls_; }

 private:
  struct GpuVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::u8vec4 color;
    // The glyph's box in the atlas; effects never sample outside it.
    glm::vec4 uvRect;
  };
  struct GpuTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    std::uint64_t lastFrame = 0;
  };
  struct Program {
    GLuint id = 0;
    GLint toClip = -1, textured = -1, color = -1, faceColor = -1, outlineColor = -1, outlineWidth = -1, underlayColor = -1;
    GLint underlayOffset = -1, underlayDilate = -1, specularColor = -1, reflectOutlineColor = -1;
    GLint size = -1, multiplyColor = -1, colorTop = -1, colorBottom = -1;
  };

  void Draw(int width, int height);
  // toClip maps the list's positions to clip space; screen is the UI's size in
  // pixels, for the views it places by pixel.
  void DrawList(const UiDrawList& list, const glm::mat4& toClip, glm::vec2 screen, bool depthTest, int width, int height);
  void DrawSceneView(const UiSceneViewDraw& draw, glm::vec2 screen, int width, int height);
  GLuint TextureFor(const UiTexture* texture);
  void CollectGarbage();

  Engine& engine_;
  GlRenderer& target_;
  Engine::HookId screenHook_ = 0;
  bool ok_ = false;
  Program default_, text_, scrim_, gradient_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
  UiDrawList pending_;
  UiDrawList world_;
  // The main camera as the UI's draw list was taken (live until the frame is drawn).
  const Camera* worldCamera_ = nullptr;
  glm::mat4 worldViewProj_{1.0f};
  glm::vec2 screenSize_{0.0f};
  std::uint64_t frame_ = 0;
  int drawCalls_ = 0;
  std::vector<GpuVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace engine::gl
