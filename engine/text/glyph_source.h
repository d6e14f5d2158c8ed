#pragma once
// Where the text layout gets its glyphs: metrics at a font size and the
// glyph's place in an atlas. The real source is a FontAsset; tests use a
// fixed-width one.

#include <memory>

#include <glm/glm.hpp>

#include "engine/ui/ui_draw.h"

namespace engine {

struct GlyphMetrics {
  float advance = 0.0f;
  // The inked box relative to the pen on the baseline; zero size for blanks.
  glm::vec2 offset{0.0f};
  glm::vec2 size{0.0f};
  UiRect uv;
  // 0 the text face, 1 the icon face.
  int materialIndex = 0;
};

struct LineMetrics {
  float ascent = 0.0f;
  float descent = 0.0f;  // negative, below the baseline
  float lineHeight = 0.0f;
};

class IGlyphSource {
 public:
  virtual ~IGlyphSource() = default;
  virtual GlyphMetrics Glyph(char32_t c, float fontSize) = 0;
  virtual LineMetrics Line(float fontSize) = 0;
  // The atlas of a material; null draws plain quads.
  virtual std::shared_ptr<UiTexture> Atlas(int materialIndex) = 0;
  virtual int MaterialCount() const { return 1; }
};

}  // namespace engine
