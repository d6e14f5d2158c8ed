/*
 * Turns tagged UTF-8 text into positioned glyph quads in three stages: DecodeUtf8 gives code
 * points, ParseRichText resolves tags into a colour per character, and LayoutText measures, breaks
 * lines and fills the TextInfo. Lines are broken before anything is placed, since alignment needs
 * a line's width before its first glyph. Nothing is kept between calls, so the same code serves
 * measuring and drawing. Character indices in the result count parsed characters, not source
 * bytes.
 */
#include "engine/text/text_layout.h"

#include <algorithm>

namespace engine {

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the number of continuation bytes: 0xE2 starts with 1110, so
    // two follow. A stray continuation byte gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((c >> 6) != 0x2) ok = false;
      else cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms and surrogates are invalid too.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // The bytes 0xC0 0x80 decode to 0, below the two-byte minimum of 0x80, so they are rejected.
    if (!ok || cp < kMin[extra < 0 ? 0 : extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a valid character right after a broken lead byte is still
      // read.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

namespace {

int Hex(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA"; false when malformed.
bool ParseHexColor(const std::u32string& s, glm::u8vec4& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  int v[4] = {0, 0, 0, 255};
  // k = 2 reads s[3] and s[4] into v[1]. Seven characters stop after three pairs and leave alpha
  // at 255.
  for (std::size_t k = 0; k + 1 < s.size(); k += 2) {
    int hi = Hex(s[k + 1]), lo = Hex(s[k + 2]);
    if (hi < 0 || lo < 0) return false;
    v[k / 2] = hi * 16 + lo;
  }
  out = glm::u8vec4(v[0], v[1], v[2], v[3]);
  return true;
}

}  // namespace

std::vector<StyledChar> ParseRichText(std::string_view text, glm::u8vec4 baseColor, bool richText) {
  std::vector<char32_t> chars = DecodeUtf8(text);
  std::vector<StyledChar> out;
  // A stack, so a closing tag returns to the enclosing colour. The base colour stays at the
  // bottom, which keeps back() valid under surplus closing tags.
  std::vector<glm::u8vec4> colors{baseColor};
  std::uint8_t alpha = 255;  // <alpha> scales the colour's own alpha
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == '\r') continue;
    if (richText && c == '<') {
      auto close = std::find(chars.begin() + static_cast<long>(i), chars.end(), U'>');
      // An opening bracket with no closing one after it is kept as an ordinary character. So is
      // the bracket of an unknown tag, whose remaining characters are then read one by one.
      if (close != chars.end()) {
        std::u32string tag(chars.begin() + static_cast<long>(i) + 1, close);
        bool known = true;
        glm::u8vec4 colour;
        if (tag.starts_with(U"color=") && ParseHexColor(tag.substr(6), colour)) {
          colors.push_back(colour);
        } else if (tag == U"/color") {
          if (colors.size() > 1) colors.pop_back();
        } else if (tag.starts_with(U"alpha=#") && tag.size() == 9 && Hex(tag[7]) >= 0 && Hex(tag[8]) >= 0) {
          alpha = static_cast<std::uint8_t>(Hex(tag[7]) * 16 + Hex(tag[8]));
        } else if (tag == U"br") {
          out.push_back({U'\n', colors.back()});
        } else {
          known = false;
        }
        if (known) {
          i = static_cast<std::size_t>(close - chars.begin());
          continue;
        }
      }
    }
    glm::u8vec4 colour = colors.back();
    // A colour alpha of 128 under an alpha tag of 80 hex gives 128 * 128 / 255 = 64.
    colour.a = static_cast<std::uint8_t>(colour.a * alpha / 255);
    out.push_back({c, colour});
  }
  return out;
}

TextInfo LayoutText(const std::vector<StyledChar>& text, const TextLayoutSettings& s, IGlyphSource& glyphs) {
  TextInfo info;
  const int n = static_cast<int>(text.size());
  info.characterCount = n;
  info.characterInfo.resize(text.size());
  info.meshInfo.resize(static_cast<std::size_t>(std::max(glyphs.MaterialCount(), 1)));
  std::vector<GlyphMetrics> metrics(text.size());
  for (int i = 0; i < n; ++i) metrics[i] = glyphs.Glyph(text[i].character, s.fontSize);
  LineMetrics lm = glyphs.Line(s.fontSize);
  float lineHeight = lm.lineHeight + s.lineSpacing * s.fontSize;
  auto isSpace = [&](int i) { return text[i].character == U' ' || text[i].character == U'\t'; };

  // Greedy line breaking: at the last space that fits, else inside the word.
  struct Range {
    int first, last;
  };
  std::vector<Range> lines;
  bool wrap = s.wordWrapping && s.box.width > 0.0f;
  int start = 0, lastSpace = -1;
  float x = 0.0f;
  for (int i = 0; i < n; ++i) {
    if (text[i].character == U'\n') {
      lines.push_back({start, i});
      start = i + 1;
      x = 0.0f;
      lastSpace = -1;
      continue;
    }
    const GlyphMetrics& g = metrics[i];
    // Spaces don't cause a break; they may hang past the edge. The test i > start lets a glyph
    // wider than the box stand on a line of its own instead of adding an empty line before it.
    if (wrap && !isSpace(i) && i > start && x + std::max(g.advance, g.offset.x + g.size.x) > s.box.width) {
      if (lastSpace >= start) {
        // The space stays on the upper line. With "ab cd" in equal-width glyphs and room for four,
        // d overflows and the lines become characters 0 to 2 and 3 to 4.
        lines.push_back({start, lastSpace});
        start = lastSpace + 1;
      } else {
        lines.push_back({start, i - 1});
        start = i;
      }
      x = 0.0f;
      for (int k = start; k < i; ++k) x += metrics[k].advance;
      lastSpace = -1;
    }
    if (isSpace(i)) lastSpace = i;
    x += g.advance;
  }
  // Added even when empty, so an empty text or one ending in a newline gets a final line whose
  // last index is one below its first.
  lines.push_back({start, n - 1});

  float total = lm.ascent - lm.descent + static_cast<float>(lines.size() - 1) * lineHeight;
  float top = s.box.y + s.box.height;
  // The anchor's value counts three columns per row: 5 gives row 1 and column 2, so middle and
  // right.
  int vertical = static_cast<int>(s.alignment) / 3;
  int horizontal = static_cast<int>(s.alignment) % 3;
  if (vertical == 1) top = s.box.y + s.box.height * 0.5f + total * 0.5f;
  if (vertical == 2) top = s.box.y + total;
  info.height = total;

  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Range r = lines[l];
    LineInfo line;
    line.firstCharacterIndex = r.first;
    line.lastCharacterIndex = r.last;
    line.characterCount = r.last - r.first + 1;
    line.baseline = top - lm.ascent - static_cast<float>(l) * lineHeight;
    // Trailing spaces and the newline are left out of the width, or they would push centred and
    // right-aligned text to the left.
    int inked = r.last;
    while (inked >= r.first && (isSpace(inked) || text[inked].character == U'\n')) --inked;
    for (int i = r.first; i <= inked; ++i) line.width += metrics[i].advance;
    float pen = s.box.x;
    if (horizontal == 1) pen += (s.box.width - line.width) * 0.5f;
    if (horizontal == 2) pen += s.box.width - line.width;
    for (int i = r.first; i <= r.last; ++i) {
      const GlyphMetrics& g = metrics[i];
      CharacterInfo& ci = info.characterInfo[i];
      ci.character = text[i].character;
      ci.color = text[i].color;
      ci.lineNumber = static_cast<int>(l);
      ci.materialReferenceIndex = std::clamp(g.materialIndex, 0, static_cast<int>(info.meshInfo.size()) - 1);
      ci.isVisible = g.size.x > 0.0f && g.size.y > 0.0f && text[i].character != U'\n';
      if (ci.isVisible) {
        ci.bottomLeft = {pen + g.offset.x, line.baseline + g.offset.y};
        ci.topRight = ci.bottomLeft + g.size;
        MeshInfo& mesh = info.meshInfo[static_cast<std::size_t>(ci.materialReferenceIndex)];
        ci.vertexIndex = mesh.vertexCount();
        glm::vec2 bl = ci.bottomLeft, tr = ci.topRight;
        mesh.vertices.insert(mesh.vertices.end(), {{bl, 0}, {bl.x, tr.y, 0}, {tr, 0}, {tr.x, bl.y, 0}});
        mesh.uvs.insert(mesh.uvs.end(), {g.uv.min(), {g.uv.x, g.uv.y + g.uv.height}, g.uv.max(), {g.uv.x + g.uv.width, g.uv.y}});
        mesh.colors32.insert(mesh.colors32.end(), 4, ci.color);
        ++line.visibleCharacterCount;
      } else {
        // Blank characters get a box of their advance by the line's full height but no vertices.
        // Their vertexIndex stays 0, so check isVisible before using it.
        ci.bottomLeft = {pen, line.baseline + lm.descent};
        ci.topRight = {pen + g.advance, line.baseline + lm.ascent};
      }
      pen += g.advance;
    }
    info.width = std::max(info.width, line.width);
    info.lineInfo.push_back(line);
  }
  return info;
}

}  // namespace engine
