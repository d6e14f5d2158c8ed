/*
 * Draws the UI over a finished scene, in two steps. DrawUi records the canvas list and, when there
 * is a main camera, builds the world-space list and takes that camera's matrix; no GL call is made
 * there. Draw, installed as the target's overlay callback, later sends world text and then the
 * canvases through DrawList, which packs a whole list into one vertex and one index buffer and
 * issues a call per command. Textures are uploaded by TextureFor on first use or a new version and
 * dropped by CollectGarbage once unused.
 */
#include "engine/render/gl/gl_ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "engine/core/log.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_mesh_view.h"

namespace engine::gl {
namespace {

// Scene programs use this location for the instance matrix; the UI has its own vertex array and
// programs, so the two do not meet.
constexpr GLuint kRectAttribute = 4;
constexpr std::uint64_t kKeepUnusedFrames = 120;
// Effects reach at most this far from a glyph, in atlas texels.
constexpr float kMaxEffectTexels = 8.0f;

// The position is in screen pixels or world units, whichever u_toClip expects. All corners of a
// text or gradient quad carry the same a_uvRect, so interpolation leaves it constant across the
// quad.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_uvRect;
uniform mat4 u_toClip;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_uvRect;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_uvRect = a_uvRect;
  gl_Position = u_toClip * vec4(a_position, 1.0);
}
)";

// With u_textured off the texel counts as white, which leaves the vertex colour times u_color.
constexpr const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_uvRect;
uniform sampler2D u_mainTex;
uniform bool u_textured;
uniform vec4 u_color;
out vec4 o_color;
void main() {
  vec4 texel = u_textured ? texture(u_mainTex, v_uv) : vec4(1.0);
  o_color = texel * v_color * u_color;
}
)";

// The atlas holds coverage in alpha. Outline and underlay dilate it by taking
// the most coverage on rings around the pixel; the specular highlight lights
// the coverage slope from above.
constexpr const char* kTextFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_uvRect;
uniform sampler2D u_mainTex;
uniform vec4 u_faceColor;
uniform vec4 u_outlineColor;
uniform float u_outlineWidth;
uniform vec4 u_underlayColor;
uniform vec2 u_underlayOffset;
uniform float u_underlayDilate;
uniform vec4 u_specularColor;
uniform vec4 u_reflectOutlineColor;
out vec4 o_color;

vec2 texel;

float Coverage(vec2 uv) {
  if (uv.x < v_uvRect.x || uv.y < v_uvRect.y || uv.x > v_uvRect.z || uv.y > v_uvRect.w) return 0.0;
  return texture(u_mainTex, uv).a;
}

float Dilated(vec2 uv, float radius) {
  float c = Coverage(uv);
  if (radius <= 0.0) return c;
  for (int i = 0; i < 16; ++i) {
    float a = float(i) * 0.392699;
    vec2 d = vec2(cos(a), sin(a)) * texel;
    c = max(c, Coverage(uv + d * radius));
    c = max(c, Coverage(uv + d * radius * 0.5));
  }
  return clamp(c * (1.0 + radius * 0.25), 0.0, 1.0);
}

