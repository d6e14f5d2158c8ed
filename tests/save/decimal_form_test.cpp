// The decimal form of floats in the preference blob.
#include "save/decimal_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KWB {
namespace {

// The scale, the power of ten to divide by, sits in bits 16 to 23 of the fourth word. Scale(1) is
// 0x00010000, so 15 with it means 1.5.
constexpr std::uint32_t Scale(std::uint32_t s) { return s << 16; }
constexpr std::uint32_t kNegative = 0x80000000u;

TEST(DecimalForm, RoundsToSevenDigitsTiesToEvenAndTrimsZeros) {
  struct Case {
    float value;
    DecimalBits bits;
  };
  // The first three words are one 96-bit integer, lowest word first: 1e10 is 2 * 2^32 +
  // 0x540BE400. Both zeros give all-zero words, so the sign of -0.0f is lost.
  const Case cases[] = {
      {0.0f, {}},
      {-0.0f, {}},
      {1.5f, {15, 0, 0, Scale(1)}},
      {0.7f, {7, 0, 0, Scale(1)}},  // 0.699999988 to 7 digits
      {-2.25f, {225, 0, 0, Scale(2) | kNegative}},
      {100.0f, {100, 0, 0, 0}},  // zeros stay where the scale is 0
      {16777215.0f, {16777220, 0, 0, 0}},  // 1677721|5: the tie goes up to even
      {16777205.0f, {16777200, 0, 0, 0}},  // 1677720|5: the tie stays on even
      {123456789.0f, {123456800, 0, 0, 0}},
      {1e10f, {0x540BE400, 2, 0, 0}},
      {1e28f, {0x31600000, 0x085B549B, 0x204FCE28, 0}},  // 9999999.442e21 to 9999999e21
      {1.2345678e-22f, {1234568, 0, 0, Scale(28)}},
      // Below 7 digits at scale 28: one rounding at the 28th place.
      {1e-28f, {1, 0, 0, Scale(28)}},
      {6e-29f, {1, 0, 0, Scale(28)}},
      {3e-29f, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalForm::FromFloat(c.value), c.bits) << c.value;
  }
}

TEST(DecimalForm, HoldsOnlyFiniteValuesBelowTwoToThe96) {
  EXPECT_FALSE(DecimalForm::CanHold(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(DecimalForm::CanHold(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(DecimalForm::CanHold(-std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(DecimalForm::CanHold(0x1p96f));
  // The float next to 2^96 on the side of zero, so the limit is tested from both sides with no
  // gap.
  const float largest = std::nextafter(0x1p96f, 0.0f);
  EXPECT_TRUE(DecimalForm::CanHold(largest));
  EXPECT_TRUE(DecimalForm::CanHold(-largest));
  // 7922816 * 10^22 still fits 96 bits.
  EXPECT_EQ(DecimalForm::ToText(DecimalForm::FromFloat(largest)), "79228160000000000000000000000");
}

TEST(DecimalForm, ReadsBackTheNearestFloat) {
  // Each value is written with at most seven significant digits, so rounding to seven keeps enough
  // to find the same float. A float that needs more digits than that need not come back unchanged.
  for (float value : {0.7f, 1.5f, -2.25f, 0.1f, 1234.567f, 3.4e20f, 1e-20f, 7.0f}) {
    std::optional<float> back = DecimalForm::ToFloat(DecimalForm::FromFloat(value));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, value);
  }
  EXPECT_EQ(DecimalForm::ToFloat({1, 0, 0, Scale(28)}), 1e-28f);
  EXPECT_EQ(DecimalForm::ToText({5, 0, 0, Scale(4) | kNegative}), "-0.0005");
  EXPECT_EQ(DecimalForm::ToText({}), "0");
}

TEST(DecimalForm, RefusesFlagsNoDecimalHas) {
  // 28 is the largest scale a decimal has. The two cases below set bits outside the scale and the
  // sign, bit 0 and bit 30.
  EXPECT_FALSE(DecimalForm::ToFloat({1, 0, 0, Scale(29)}).has_value());
  EXPECT_FALSE(DecimalForm::ToFloat({1, 0, 0, 0x1}).has_value());
  EXPECT_FALSE(DecimalForm::ToFloat({1, 0, 0, 0x40000000}).has_value());
}

}  // namespace
}  // namespace KWB
