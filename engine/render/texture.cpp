/*
 * Keeps a texture's pixels in one bottom-up array of 8-bit colours and converts at the edges: to
 * and from float colours for callers, and to top-down bytes for image files. Pixel writes do not
 * touch the version; Apply raises it once after a batch, as the generators that draw their own
 * pixels do at their end. The generators go through the same public SetPixel as other callers.
 */
#include "engine/render/texture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
// Ids start at 1 and are not handed out again after a texture dies, so a cache keyed by id cannot
// take a new texture for an old one.
std::uint64_t NextTextureId() {
  static std::uint64_t next = 0;
  return ++next;
}
}  // namespace

// Sizes are raised to at least 1, so the pixel array is never empty and the clamp in GetPixel32
// has a valid range. The array's length reads width_ and height_, which must therefore stay
// declared before pixels_.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * height_, Color32{255, 255, 255, 255}), id_(NextTextureId()) {}

// A copy has the same pixels and settings but an id of its own, and its version starts again at 1.
// Sharing the id would make two independently edited textures look like one.
Texture2D::Texture2D(const Texture2D& other)
    : name(other.name), filterMode(other.filterMode), wrapMode(other.wrapMode), width_(other.width_),
      height_(other.height_), pixels_(other.pixels_), id_(NextTextureId()) {}

std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out;
  out.reserve(pixels_.size());
  for (const Color32& p : pixels_) out.push_back(p.ToColor());
  return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
  if (pixels.size() != pixels_.size()) {
    Log::Error("Texture", "SetPixels of " + std::to_string(pixels.size()) + " pixels on a texture of " +
                              std::to_string(pixels_.size()));
    return false;
  }
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels_[i] = Color32::From(pixels[i]);
  return true;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
  if (pixels.size() != pixels_.size()) {
    Log::Error("Texture", "SetPixels32 of " + std::to_string(pixels.size()) + " pixels on a texture of " +
                              std::to_string(pixels_.size()));
    return false;
  }
  pixels_ = pixels;
  return true;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  // Reads outside the image return the nearest edge pixel whatever the wrap mode, so x = -5 reads
  // column 0. SetPixel differs: it drops writes outside.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // The cast comes before the multiplication, so the index is computed in std::size_t and not in
  // int.
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = Color32::From(color);
}

std::vector<std::uint8_t> Texture2D::EncodeRgbaTopDown() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  for (int y = 0; y < height_; ++y) {
    // Flips the rows: with a height of 4, output row 0 reads stored row 3.
    const Color32* row = &pixels_[static_cast<std::size_t>(height_ - 1 - y) * width_];
    std::uint8_t* dst = &out[static_cast<std::size_t>(y) * width_ * 4];
    for (int x = 0; x < width_; ++x) {
      dst[x * 4 + 0] = row[x].r;
      dst[x * 4 + 1] = row[x].g;
      dst[x * 4 + 2] = row[x].b;
      dst[x * 4 + 3] = row[x].a;
    }
  }
  return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbaTopDown) {
  // The encoder receives a bare pointer and reads width x height x 4 bytes, so a shorter vector
  // would be read past its end.
  if (width <= 0 || height <= 0 || rgbaTopDown.size() != static_cast<std::size_t>(width) * height * 4) {
    Log::Error("Render", "Cannot write " + path + ": the image is empty or its size is wrong");
    return false;
  }
  if (stbi_write_png(path.c_str(), width, height, 4, rgbaTopDown.data(), width * 4) == 0) {
    Log::Error("Render", "Cannot write " + path);
    return false;
  }
  return true;
}

namespace Textures {

// Needs no pixel writes and no Apply: the constructor already fills with opaque white.
std::shared_ptr<Texture2D> White() {
  auto t = std::make_shared<Texture2D>(1, 1);
  t->name = "White";
  return t;
}

std::shared_ptr<Texture2D> Stripes(int size, int stripes, const Color& light, const Color& dark) {
  auto t = std::make_shared<Texture2D>(size, size);
  t->name = "Stripes";
  stripes = std::max(1, stripes);
  for (int y = 0; y < t->height(); ++y) {
    // Each stripe is a light and a dark band, starting light at the bottom. With size 8 and 2
    // stripes, y * 4 / 8 gives 0, 0, 1, 1, 2, 2, 3, 3, so rows 0, 1, 4 and 5 are light.
    // Multiplying before dividing keeps the integer steps.
    bool isLight = (y * stripes * 2 / t->height()) % 2 == 0;
    for (int x = 0; x < t->width(); ++x) t->SetPixel(x, y, isLight ? light : dark);
  }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> SoftDot(int size) {
  auto t = std::make_shared<Texture2D>(size, size);
  t->name = "SoftDot";
  float half = t->width() * 0.5f;
  for (int y = 0; y < t->height(); ++y) {
    for (int x = 0; x < t->width(); ++x) {
      // Samples at pixel centres, scaled so the edge lies at distance 1. At size 4 the columns
      // give -0.75, -0.25, 0.25 and 0.75, which keeps the dot symmetrical.
      float dx = (x + 0.5f - half) / half;
      float dy = (y + 0.5f - half) / half;
      float d = std::sqrt(dx * dx + dy * dy);
      float alpha = std::clamp(1.0f - d, 0.0f, 1.0f);
      // The smoothstep curve flattens the fall-off at centre and rim: 0.5 stays 0.5, while 0.25
      // drops to about 0.16.
      t->SetPixel(x, y, Color(1, 1, 1, alpha * alpha * (3 - 2 * alpha)));
    }
  }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Arrow(int size) {
  size = std::max(8, size);
  auto t = std::make_shared<Texture2D>(size, size);
  t->name = "Arrow";
  // In image coordinates (row 0 at the top): a triangle from the tip at (0, 0)
  // down the left edge, with a short tail.
  auto inside = [&](float x, float y, float grow) {
    float s = static_cast<float>(size);
    bool head = x >= -grow && y >= -grow && x <= y * 0.62f + grow && y <= s * 0.78f + grow;
    bool tail = x >= s * 0.22f - grow && x <= s * 0.42f + grow && y >= s * 0.5f - grow && y <= s - 1 + grow &&
                (x - s * 0.22f) <= (y - s * 0.5f) * 0.6f + s * 0.2f + grow;
    return head || tail;
  };
  for (int row = 0; row < size; ++row) {
    for (int x = 0; x < size; ++x) {
      float fx = x + 0.5f;
      float fy = row + 0.5f;
      Color c = Color::clear();
      // The shrunken shape lies inside the full one, so it must be tested first; what remains for
      // the second test is the dark rim.
      if (inside(fx, fy, -1.2f)) c = Color::white();
      else if (inside(fx, fy, 0.0f)) c = Color(0.1f, 0.1f, 0.1f, 1.0f);
      // The shape is described from the top down but stored from the bottom up, so row 0 goes to
      // the last texture row.
      t->SetPixel(x, size - 1 - row, c);
    }
  }
  t->Apply();
  return t;
}

}  // namespace Textures
}  // namespace engine