void main() {
  texel = 1.0 / vec2(textureSize(u_mainTex, 0));
  float face = Coverage(v_uv);
  vec4 faceColor = u_faceColor * vec4(v_color.rgb, 1.0);
  float slope = Coverage(v_uv - vec2(0.0, texel.y)) - Coverage(v_uv + vec2(0.0, texel.y));
  faceColor.rgb += u_specularColor.rgb * clamp(slope, 0.0, 1.0) * u_specularColor.a;

  vec4 result = vec4(faceColor.rgb, faceColor.a * face);
  if (u_outlineWidth > 0.0) {
    float outer = Dilated(v_uv, u_outlineWidth);
    float height = clamp((v_uv.y - v_uvRect.y) / max(v_uvRect.w - v_uvRect.y, 1e-6), 0.0, 1.0);
    vec3 outline = u_outlineColor.rgb + u_reflectOutlineColor.rgb * u_reflectOutlineColor.a * (1.0 - height) * 0.5;
    vec3 rgb = mix(outline, faceColor.rgb, face);
    float alpha = mix(u_outlineColor.a, faceColor.a, face) * outer;
    result = vec4(rgb, alpha);
  }
  if (u_underlayColor.a > 0.0 && (u_underlayDilate > 0.0 || u_underlayOffset != vec2(0.0))) {
    float under = Dilated(v_uv - u_underlayOffset * texel, u_underlayDilate) * u_underlayColor.a;
    float alpha = result.a + under * (1.0 - result.a);
    vec3 rgb = alpha > 0.0 ? (result.rgb * result.a + u_underlayColor.rgb * under * (1.0 - result.a)) / alpha : result.rgb;
    result = vec4(rgb, alpha);
  }
  o_color = vec4(result.rgb, result.a * v_color.a);
}
)";

// Bottom to top of the quad; v_uvRect holds the quad's own uv box, so a
// sprite's sub-rectangle still runs the whole way.
constexpr const char* kGradientFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_uvRect;
uniform vec4 u_colorTop;
uniform vec4 u_colorBottom;
out vec4 o_color;
void main() {
  float t = clamp((v_uv.y - v_uvRect.y) / max(v_uvRect.w - v_uvRect.y, 1e-6), 0.0, 1.0);
  vec4 c = mix(u_colorBottom, u_colorTop, t);
  o_color = vec4(c.rgb, c.a * v_color.a);
}
)";

// The location is -1 when a program does not use the uniform, so callers can set values without
// knowing which program has them.
void Uniform(GLint location, glm::vec4 c) {
  if (location >= 0) glUniform4f(location, c.r, c.g, c.b, c.a);
}

// A null material answers false here and in the next two, which leads DrawList to the default
// program.
bool IsText(const UiMaterial* m) { return m && m->shader == "UI/Text"; }
bool IsScrim(const UiMaterial* m) { return m && m->shader == "UI/Scrim"; }
bool IsGradient(const UiMaterial* m) { return m && m->shader == "UI/Gradient"; }

glm::vec4 ColorOr(const UiMaterial* m, const char* name, glm::vec4 fallback) {
  return m && m->HasProperty(name) ? m->GetColor(name) : fallback;
}

// How far, in atlas texels, a text quad must grow so that its outline and underlay are not cut off
// at the edge; 0 means no growth. With outline 2, offset (1, -3) and dilate 1 the underlay reaches
// 3 + 1 = 4, the larger of the two, and one texel of margin makes 5. The offset itself is not
// clamped, so the sum is capped at 16, giving 17 at most. An underlay with zero alpha does not
// count.
float EffectReach(const UiMaterial& m) {
  float outline = std::clamp(m.GetFloat("_OutlineWidth"), 0.0f, kMaxEffectTexels);
  glm::vec2 offset(m.GetFloat("_UnderlayOffsetX"), m.GetFloat("_UnderlayOffsetY"));
  float underlay = m.GetColor("_UnderlayColor").a > 0.0f
                       ? std::max(std::abs(offset.x), std::abs(offset.y)) + std::clamp(m.GetFloat("_UnderlayDilate"), 0.0f, kMaxEffectTexels)
                       : 0.0f;
  float reach = std::max(outline, underlay);
  return reach > 0.0f ? std::min(reach, kMaxEffectTexels * 2.0f) + 1.0f : 0.0f;
}

// Screen pixels (origin bottom left) to clip space, flat at depth 0.
glm::mat4 ScreenToClip(glm::vec2 screen) {
  // At 800 pixels wide, x = 400 becomes 400 * 2 / 800 - 1 = 0, the middle. The third column stays
  // zero, so a vertex's z has no effect.
  glm::mat4 m(0.0f);
  m[0][0] = 2.0f / screen.x;
  m[1][1] = 2.0f / screen.y;
  m[3] = glm::vec4(-1.0f, -1.0f, 0.0f, 1.0f);
  return m;
}

}  // namespace

