/*
 * Turns code points into atlas rectangles and metrics, rasterising each one once. Glyph looks in
 * the cache and on a miss calls Rasterise for text, on page 0, or RasteriseIcon for key caps, on
 * page 1. Both build an alpha bitmap with rows top down and hand it to Place, which packs it into
 * the page. Cached metrics stay at the sampling size and are scaled for each request, so one
 * bitmap serves all font sizes.
 */
#include "engine/text/font_asset.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/text/icon_labels.h"

namespace engine {
namespace {

constexpr int kPageSize = 1024;
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Bitmap {
  int w = 0, h = 0;
  std::vector<std::uint8_t> alpha;  // rows top down
};

// Takes ownership of the surface and frees it on each path. Null gives an empty bitmap, so a
// render call's result can be passed in unchecked.
Bitmap FromSurface(SDL_Surface* s) {
  Bitmap b;
  if (!s) return b;
  // This format puts the bytes in memory as r, g, b, a on any platform, which is why alpha can be
  // read at offset 3.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return b;
  b.w = rgba->w;
  b.h = rgba->h;
  b.alpha.resize(static_cast<std::size_t>(b.w) * b.h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < b.h; ++y) {
    // Rows are padded: step by pitch, not width.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    for (int x = 0; x < b.w; ++x) b.alpha[static_cast<std::size_t>(y) * b.w + x] = row[x * 4 + 3];
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return b;
}

}  // namespace

bool IsIconCodepoint(char32_t c) { return (c >= 0x0372 && c <= 0x03E3) || (c >= 0x0905 && c <= 0x0974); }

std::shared_ptr<FontAsset> FontAsset::Load(const std::string& path, int samplingSize) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error("Text", std::string("Font library failed to start: ") + TTF_GetError());
    return nullptr;
  }
  std::shared_ptr<FontAsset> font(new FontAsset());
  font->samplingSize_ = std::max(samplingSize, 8);
  font->font_ = TTF_OpenFont(path.c_str(), font->samplingSize_);
  if (!font->font_) {
    Log::Error("Text", "Cannot open font " + path + ": " + TTF_GetError());
    return nullptr;
  }
  // Labels use two fifths of the sampling size, 19 for 48, to fit inside a cap. A null here is not
  // fatal: RasteriseIcon then draws the cap without a label.
  font->labelFont_ = TTF_OpenFont(path.c_str(), std::max(font->samplingSize_ * 2 / 5, 6));
  font->line_ = {static_cast<float>(TTF_FontAscent(font->font_)), static_cast<float>(TTF_FontDescent(font->font_)),
                 static_cast<float>(TTF_FontLineSkip(font->font_))};
  for (Page& p : font->pages_) p.texture = std::make_shared<UiTexture>(kPageSize, kPageSize);
  font->material = std::make_shared<UiMaterial>("UI/Text");
  font->material->SetColor("_FaceColor", glm::vec4(1.0f));
  for (const char* name : {"_OutlineColor", "_UnderlayColor", "_SpecularColor", "_ReflectOutlineColor"}) {
    font->material->SetColor(name, glm::vec4(0, 0, 0, 1));
  }
  return font;
}

std::shared_ptr<FontAsset> FontAsset::Default() {
  // The result is kept even when it is null, so a failed load is not tried again.
  static std::shared_ptr<FontAsset> font = Load(kDefaultFont);
  return font;
}

FontAsset::~FontAsset() {
  if (labelFont_) TTF_CloseFont(labelFont_);
  if (font_) TTF_CloseFont(font_);
}

// Packs bitmaps left to right in rows, each as tall as its tallest entry, with a pixel left free
// between neighbours so that filtering does not blend them. An empty bitmap succeeds without
// touching `uv`. False means there was no room, and `uv` is unchanged then too.
bool FontAsset::Place(Page& page, int w, int h, const std::vector<std::uint8_t>& alpha, UiRect& uv) {
  if (w <= 0 || h <= 0) return true;
  // Starts a new row when the right edge and its gap do not fit: at x = 990 a width of 40 needs
  // 1031 of 1024 pixels.
  if (page.x + w + 1 > kPageSize) {
    page.x = 1;
    page.y += page.rowHeight + 1;
    page.rowHeight = 0;
  }
  // A bitmap too wide for an empty row is refused as well; the 2 counts the margin on either side.
  // The flag limits the warning to once per page.
  if (w + 2 > kPageSize || page.y + h + 1 > kPageSize) {
    if (!page.full) Log::Warning("Text", "Glyph atlas is full; further glyphs are not drawn");
    page.full = true;
    return false;
  }
  UiTexture& t = *page.texture;
  for (int r = 0; r < h; ++r) {
    int ty = page.y + (h - 1 - r);  // atlas rows run bottom up
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = &t.rgba[(static_cast<std::size_t>(ty) * kPageSize + page.x + x) * 4];
      // Colour is white throughout and only alpha carries the shape, so the tint can come from the
      // material.
      px[0] = px[1] = px[2] = 255;
      px[3] = alpha[static_cast<std::size_t>(r) * w + x];
    }
  }
  ++t.version;
  uv = {static_cast<float>(page.x) / kPageSize, static_cast<float>(page.y) / kPageSize,
        static_cast<float>(w) / kPageSize, static_cast<float>(h) / kPageSize};
  page.x += w + 1;
  page.rowHeight = std::max(page.rowHeight, h);
  return true;
}

