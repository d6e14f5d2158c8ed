/*
 * Checks text layout and rich-text parsing with hand-computable numbers and no font. A stub glyph
 * source supplies round metrics; Layout() parses a string with tags on and lays it out at size 10
 * in a 100-high box, and Lines() reduces the result to character ranges. The parsing tests call
 * ParseRichText and DecodeUtf8 directly, without glyphs.
 */
#include <gtest/gtest.h>

#include "engine/text/font_asset.h"
#include "engine/text/text_layout.h"

namespace engine {
namespace {

// Every glyph 10 wide with an 8 x 12 inked box one unit in; icons go to material 1.
class FixedGlyphs : public IGlyphSource {
 public:
  GlyphMetrics Glyph(char32_t c, float fontSize) override {
    // Metrics are written for size 10, so under Layout() k is 1 and the numbers apply as they
    // stand.
    float k = fontSize / 10.0f;
    GlyphMetrics g;
    g.advance = 10 * k;
    // Space and newline get no inked box but still advance by 10.
    if (c != U' ' && c != U'\n') {
      g.offset = glm::vec2(1, 0) * k;
      g.size = glm::vec2(8, 12) * k;
    }
    g.materialIndex = IsIconCodepoint(c) ? 1 : 0;
    return g;
  }
  LineMetrics Line(float fontSize) override {
    float k = fontSize / 10.0f;
    // The expectations below use these as 12 above the baseline, 4 below it and 20 from one
    // baseline to the next.
    return {12 * k, -4 * k, 20 * k};
  }
  std::shared_ptr<UiTexture> Atlas(int) override { return nullptr; }
  int MaterialCount() const override { return 2; }
};

TextInfo Layout(std::string_view text, float width, TextAnchor align = TextAnchor::UpperLeft) {
  FixedGlyphs glyphs;
  TextLayoutSettings s;
  s.fontSize = 10;
  s.box = {0, -100, width, 100};  // top edge at y = 0
  s.alignment = align;
  return LayoutText(ParseRichText(text, glm::u8vec4(255), true), s, glyphs);
}

std::vector<std::pair<int, int>> Lines(const TextInfo& info) {
  std::vector<std::pair<int, int>> lines;
  // Both indices are inclusive, so an empty line ends one before it starts, as in {7, 6}.
  for (const LineInfo& l : info.lineInfo) lines.emplace_back(l.firstCharacterIndex, l.lastCharacterIndex);
  return lines;
}

using Ranges = std::vector<std::pair<int, int>>;

TEST(TextLayoutTest, WrapsAtSpacesThenInsideLongWords) {
  // "aaa bbb" takes 70 of 75; the space at index 7 stays on the first line and "ccc" starts the
  // next.
  EXPECT_EQ(Lines(Layout("aaa bbb ccc", 75)), (Ranges{{0, 7}, {8, 10}}));
  EXPECT_EQ(Lines(Layout("aaa bbb ccc", 0)), (Ranges{{0, 10}}));  // no width: one line
  // Three glyphs take 30 and a fourth would need 40, so the word itself is broken.
  EXPECT_EQ(Lines(Layout("abcdefgh", 35)), (Ranges{{0, 2}, {3, 5}, {6, 7}}));
  // A newline belongs to the line it ends, and a final one opens an empty line.
  EXPECT_EQ(Lines(Layout("ab\n\ncd\n", 200)), (Ranges{{0, 2}, {3, 3}, {4, 6}, {7, 6}}));

  TextInfo info = Layout("aaa bbb ccc", 75);
  EXPECT_EQ(info.lineInfo[0].width, 70.0f);  // the trailing space does not count
  // The second baseline is -12 - 20 = -32, and the box starts one unit in.
  EXPECT_EQ(info.characterInfo[8].bottomLeft, glm::vec2(1, -32));  // second line starts at the left
  EXPECT_EQ(info.characterInfo[8].lineNumber, 1);
}

TEST(TextLayoutTest, CharacterBoxesVerticesAndInvisibleCharacters) {
  TextInfo info = Layout("ab c", 200);
  ASSERT_EQ(info.characterCount, 4);
  // Baseline 12 below the top edge.
  EXPECT_EQ(info.characterInfo[1].bottomLeft, glm::vec2(11, -12));
  EXPECT_EQ(info.characterInfo[1].topRight, glm::vec2(19, 0));
  EXPECT_FALSE(info.characterInfo[2].isVisible);
  // 'c' is the third visible character, so its vertices start at 2 * 4 = 8.
  EXPECT_EQ(info.characterInfo[3].vertexIndex, 8);  // visible characters only own vertices
  EXPECT_EQ(info.meshInfo[0].vertexCount(), 12);
  EXPECT_EQ(info.meshInfo[0].vertices[8], glm::vec3(31, -12, 0));
  EXPECT_EQ(info.meshInfo[0].vertices[10], glm::vec3(39, 0, 0));
  EXPECT_EQ(info.lineInfo[0].visibleCharacterCount, 3);
  EXPECT_FLOAT_EQ(info.height, 16.0f);

  TextInfo icons = Layout("a\u03B1b", 200);  // an icon glyph lands in the icon mesh
  EXPECT_EQ(icons.characterInfo[1].materialReferenceIndex, 1);
  // Vertex indices count within a mesh: the icon is first in its own, and 'b' follows 'a' in the
  // other.
  EXPECT_EQ(icons.characterInfo[1].vertexIndex, 0);
  EXPECT_EQ(icons.characterInfo[2].vertexIndex, 4);
  EXPECT_EQ(icons.meshInfo[1].vertexCount(), 4);
}

TEST(TextLayoutTest, AlignmentMovesLinesInTheBox) {
  // "ab" is 20 wide, which leaves 80 spare: half goes to the left when centred, all of it when
  // right-aligned.
  EXPECT_EQ(Layout("ab", 100, TextAnchor::UpperCenter).characterInfo[0].bottomLeft.x, 40 + 1);
  EXPECT_EQ(Layout("ab", 100, TextAnchor::UpperRight).characterInfo[0].bottomLeft.x, 80 + 1);
  // Middle: a 16-high block centred in the 100-high box.
  EXPECT_EQ(Layout("ab", 100, TextAnchor::MiddleLeft).lineInfo[0].baseline, -50 + 8 - 12);
  EXPECT_EQ(Layout("ab", 100, TextAnchor::LowerLeft).lineInfo[0].baseline, -100 + 16 - 12);
}

TEST(RichTextParseTest, ColourTagsNestAndMalformedTagsStayText) {
  auto chars = ParseRichText("a<color=#FF000080>r<color=#00FF00>g</color>r</color>b", glm::u8vec4(255), true);
  ASSERT_EQ(chars.size(), 5u);
  EXPECT_EQ(chars[0].color, glm::u8vec4(255));
  EXPECT_EQ(chars[1].color, glm::u8vec4(255, 0, 0, 128));
  EXPECT_EQ(chars[2].color, glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(chars[3].color, glm::u8vec4(255, 0, 0, 128));
  EXPECT_EQ(chars[4].color, glm::u8vec4(255));

  // The malformed "<color=red>" and the unmatched "</b>" stay as 11 and 4 characters, 'x' makes
  // 16, and "<br>" becomes one more.
  EXPECT_EQ(ParseRichText("<color=red>x</b><br>", glm::u8vec4(255), true).size(), 16u + 1u);
  EXPECT_EQ(ParseRichText("<color=#FF0000>x", glm::u8vec4(255), false).size(), 16u);  // tags off
  auto faded = ParseRichText("<alpha=#80>x", glm::u8vec4(255, 255, 255, 255), true);
  EXPECT_EQ(faded[0].color.a, 128);
  EXPECT_EQ(ParseRichText("</color></color>x", glm::u8vec4(9), true)[0].color, glm::u8vec4(9));
}

TEST(RichTextParseTest, Utf8DecodesAndMarksInvalidBytes) {
  EXPECT_EQ(DecodeUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::vector<char32_t>{0xE9, 0x20AC, 0x1F600}));
  // The literal is split because 'b' is a hex digit and would otherwise join the \xFF escape. The
  // lone lead byte at the end is marked as well.
  EXPECT_EQ(DecodeUtf8("a\xFF" "b\xC3"), (std::vector<char32_t>{'a', 0xFFFD, 'b', 0xFFFD}));
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));  // overlong slash
}

}  // namespace
}  // namespace engine