// Needs the GL context current. The callbacks set at the end keep `this`, and the destructor uses
// both references, so the engine and the target must outlive this object.
GlUiRenderer::GlUiRenderer(Engine& engine, GlRenderer& target) : engine_(engine), target_(target) {
  bool desktop = epoxy_is_desktop_gl();
  default_.id = BuildProgram({kUiVertex, kUiFragment}, "UI/Default", desktop);
  text_.id = BuildProgram({kUiVertex, kTextFragment}, "UI/Text", desktop);
  // The scene's scrim fragment, so both dim alike: it multiplies the frame.
  scrim_.id = BuildProgram({kUiVertex, SourceOf(gl::Program::Scrim).fragment}, "UI/Scrim", desktop);
  gradient_.id = BuildProgram({kUiVertex, kGradientFragment}, "UI/Gradient", desktop);
  // One failed program turns off all UI drawing, since DrawList picks among the four without
  // checking their ids.
  ok_ = default_.id && text_.id && scrim_.id && gradient_.id;
  for (Program* p : {&default_, &text_, &scrim_, &gradient_}) {
    if (!p->id) continue;
    auto loc = [&](const char* name) { return glGetUniformLocation(p->id, name); };
    p->toClip = loc("u_toClip");
    p->textured = loc("u_textured");
    p->color = loc("u_color");
    p->faceColor = loc("u_faceColor");
    p->outlineColor = loc("u_outlineColor");
    p->outlineWidth = loc("u_outlineWidth");
    p->underlayColor = loc("u_underlayColor");
    p->underlayOffset = loc("u_underlayOffset");
    p->underlayDilate = loc("u_underlayDilate");
    p->specularColor = loc("u_specularColor");
    p->reflectOutlineColor = loc("u_reflectOutlineColor");
    p->size = loc("u_size");
    p->multiplyColor = loc("u_multiplyColor");
    p->colorTop = loc("u_colorTop");
    p->colorBottom = loc("u_colorBottom");
    glUseProgram(p->id);
    // A sampler's unit is stored in the program, so setting it once is enough; every UI texture is
    // bound to unit 0.
    glUniform1i(glGetUniformLocation(p->id, "u_mainTex"), 0);
  }
  glUseProgram(0);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The element buffer binding belongs to the vertex array, so the array must be bound first.
  // DrawList then gets the index buffer by binding vao_ alone, but has to bind vbo_ itself.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
  glEnableVertexAttribArray(kPositionAttribute);
  glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(kUvAttribute);
  glVertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
  glEnableVertexAttribArray(kColorAttribute);
  // Four bytes per colour, normalised: 255 arrives in the shader as 1.0 and 51 as 0.2.
  glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
  glEnableVertexAttribArray(kRectAttribute);
  glVertexAttribPointer(kRectAttribute, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uvRect)));
  // Unbound so that later element buffer bindings elsewhere do not land in this vertex array.
  glBindVertexArray(0);

  if (!ok_) Log::Error("Render", "The UI renderer is unusable: a shader program did not build");
  // Installed even when a program is missing; Draw then counts the frame and returns.
  target_.drawOverlay = [this](int width, int height) { Draw(width, height); };
  // Passes the screen size, safe area and dpi on to UiScreen in the Input phase. It captures
  // nothing, but is still removed in the destructor through its handle.
  screenHook_ = engine_.AddFrameHook(FramePhase::Input, [] {
    Rect safe = Screen::safeArea();
    UiScreen::Set({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                  {safe.x, safe.y, safe.width, safe.height}, Screen::dpi());
  });
  // Comes after the GL objects exist, so that calls from the UI system find a finished renderer.
  UiSystem::SetRenderer(this);
  UiSystem::EnsureHooked();
}

