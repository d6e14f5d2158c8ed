#include "save/decimal_form.h"

#include <charconv>
#include <cmath>

namespace KWB {
namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kScaleMask = 0x00FF0000u;

// The 96-bit coefficient as three words, most significant first, for the
// long arithmetic below.
struct Coefficient {
  std::uint32_t words[3] = {0, 0, 0};  // hi, mid, lo

  bool IsZero() const { return words[0] == 0 && words[1] == 0 && words[2] == 0; }
  // Returns false on overflow of 96 bits.
  bool MulAdd(std::uint32_t mul, std::uint32_t add) {
    std::uint64_t carry = add;
    for (int i = 2; i >= 0; --i) {
      std::uint64_t v = static_cast<std::uint64_t>(words[i]) * mul + carry;
      words[i] = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    return carry == 0;
  }
  std::uint32_t DivMod(std::uint32_t div) {
    std::uint64_t rem = 0;
    for (std::uint32_t& w : words) {
      std::uint64_t v = (rem << 32) | w;
      w = static_cast<std::uint32_t>(v / div);
      rem = v % div;
    }
    return static_cast<std::uint32_t>(rem);
  }
};

// The digits of a decimal integer text (no sign) into a coefficient.
bool ParseDigits(const std::string& digits, Coefficient& c) {
  for (char ch : digits) {
    if (!c.MulAdd(10, static_cast<std::uint32_t>(ch - '0'))) return false;
  }
  return true;
}

void TrimZeros(Coefficient& c, int& scale) {
  while (scale > 0 && !c.IsZero()) {
    Coefficient copy = c;
    if (copy.DivMod(10) != 0) break;
    c = copy;
    --scale;
  }
}

}  // namespace

bool DecimalForm::CanHold(float value) {
  return std::isfinite(value) && std::fabs(static_cast<double>(value)) < 0x1p96;
}

DecimalBits DecimalForm::FromFloat(float value) {
  if (!CanHold(value) || value == 0.0f) return {};
  const double magnitude = std::fabs(static_cast<double>(value));
  // to_chars with a precision rounds the exact binary value to nearest, ties
  // to even, independent of the locale.
  char text[64];
  char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 6).ptr;
  // "d.dddddde±XX"
  std::string digits(1, text[0]);
  digits.append(text + 2, 6);
  int exponent = 0;
  std::from_chars(text + 10, end, exponent);
  if (text[9] == '-') exponent = -exponent;
  int scale = 6 - exponent;
  if (scale > MaxScale) {
    // Too small for 7 digits at scale 28: round once, at the 28th place.
    end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, MaxScale).ptr;
    digits = std::string(text + 2, end);  // "0.dddd..."
    scale = MaxScale;
  }
  Coefficient c;
  ParseDigits(digits, c);
  for (; scale < 0; ++scale) c.MulAdd(10, 0);
  TrimZeros(c, scale);
  if (c.IsZero()) return {};
  DecimalBits bits;
  bits.hi = c.words[0];
  bits.mid = c.words[1];
  bits.lo = c.words[2];
  bits.flags = static_cast<std::uint32_t>(scale) << 16;
  if (value < 0.0f) bits.flags |= kSignBit;
  return bits;
}

std::optional<std::string> DecimalForm::ToText(const DecimalBits& bits) {
  if ((bits.flags & ~(kSignBit | kScaleMask)) != 0) return std::nullopt;
  const int scale = static_cast<int>((bits.flags & kScaleMask) >> 16);
  if (scale > MaxScale) return std::nullopt;
  Coefficient c;
  c.words[0] = bits.hi;
  c.words[1] = bits.mid;
  c.words[2] = bits.lo;
  std::string digits;
  while (!c.IsZero()) digits.insert(digits.begin(), static_cast<char>('0' + c.DivMod(10)));
  const std::size_t fraction = static_cast<std::size_t>(scale);
  if (digits.size() <= fraction) digits = std::string(fraction + 1 - digits.size(), '0') + digits;
  // Built by appending: GCC 12 warns falsely on small inserts here.
  std::string text;
  if (bits.flags & kSignBit) text.push_back('-');
  text.append(digits, 0, digits.size() - fraction);
  if (fraction > 0) {
    text.push_back('.');
    text.append(digits, digits.size() - fraction, fraction);
  }
  return text;
}

std::optional<float> DecimalForm::ToFloat(const DecimalBits& bits) {
  std::optional<std::string> text = ToText(bits);
  if (!text) return std::nullopt;
  // from_chars rounds the exact decimal to the nearest float.
  float value = 0.0f;
  std::from_chars(text->data(), text->data() + text->size(), value);
  return value;
}

}  // namespace KWB
