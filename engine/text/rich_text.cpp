/*
 * Turns a text and its settings into cached glyph quads and hands them to the UI draw list.
 * Setters only mark the cache stale; EnsureLayout rebuilds it through ParseRichText and LayoutText
 * when a reader or the draw pass next needs it. Callers may edit the cached vertices in between,
 * and a rebuild discards those edits. While rendering is off the draw pass skips the rebuild, so
 * it can't overwrite vertices that were pushed.
 */
#include "engine/text/rich_text.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

RichText::RichText() : font_(FontAsset::Default()) {}

void RichText::SetText(std::string text) {
  // Setting the same text again keeps the current layout, including vertices the game has edited.
  if (text == text_) return;
  text_ = std::move(text);
  dirty_ = true;
  if (auto* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

// The base colour is baked into the characters during parsing, so a new colour needs a new layout.
void RichText::SetColor(glm::vec4 color) {
  Graphic::SetColor(color);
  dirty_ = true;
}

void RichText::SetFontSize(float size) {
  fontSize_ = std::max(size, 0.0f);
  dirty_ = true;
  if (auto* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

void RichText::SetAlignment(TextAnchor alignment) {
  alignment_ = alignment;
  dirty_ = true;
}

void RichText::SetWordWrapping(bool wrap) {
  wordWrapping_ = wrap;
  dirty_ = true;
}

void RichText::SetFont(std::shared_ptr<FontAsset> font) {
  font_ = std::move(font);
  instanceMaterial_.reset();
  dirty_ = true;
}

std::shared_ptr<UiMaterial> RichText::fontSharedMaterial() const {
  if (material) return material;
  return font_ ? font_->material : nullptr;
}

// From then on the copy replaces the shared material in PopulateDraw, until SetFont drops it.
std::shared_ptr<UiMaterial> RichText::fontMaterial() {
  if (!instanceMaterial_) {
    auto shared = fontSharedMaterial();
    instanceMaterial_ = shared ? std::make_shared<UiMaterial>(*shared) : std::make_shared<UiMaterial>("UI/Text");
  }
  return instanceMaterial_;
}

IGlyphSource* RichText::Source() const { return font_.get(); }

UiRect RichText::Box() const {
  auto* r = rectTransform();
  return r ? r->rect() : UiRect{};
}

void RichText::ForceMeshUpdate() {
  IGlyphSource* source = Source();
  // Recorded even without a font, or EnsureLayout could see a changed box and rebuild on every
  // call.
  laidOutBox_ = Box();
  if (!source) {
    info_ = {};
  } else {
    TextLayoutSettings s;
    s.fontSize = fontSize_;
    s.box = laidOutBox_;
    s.wordWrapping = wordWrapping_;
    s.alignment = alignment_;
    info_ = LayoutText(ParseRichText(text_, ToColor32(color()), richText), s, *source);
  }
  dirty_ = false;
  ++geometryVersion_;
}

void RichText::EnsureLayout() {
  if (dirty_ || !(Box() == laidOutBox_)) ForceMeshUpdate();
}

const TextInfo& RichText::textInfo() {
  EnsureLayout();
  return info_;
}

TextInfo& RichText::mutableTextInfo() {
  EnsureLayout();
  return info_;
}

void RichText::UpdateVertexData() {
  ++geometryVersion_;
  pushedWhileOff_ = !renderingEnabled_;
}

void RichText::UpdateGeometry(int meshIndex) {
  if (meshIndex < 0 || meshIndex >= static_cast<int>(info_.meshInfo.size())) return;
  ++geometryVersion_;
  pushedWhileOff_ = !renderingEnabled_;
}

void RichText::SetRenderingEnabled(bool on) {
  renderingEnabled_ = on;
  pushedWhileOff_ = false;
}

float RichText::preferredWidth() {
  IGlyphSource* source = Source();
  if (!source) return 0.0f;
  TextLayoutSettings s;
  s.fontSize = fontSize_;
  // With no box and no wrapping this measures the widest line between explicit breaks, and info_
  // stays untouched.
  s.wordWrapping = false;
  return LayoutText(ParseRichText(text_, ToColor32(color()), richText), s, *source).width;
}

float RichText::preferredHeight() {
  IGlyphSource* source = Source();
  if (!source) return 0.0f;
  TextLayoutSettings s;
  s.fontSize = fontSize_;
  // Height depends on where lines wrap, so the rectangle's width must be settled before this is
  // asked.
  s.box = Box();
  s.wordWrapping = wordWrapping_;
  return LayoutText(ParseRichText(text_, ToColor32(color()), richText), s, *source).height;
}

void RichText::PopulateDraw(UiDrawList& list) {
  if (renderingEnabled_) {
    EnsureLayout();
  } else if (!pushedWhileOff_) {
    return;
  }
  IGlyphSource* source = Source();
  if (!source) return;
  // Tint and canvas groups scale the per-vertex colours the game wrote.
  glm::vec4 tinted = tint();
  tinted.a *= CanvasGroup::EffectiveAlpha(gameObject());
  auto mat = instanceMaterial_ ? instanceMaterial_ : fontSharedMaterial();
  const Transform& t = transform();
  for (std::size_t m = 0; m < info_.meshInfo.size(); ++m) {
    const MeshInfo& mesh = info_.meshInfo[m];
    auto atlas = source->Atlas(static_cast<int>(m));
    // The limit counts spaces and line breaks too: with "a b" and a limit of 2 only the a shows.
    for (int i = 0; i < info_.characterCount && i < maxVisibleCharacters; ++i) {
      const CharacterInfo& ci = info_.characterInfo[static_cast<std::size_t>(i)];
      if (!ci.isVisible || ci.materialReferenceIndex != static_cast<int>(m)) continue;
      auto v = static_cast<std::size_t>(ci.vertexIndex);
      // Callers can reach the vertex arrays through mutableTextInfo, so a quad that no longer fits
      // is skipped.
      if (v + 4 > mesh.vertices.size()) continue;
      glm::vec3 corners[4];
      glm::vec2 uvs[4];
      glm::u8vec4 colours[4];
      for (std::size_t k = 0; k < 4; ++k) {
        corners[k] = t.TransformPoint(mesh.vertices[v + k]);
        uvs[k] = mesh.uvs[v + k];
        colours[k] = ToColor32(glm::vec4(mesh.colors32[v + k]) / 255.0f * tinted);
      }
      list.AddQuad(atlas, mat, corners, uvs, colours);
    }
  }
}

}  // namespace engine