// Callbacks are detached before anything is deleted, so none can reach a half-destroyed renderer.
// The GL context must still be current.
GlUiRenderer::~GlUiRenderer() {
  UiSystem::SetRenderer(nullptr);
  engine_.RemoveFrameHook(screenHook_);
  target_.drawOverlay = nullptr;
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  if (default_.id) glDeleteProgram(default_.id);
  for (const Program* p : {&text_, &scrim_, &gradient_}) {
    if (p->id) glDeleteProgram(p->id);
  }
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
}

// The list is copied because it is drawn later, from the overlay callback. The world list and its
// matrix are made here from the same camera state; with no main camera the world list stays empty
// and Draw skips it.
void GlUiRenderer::DrawUi(const UiDrawList& list, glm::vec2 screenSize) {
  pending_ = list;
  screenSize_ = screenSize;
  world_.Clear();
  worldCamera_ = Camera::main();
  if (worldCamera_) {
    UiSystem::BuildWorldDrawList(world_, worldCamera_->transform().position());
    worldViewProj_ = worldCamera_->projectionMatrix() * worldCamera_->worldToCameraMatrix();
  }
}

// Gives the GL texture for a UI texture, or 0 when there is none or it has no area; DrawList reads
// 0 as untextured. Entries are keyed by the texture's id, not its address.
GLuint GlUiRenderer::TextureFor(const UiTexture* texture) {
  if (!texture || texture->width <= 0 || texture->height <= 0) return 0;
  GpuTexture& g = textures_[texture->id];
  // Stamped before the version test, so a texture that needs no upload still counts as used for
  // CollectGarbage.
  g.lastFrame = frame_;
  if (g.id && g.version == texture->version) return g.id;
  bool fresh = !g.id;
  if (fresh) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  // Unpack alignment is shared context state. A leftover value of 8 would skew RGBA images of odd
  // width, whose rows are not a multiple of 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (fresh) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->rgba.data());
    // There are no mipmaps, and the default minification filter needs them: without this line the
    // texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_RGBA, GL_UNSIGNED_BYTE,
                    texture->rgba.data());
  }
  g.version = texture->version;
  return g.id;
}

// Runs inside the target's frame with its frame buffer bound. The frame counter advances before
// any early return, as texture ages are measured by it.
void GlUiRenderer::Draw(int width, int height) {
  ++frame_;
  drawCalls_ = 0;
  if (!ok_) return;
  // World text first: it belongs to the scene, which the canvases cover.
  if (worldCamera_ && !world_.commands().empty()) {
    // The camera's rect is in fractions of the frame: a width of 0.5 in a frame 1920 wide gives a
    // viewport of 960 pixels.
    Rect r = worldCamera_->rect;
    glViewport(static_cast<int>(r.x * width), static_cast<int>(r.y * height), static_cast<int>(r.width * width),
               static_cast<int>(r.height * height));
    DrawList(world_, worldViewProj_, glm::vec2(width, height), true, width, height);
    // DrawList reads the current viewport to place clip rectangles, so the canvases need the full
    // frame back.
    glViewport(0, 0, width, height);
  }
  // The camera is only known alive for the frame it was taken in.
  worldCamera_ = nullptr;
  if (!pending_.commands().empty()) {
    // Falls back to the frame size when no usable screen size was given, since ScreenToClip and
    // the clip scaling divide by it. Otherwise the two may differ: a 1280 x 720 screen on a 1920 x
    // 1080 frame is drawn 1.5 times as large.
    glm::vec2 screen = screenSize_.x > 0.0f && screenSize_.y > 0.0f ? screenSize_ : glm::vec2(width, height);
    DrawList(pending_, ScreenToClip(screen), screen, false, width, height);
  }
  // DrawList turns depth writes off, and glClear respects the mask: left off, a later depth clear
  // would do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(0);
  CollectGarbage();
}

