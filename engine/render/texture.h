#pragma once
// A 2D texture: RGBA pixels kept on the CPU, uploaded by the render backend when
// its version changes (after Apply). Rows run from the bottom of the image up,
// as texture coordinates do. Shared by materials and the hardware cursor through
// std::shared_ptr.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/color.h"

namespace engine {

enum class FilterMode : std::uint8_t { Point, Bilinear };
enum class TextureWrapMode : std::uint8_t { Repeat, Clamp };

class Texture2D {
 public:
  Texture2D(int width, int height);
  Texture2D(const Texture2D& other);
  Texture2D& operator=(const Texture2D&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  // Pixel arrays run row by row from the bottom left. A write whose length is
  // not width x height is refused with an error.
  std::vector<Color> GetPixels() const;
  bool SetPixels(const std::vector<Color>& pixels);
  const std::vector<Color32>& GetPixels32() const { return pixels_; }
  bool SetPixels32(const std::vector<Color32>& pixels);
  Color32 GetPixel32(int x, int y) const;
  void SetPixel(int x, int y, const Color& color);

  // Makes pixel writes visible to the renderer and the cursor.
  void Apply() { ++version_; }
  std::uint64_t version() const { return version_; }
  // Unique for the process; the backend keys its textures by it.
  std::uint64_t id() const { return id_; }

  // Rows top first, as image files store them.
  std::vector<std::uint8_t> EncodeRgbaTopDown() const;

 private:
  int width_;
  int height_;
  std::vector<Color32> pixels_;
  std::uint64_t version_ = 1;
  std::uint64_t id_;
};

// Writes RGBA pixels, rows top first, as a PNG file. False (and an error in the
// log) when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbaTopDown);

// Textures generated in code; there are no image assets.
namespace Textures {
std::shared_ptr<Texture2D> White();
// Diagonal-free stripes across v, for scrolling belts: `stripes` light bands.
std::shared_ptr<Texture2D> Stripes(int size, int stripes, const Color& light, const Color& dark);
// A round dot whose alpha falls off to the edge: particles and glows.
std::shared_ptr<Texture2D> SoftDot(int size);
// An arrow pointer, white with a dark outline, tip at the top left.
std::shared_ptr<Texture2D> Arrow(int size);
}  // namespace Textures

}  // namespace engine