FontAsset::Entry FontAsset::Rasterise(char32_t c) {
  Entry e;
  // A missing glyph becomes the replacement character, or a question mark if the font lacks that
  // too. The cache still files it under the code point asked for.
  if (!TTF_GlyphIsProvided32(font_, c)) c = TTF_GlyphIsProvided32(font_, 0xFFFD) ? 0xFFFD : U'?';
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  TTF_GlyphMetrics32(font_, c, &minx, &maxx, &miny, &maxy, &advance);
  e.metrics.advance = static_cast<float>(advance);
  // Blanks return after the advance is set: they take up space in a line but none in the atlas.
  if (c == U' ' || c == U'\t' || c == U'\n') return e;
  Bitmap b = FromSurface(TTF_RenderGlyph32_Blended(font_, c, SDL_Color{255, 255, 255, 255}));
  // Keep only the inked box.
  int x0 = b.w, y0 = b.h, x1 = -1, y1 = -1;
  for (int y = 0; y < b.h; ++y) {
    for (int x = 0; x < b.w; ++x) {
      if (b.alpha[static_cast<std::size_t>(y) * b.w + x] == 0) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  // x1 is still -1 when no pixel had ink, and the box sizes below would be meaningless.
  if (x1 < 0) return e;
  int w = x1 - x0 + 1, h = y1 - y0 + 1;
  std::vector<std::uint8_t> ink(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    std::copy_n(&b.alpha[static_cast<std::size_t>(y0 + y) * b.w + x0], w, &ink[static_cast<std::size_t>(y) * w]);
  }
  // Without room the glyph keeps its advance, so the text around it stays in place.
  if (!Place(pages_[0], w, h, ink, e.metrics.uv)) return e;
  // Turns rows counted down from the surface's top into a height above the baseline, for the
  // bottom of the ink. With an ascent of 45, ink starting at row 10 and 35 rows high gives 0, so
  // it stands on the baseline.
  e.metrics.offset = {static_cast<float>(x0), line_.ascent - static_cast<float>(y0 + h)};
  e.metrics.size = {static_cast<float>(w), static_cast<float>(h)};
  return e;
}

FontAsset::Entry FontAsset::RasteriseIcon(char32_t c) {
  Entry e;
  const float s = static_cast<float>(samplingSize_);
  Bitmap label;
  std::string text = IconLabel(c);
  if (labelFont_ && !text.empty()) label = FromSurface(TTF_RenderUTF8_Blended(labelFont_, text.c_str(), SDL_Color{255, 255, 255, 255}));
  // The cap is square unless the label needs more: at size 48 it is 43 high and the label gets 14
  // pixels of side room in total.
  int h = static_cast<int>(s * 0.9f);
  int w = std::max(h, label.w + static_cast<int>(s * 0.3f));
  float thickness = std::max(2.0f, s / 14.0f);
  float radius = s * 0.18f;
  std::vector<std::uint8_t> cap(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Signed distance to the rounded box's edge, inset by half the stroke.
      glm::vec2 p(x + 0.5f - w * 0.5f, y + 0.5f - h * 0.5f);
      glm::vec2 half(w * 0.5f - thickness * 0.5f - radius, h * 0.5f - thickness * 0.5f - radius);
      glm::vec2 q = glm::abs(p) - half;
      // The first term measures points outside the inner box and the second those inside it;
      // subtracting the radius rounds the corners. Zero lies on the middle of the stroke.
      float d = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
      // Fades over one pixel at the stroke's edges. With a thickness of 4, a distance of 1.5 gives
      // full coverage, 2 gives half and 2.5 gives none.
      float coverage = std::clamp(thickness * 0.5f - std::abs(d) + 0.5f, 0.0f, 1.0f);
      cap[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(coverage * 255.0f);
    }
  }
  // Centres the label. A label taller than the cap makes oy negative, and the bounds test in the
  // loop then trims it.
  int ox = (w - label.w) / 2, oy = (h - label.h) / 2;
  for (int y = 0; y < label.h; ++y) {
    for (int x = 0; x < label.w; ++x) {
      int cx = ox + x, cy = oy + y;
      if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
      auto& px = cap[static_cast<std::size_t>(cy) * w + cx];
      // Taking the larger value keeps the stroke where empty parts of the label's bitmap lie over
      // it.
      px = std::max(px, label.alpha[static_cast<std::size_t>(y) * label.w + x]);
    }
  }
  if (!Place(pages_[1], w, h, cap, e.metrics.uv)) return e;
  e.metrics.materialIndex = 1;
  // The extra tenth of the size is split by the offset below into equal gaps left and right: 4.8
  // at size 48, with 2.4 before the cap.
  e.metrics.advance = static_cast<float>(w) + s * 0.1f;
  e.metrics.offset = {s * 0.05f, line_.descent * 0.5f};
  e.metrics.size = {static_cast<float>(w), static_cast<float>(h)};
  return e;
}

GlyphMetrics FontAsset::Glyph(char32_t c, float fontSize) {
  auto it = glyphs_.find(c);
  if (it == glyphs_.end()) it = glyphs_.emplace(c, IsIconCodepoint(c) ? RasteriseIcon(c) : Rasterise(c)).first;
  // Works on a copy, so the cached entry keeps its sampling-size values. A font size of 24 on a
  // sampling size of 48 halves the lengths, while `uv` stays as it is because the atlas does not
  // change.
  GlyphMetrics g = it->second.metrics;
  float k = fontSize / static_cast<float>(samplingSize_);
  g.advance *= k;
  g.offset *= k;
  g.size *= k;
  return g;
}

LineMetrics FontAsset::Line(float fontSize) {
  float k = fontSize / static_cast<float>(samplingSize_);
  return {line_.ascent * k, line_.descent * k, line_.lineHeight * k};
}

std::shared_ptr<UiTexture> FontAsset::Atlas(int materialIndex) {
  // An index out of range gets the nearest page instead of reading past the array.
  return pages_[std::clamp(materialIndex, 0, 1)].texture;
}

}  // namespace engine