// Works in two passes: the first turns every command into vertices and rebased indices, the second
// walks the commands again and draws each one's index range in list order. One upload then serves
// the whole list, and order decides what covers what.
void GlUiRenderer::DrawList(const UiDrawList& list, const glm::mat4& toClip, glm::vec2 screen, bool depthTest,
                            int width, int height) {
  // One buffer for the frame; text quads grow by their effects' reach.
  vertices_.clear();
  indices_.clear();
  struct Range {
    std::size_t first, count;
  };
  std::vector<Range> ranges;
  for (const UiDrawCommand& c : list.commands()) {
    auto base = static_cast<std::uint32_t>(vertices_.size());
    // Every command gets a range, even one with no indices, so that ranges[i] and commands()[i]
    // stay in step in the second pass.
    ranges.push_back({indices_.size(), c.indices.size()});
    bool text = IsText(c.material.get()) && c.texture;
    // Four vertices and six indices per quad, so 12 vertices need 18 indices. Only the counts are
    // tested; the corner order is taken for granted below.
    bool quads = c.vertices.size() % 4 == 0 && c.indices.size() == c.vertices.size() / 4 * 6;
    if (text && quads) {
      float reach = EffectReach(*c.material);
      glm::vec2 atlas(c.texture->width, c.texture->height);
      // Outward direction of each corner, in the order bottom left, top left, top right, bottom
      // right.
      const float sx[4] = {-1, -1, 1, 1}, sy[4] = {-1, 1, 1, -1};
      for (std::size_t q = 0; q < c.vertices.size(); q += 4) {
        const UiVertex* v = &c.vertices[q];  // bottom left, top left, top right, bottom right
        // The glyph's box before growing. The text shader treats everything outside it as empty,
        // so the grown border does not pick up neighbouring glyphs of the atlas.
        glm::vec4 rect(v[0].uv, v[2].uv);
        glm::vec3 right = v[3].position - v[0].position, up = v[1].position - v[0].position;
        float w = glm::length(right), h = glm::length(up);
        glm::vec2 uvSize = v[2].uv - v[0].uv;
        // Quads without area or uv extent stay as they are; the divisions below would otherwise be
        // by zero.
        bool grow = reach > 0.0f && w > 0.0f && h > 0.0f && uvSize.x > 0.0f && uvSize.y > 0.0f;
        // The reach in screen pixels and in uv, along the quad's own axes.
        glm::vec3 dr(0.0f), dup(0.0f);
        glm::vec2 du(0.0f);
        if (grow) {
          // Reach over the glyph's size in texels, times its size on screen. A glyph 20 texels
          // wide drawn 40 units wide with reach 5 grows by 5 / 20 * 40 = 10 units on each side,
          // and its uv by the matching 5 texels, so the glyph itself keeps its scale.
          dr = right / w * (reach / (uvSize.x * atlas.x) * w);
          dup = up / h * (reach / (uvSize.y * atlas.y) * h);
          du = glm::vec2(reach / atlas.x, reach / atlas.y);
        }
        for (int k = 0; k < 4; ++k) {
          vertices_.push_back({v[k].position + dr * sx[k] + dup * sy[k], v[k].uv + glm::vec2(du.x * sx[k], du.y * sy[k]),
                               v[k].color, rect});
        }
      }
    } else if (IsGradient(c.material.get()) && quads) {
      for (std::size_t q = 0; q < c.vertices.size(); q += 4) {
        const UiVertex* v = &c.vertices[q];
        // Sorted per axis because a flipped sprite has its uv running backwards, while the shader
        // divides by a positive height.
        glm::vec4 rect(glm::min(v[0].uv, v[2].uv), glm::max(v[0].uv, v[2].uv));
        for (int k = 0; k < 4; ++k) vertices_.push_back({v[k].position, v[k].uv, v[k].color, rect});
      }
    } else {
      for (const UiVertex& v : c.vertices) vertices_.push_back({v.position, v.uv, v.color, glm::vec4(0, 0, 1, 1)});
    }
    // Indices count from the command's own first vertex: with 8 vertices already in the buffer,
    // index 2 becomes 10.
    for (std::uint32_t i : c.indices) indices_.push_back(base + i);
  }

  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Each list replaces the whole store. Draws already issued for the world list keep the data they
  // were given when the canvas list is uploaded in the same frame.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(GpuVertex)), vertices_.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)), indices_.data(),
               GL_STREAM_DRAW);
  GLint viewport[4];
  // Kept because a scene view changes the viewport; uiState puts it back.
  glGetIntegerv(GL_VIEWPORT, viewport);
  // All GL state the UI draws depend on, apart from program, texture and clip. It is applied at
  // the start and again after each scene view.
  auto uiState = [&] {
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindVertexArray(vao_);
    // Tested against the scene's depth when asked, but never written: the UI
    // and world text blend over what is behind them.
    if (depthTest) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for the source so the frame stays opaque: half-transparent UI over alpha 1
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
  };
  uiState();

  // Clip rectangles are in UI pixels; the scissor takes viewport pixels.
  std::optional<UiRect> scissor;
  auto applyClip = [&](const std::optional<UiRect>& clip) {
    // `scissor` mirrors what GL has set, so commands that share a clip cost no state change.
    if (clip == scissor) return;
    scissor = clip;
    if (!clip) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    const float sx = static_cast<float>(viewport[2]) / screen.x, sy = static_cast<float>(viewport[3]) / screen.y;
    // Edges are rounded rather than sizes, so neighbouring clips meet without gap or overlap. At
    // scale 1.5 a clip from 1 to 2 covers pixels 2 to 3, and the next one starts at 3.
    const int x0 = viewport[0] + static_cast<int>(std::lround(clip->x * sx));
    const int y0 = viewport[1] + static_cast<int>(std::lround(clip->y * sy));
    const int x1 = viewport[0] + static_cast<int>(std::lround((clip->x + clip->width) * sx));
    const int y1 = viewport[1] + static_cast<int>(std::lround((clip->y + clip->height) * sy));
    glEnable(GL_SCISSOR_TEST);
    // A negative size is a GL error that would leave the former rectangle in force; zero hides the
    // command.
    glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
  };

  const Program* current = nullptr;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const UiDrawCommand& c = list.commands()[i];
    // The cast gives null for ordinary commands, which carry on below.
    if (auto* sceneView = dynamic_cast<const UiSceneViewDraw*>(c.custom.get())) {
      DrawSceneView(*sceneView, screen, width, height);
      uiState();
      // uiState has switched the scissor off, so the mirror must say so too, or the next command
      // with the former clip would be drawn unclipped.
      scissor.reset();
      // The scene view left another program in use; forgetting ours makes the next command set
      // program and matrix again.
      current = nullptr;
      continue;
    }
    if (ranges[i].count == 0) continue;
    applyClip(c.clip);
    const UiMaterial* m = c.material.get();
    const Program& p = IsText(m) ? text_ : IsScrim(m) ? scrim_ : IsGradient(m) ? gradient_ : default_;
    if (&p != current) {
      // The scrim multiplies the frame; everything else blends by alpha.
      if (&p == &scrim_) {
        // The result is source times frame: a frame value of 0.8 under a scrim value of 0.4
        // becomes 0.32. The scrim's alpha of 1 leaves the frame's alpha unchanged.
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
      } else if (current == &scrim_) {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      }
      current = &p;
      glUseProgram(p.id);
      // The matrix is the same for the whole list and stays in the program, but each list has its
      // own, so it is set at every program change.
      glUniformMatrix4fv(p.toClip, 1, GL_FALSE, &toClip[0][0]);
    }
    GLuint texture = TextureFor(c.texture.get());
    // Bound after TextureFor, which may have bound the texture for an upload or left the former
    // command's in place.
    glBindTexture(GL_TEXTURE_2D, texture);
    if (p.textured >= 0) glUniform1i(p.textured, texture != 0);
    Uniform(p.color, ColorOr(m, "_Color", glm::vec4(1.0f)));
    if (&p == &scrim_) {
      Uniform(p.multiplyColor, ColorOr(m, "_MultiplyColor", glm::vec4(1.0f)));
      // Needs no null test: the scrim program is chosen only for a material that exists.
      glUniform1f(p.size, m->GetFloat("_Size"));
    } else if (&p == &gradient_) {
      Uniform(p.colorTop, ColorOr(m, "_ColorTop", glm::vec4(1.0f)));
      Uniform(p.colorBottom, ColorOr(m, "_ColorBottom", glm::vec4(1.0f)));
    }
    if (&p == &text_) {
      Uniform(p.faceColor, ColorOr(m, "_FaceColor", glm::vec4(1.0f)));
      Uniform(p.outlineColor, ColorOr(m, "_OutlineColor", glm::vec4(0.0f)));
      Uniform(p.underlayColor, ColorOr(m, "_UnderlayColor", glm::vec4(0.0f)));
      Uniform(p.specularColor, ColorOr(m, "_SpecularColor", glm::vec4(0.0f)));
      Uniform(p.reflectOutlineColor, ColorOr(m, "_ReflectOutlineColor", glm::vec4(0.0f)));
      // Clamped as in EffectReach, so the shader does not spread further than the quad was grown
      // for. The same holds for the dilate below.
      glUniform1f(p.outlineWidth, m ? std::clamp(m->GetFloat("_OutlineWidth"), 0.0f, kMaxEffectTexels) : 0.0f);
      glUniform2f(p.underlayOffset, m ? m->GetFloat("_UnderlayOffsetX") : 0.0f, m ? m->GetFloat("_UnderlayOffsetY") : 0.0f);
      glUniform1f(p.underlayDilate, m ? std::clamp(m->GetFloat("_UnderlayDilate"), 0.0f, kMaxEffectTexels) : 0.0f);
    }
    // The last argument is a byte offset into the index buffer: a range starting at index 18
    // begins at byte 72.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ranges[i].count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(ranges[i].first * sizeof(std::uint32_t)));
    ++drawCalls_;
  }
  // Left on, the last clip would also crop later clears and blits, the resolve of this frame among
  // them.
  glDisable(GL_SCISSOR_TEST);
}

