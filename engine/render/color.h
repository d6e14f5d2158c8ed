/*
 * Holds colours in two forms and converts between them. Arithmetic and blending happen on the
 * float form, which may leave the 0-1 range on the way; ToByte brings a value back into range when
 * it becomes a byte.
 */
#pragma once
// RGBA colours: Color with float components on the 0-1 scale (what materials
// and particles carry), Color32 with 8-bit components (texture pixels).

#include <algorithm>
#include <cstdint>

#include <glm/vec4.hpp>

namespace engine {

// Default construction gives transparent black, while three components alone give an opaque
// colour. Code that copies four floats from &r relies on r, g, b, a staying in this order.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  // Components given on the 8-bit scale.
  static constexpr Color FromBytes(int red, int green, int blue, int alpha = 255) {
    return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
  }
  // Unclamped: t outside [0, 1] extrapolates; callers clamp where they mean to.
  static constexpr Color LerpUnclamped(const Color& from, const Color& to, float t) {
    // From 0.2 to 0.6 at t = 1.5 gives 0.2 + 0.4 * 1.5 = 0.8.
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
  }
  static constexpr Color Lerp(const Color& from, const Color& to, float t) {
    return LerpUnclamped(from, to, std::clamp(t, 0.0f, 1.0f));
  }

  glm::vec4 vec4() const { return {r, g, b, a}; }

  // The operators work on alpha too and do not clamp: two opaque colours add up to an alpha of 2.
  friend constexpr Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend constexpr Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator*(const Color& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  // Exact comparison, with no tolerance; MergedRuns uses it to find items whose colour changed.
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  // Adding 0.5 rounds to nearest, as the cast truncates: 0.5 becomes 128, and 1.0 gives 255.5, cut
  // to 255. A byte that goes through ToColor and back is unchanged.
  static std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
  static Color32 From(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
  Color ToColor() const { return Color::FromBytes(r, g, b, a); }
  friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace engine
