#pragma once
// The 128-bit decimal number that the preference blob stores floats as:
// value = (-1)^sign * coefficient / 10^scale, with a 96-bit coefficient
// (lo, mid, hi) and flags holding the scale (0..28) in bits 16..23 and the
// sign in bit 31.

#include <cstdint>
#include <optional>
#include <string>

namespace KWB {

struct DecimalBits {
  std::uint32_t lo = 0, mid = 0, hi = 0, flags = 0;
  friend bool operator==(const DecimalBits&, const DecimalBits&) = default;
};

class DecimalForm {
 public:
  static constexpr int MaxScale = 28;

  // Whether a float has a decimal form: finite and below 2^96 in magnitude.
  static bool CanHold(float value);
  // Rounded to 7 significant digits (to nearest, ties to even; fewer where the
  // scale would pass 28), trailing zeros removed as far as the scale allows.
  // -0 gives 0. The caller checks CanHold first.
  static DecimalBits FromFloat(float value);
  // The nearest float; none when the flags are not a valid decimal's.
  static std::optional<float> ToFloat(const DecimalBits& bits);
  // Exact decimal text ("-12.5", "0.0001"); none for invalid flags.
  static std::optional<std::string> ToText(const DecimalBits& bits);
};

}  // namespace KWB
