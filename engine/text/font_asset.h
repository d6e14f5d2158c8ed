#pragma once
// A font on glyph atlases: glyphs are rasterised on first use through
// SDL2_ttf (FreeType) at a sampling size and scaled to the asked size. Icon
// code points (the controller and key glyphs of U+0372 to U+03E3 and U+0905
// to U+0974) come from an icon face of our own, drawn as labelled key caps
// into a second atlas, never as the font's Greek or Devanagari letters.
// Main thread only; works without a window.

#include <map>
#include <memory>
#include <string>

#include "engine/text/glyph_source.h"
#include "engine/ui/ui_draw.h"

struct _TTF_Font;

namespace engine {

bool IsIconCodepoint(char32_t c);

class FontAsset : public IGlyphSource {
 public:
  // Null (and logged) when the file cannot be opened.
  static std::shared_ptr<FontAsset> Load(const std::string& path, int samplingSize = 48);
  // DejaVu Sans from fonts-dejavu-core, loaded once.
  static std::shared_ptr<FontAsset> Default();
  ~FontAsset() override;

  GlyphMetrics Glyph(char32_t c, float fontSize) override;
  LineMetrics Line(float fontSize) override;
  std::shared_ptr<UiTexture> Atlas(int materialIndex) override;
  int MaterialCount() const override { return 2; }

  // Shared by every text of this font: "_FaceColor", "_OutlineColor",
  // "_UnderlayColor", "_SpecularColor", "_ReflectOutlineColor".
  std::shared_ptr<UiMaterial> material;

 private:
  FontAsset() = default;
  struct Entry {
    GlyphMetrics metrics;  // at the sampling size
  };
  struct Page {
    std::shared_ptr<UiTexture> texture;
    int x = 1, y = 1, rowHeight = 0;
    bool full = false;
  };
  Entry Rasterise(char32_t c);
  Entry RasteriseIcon(char32_t c);
  bool Place(Page& page, int w, int h, const std::vector<std::uint8_t>& alpha, UiRect& uv);

  _TTF_Font* font_ = nullptr;
  _TTF_Font* labelFont_ = nullptr;
  int samplingSize_ = 48;
  LineMetrics line_;
  Page pages_[2];
  std::map<char32_t, Entry> glyphs_;
};

}  // namespace engine
