#pragma once
// Rich text parsing and layout, free of any graphics API. Tags: <color=#RRGGBB>
// or <color=#RRGGBBAA> ... </color>, <alpha=#AA>, <br>; unknown tags stay as
// text. Text is UTF-8; invalid bytes show as U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/text/glyph_source.h"
#include "engine/text/text_info.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_types.h"

namespace engine {

struct StyledChar {
  char32_t character;
  glm::u8vec4 color;
};

std::vector<char32_t> DecodeUtf8(std::string_view text);
std::vector<StyledChar> ParseRichText(std::string_view text, glm::u8vec4 baseColor, bool richText);

struct TextLayoutSettings {
  float fontSize = 36.0f;
  // The box the text is laid out in (local space); width 0 or less never wraps.
  UiRect box;
  bool wordWrapping = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 0.0f;  // extra, in units of the font size
};

TextInfo LayoutText(const std::vector<StyledChar>& text, const TextLayoutSettings& settings, IGlyphSource& glyphs);

}  // namespace engine
