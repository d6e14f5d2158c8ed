/*
 * Checks SeededRandom in three ways: raw draws against fixed numbers, Next against raw draws
 * scaled by hand, and extreme seeds for range and repeatability. Each draw advances the generator,
 * so the comparisons run two equally seeded objects in step.
 */
#include "simulation/seeded_random.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(SeededRandomTest, FirstRawDrawsMatchTheFixedSequence) {
  struct Case {
    std::int32_t seed;
    std::vector<std::int32_t> draws;
  };
  for (const Case& c : {Case{0, {1559595546, 1755192844, 1649316166}}, Case{1, {534011718, 237820880, 1002897798}}}) {
    SeededRandom random(c.seed);
    for (std::int32_t expected : c.draws) EXPECT_EQ(random.InternalSample(), expected) << "seed " << c.seed;
  }
}

TEST(SeededRandomTest, NextTruncatesTheScaledSample) {
  SeededRandom raw(12345);
  SeededRandom scaled(12345);
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t value = raw.InternalSample();
    const std::int32_t n = 1 + i % 7;
    // Holds only while Next uses up exactly one raw sample per call. With seed 0 the first sample,
    // 1559595546, is about 0.726 of the maximum, so Next(5) would cut 3.63 down to 3.
    EXPECT_EQ(scaled.Next(n), static_cast<std::int32_t>(value * (1.0 / 2147483647) * n));
  }
}

TEST(SeededRandomTest, EverySeedStaysInRange) {
  // Seeds beyond the generator's constant and the extremes of the 32-bit range
  // drive the seeding through wrapping arithmetic.
  for (std::int32_t seed : {-1, 161803398, 161803399, std::numeric_limits<std::int32_t>::max(),
                            std::numeric_limits<std::int32_t>::min(), 6309000 + 11}) {
    SeededRandom random(seed);
    for (int i = 0; i < 200; ++i) {
      const std::int32_t value = random.InternalSample();
      EXPECT_GE(value, 0);
      // The maximum itself is excluded, which keeps the scaled fraction below 1 and Next(n) below
      // n.
      EXPECT_LT(value, std::numeric_limits<std::int32_t>::max());
    }
    SeededRandom again(seed);
    SeededRandom same(seed);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(again.Next(5), same.Next(5));
  }
  // The smallest seed counts as the largest magnitude.
  SeededRandom smallest(std::numeric_limits<std::int32_t>::min());
  SeededRandom largest(std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(smallest.InternalSample(), largest.InternalSample());
}

}  // namespace