void GlUiRenderer::DrawSceneView(const UiSceneViewDraw& draw, glm::vec2 screen, int width, int height) {
  // The view's rectangle is in UI pixels; the frame buffer may be sized apart.
  CameraView view = draw.view;
  glm::vec2 scale(width / screen.x, height / screen.y);
  // The lower edges round down and the upper ones up, so the view covers every pixel it touches.
  // At scale 1.5, x = 5 and width 5 give 7.5 to 15, hence x0 = 7 and a width of 8.
  auto x0 = static_cast<int>(std::floor(view.x * scale.x)), y0 = static_cast<int>(std::floor(view.y * scale.y));
  view.width = static_cast<int>(std::ceil((view.x + view.width) * scale.x)) - x0;
  view.height = static_cast<int>(std::ceil((view.y + view.height) * scale.y)) - y0;
  // Written last, because the sizes above are worked out from the unscaled corner.
  view.x = x0;
  view.y = y0;
  target_.DrawSceneView(view);
  ++drawCalls_;
}

void GlUiRenderer::CollectGarbage() {
  // Looks only at every 60th frame. A texture last used in frame 100 is 80 frames old at frame 180
  // and stays; at frame 240 it is 140 old, past the limit of 120, and is deleted.
  if (frame_ % 60 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastFrame > kKeepUnusedFrames) {
      glDeleteTextures(1, &it->second.id);
      // The next element comes from erase, as the erased iterator can no longer be advanced.
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl
