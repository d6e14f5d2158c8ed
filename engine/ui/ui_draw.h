#pragma once
// What the UI hands to a renderer: textured, coloured triangles in screen
// pixels (origin bottom left), batched per texture and material, in drawing
// order. The UI builds these lists without any graphics API; a renderer
// implements IUiRenderer and uploads textures when their version changes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_types.h"

namespace engine {

// CPU pixels, RGBA 8 bits per channel, rows bottom up. Bump `version` after
// writing the pixels so renderers upload them again.
struct UiTexture {
  UiTexture(int w, int h);
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t version = 1;
  const std::uint64_t id;
};

struct Sprite {
  std::shared_ptr<UiTexture> texture;
  UiRect uv{0.0f, 0.0f, 1.0f, 1.0f};
  // Natural size in pixels; the preferred size of an image showing it.
  glm::vec2 size{0.0f};
};

// A shader name and its properties. The GL renderer knows these shaders:
//   "UI/Default"   texture times vertex colour times "_Color" (white when unset).
//   "UI/Text"      glyph coverage with the font material's face, outline,
//                  underlay, specular and reflection colours.
//   "UI/Scrim"     multiplies what is already drawn under the image by
//                  "_MultiplyColor" (white: no tint) and a dimming from "_Size"
//                  (0 none to 2 full, 40 % of the brightness kept), as the
//                  scene's "Glaze/Scrim"; the image's colour and texture are
//                  not used.
//   "UI/Gradient"  "_ColorBottom" at the rectangle's bottom to "_ColorTop" at
//                  its top, alpha times the vertex alpha.
// Any other name draws as "UI/Default".
class UiMaterial {
 public:
  explicit UiMaterial(std::string shader = "UI/Default") : shader(std::move(shader)) {}
  std::string shader;

  void SetColor(const std::string& name, glm::vec4 value) { colors_[name] = value; }
  glm::vec4 GetColor(const std::string& name) const;
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name) const;
  bool HasProperty(const std::string& name) const { return colors_.contains(name) || floats_.contains(name); }
  const std::map<std::string, glm::vec4>& colors() const { return colors_; }
  const std::map<std::string, float>& floats() const { return floats_; }

 private:
  std::map<std::string, glm::vec4> colors_;
  std::map<std::string, float> floats_;
};

struct UiVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::u8vec4 color{255};
};

// Drawing that is not triangles (a 3D view inside a rectangle); the renderer
// draws it at its place in the order. A renderer that does not know the kind
// skips it.
struct UiCustomDraw {
  virtual ~UiCustomDraw() = default;
};

struct UiDrawCommand {
  // Set on a command of its own, without vertices.
  std::shared_ptr<const UiCustomDraw> custom;
  // Null: a plain white texture.
  std::shared_ptr<const UiTexture> texture;
  std::shared_ptr<const UiMaterial> material;
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  // Screen pixels outside this rectangle stay untouched (a RectMask above).
  std::optional<UiRect> clip;
};

class UiDrawList {
 public:
  // The clip rectangle of the commands added from now on.
  void SetClip(std::optional<UiRect> clip) { clip_ = clip; }
  const std::optional<UiRect>& clip() const { return clip_; }
  // Starts a new command unless the last one has the same texture and material.
  UiDrawCommand& Batch(const std::shared_ptr<const UiTexture>& texture, const std::shared_ptr<const UiMaterial>& material);
  // corners: bottom left, top left, top right, bottom right.
  void AddQuad(const std::shared_ptr<const UiTexture>& texture, const std::shared_ptr<const UiMaterial>& material,
               const glm::vec3 corners[4], const glm::vec2 uvs[4], const glm::u8vec4 colors[4]);
  void AddCustom(std::shared_ptr<const UiCustomDraw> custom);
  // A convex polygon as a fan around its first point.
  void AddFan(const std::shared_ptr<const UiMaterial>& material, const std::vector<glm::vec3>& points, glm::u8vec4 color);

  const std::vector<UiDrawCommand>& commands() const { return commands_; }
  void Clear() {
    commands_.clear();
    clip_.reset();
  }
  std::size_t QuadCount() const;

 private:
  std::vector<UiDrawCommand> commands_;
  std::optional<UiRect> clip_;
};

glm::u8vec4 ToColor32(glm::vec4 color);

// Something drawn with the UI's materials but placed in the 3D scene (world
// text): the renderer draws these with the main camera, against the scene's
// depth, before the canvases. Positions it adds are in world units.
class IWorldGraphic {
 public:
  virtual ~IWorldGraphic() = default;
  virtual glm::vec3 WorldPosition() const = 0;
  virtual void PopulateWorldDraw(UiDrawList& list) = 0;
};

class IUiRenderer {
 public:
  virtual ~IUiRenderer() = default;
  virtual void DrawUi(const UiDrawList& list, glm::vec2 screenSize) = 0;
};

// Hooks the UI into the running engine's frame: before drawing, canvases are
// brought up to date and, with a renderer set, drawn in sorting order. This
// runs first in the Render phase, before the scene is drawn, so renderers that
// must draw the UI over the scene keep the list until then.
class UiSystem {
 public:
  static void SetRenderer(IUiRenderer* renderer);
  static void EnsureHooked();
  // Every enabled canvas, lowest sorting order first.
  static void BuildDrawList(UiDrawList& list);

  // Live world graphics register themselves while enabled.
  static void AddWorldGraphic(IWorldGraphic* graphic);
  static void RemoveWorldGraphic(IWorldGraphic* graphic);
  // Farthest from `eye` first: they blend without writing depth.
  static void BuildWorldDrawList(UiDrawList& list, glm::vec3 eye);
};

}  // namespace engine
