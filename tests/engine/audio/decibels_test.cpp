/*
 * Checks the conversions between volume levels, gains and decibels, including where each is
 * limited.
 */
#include "engine/audio/decibels.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DecibelsTest, LevelsMapWithTheLevelFloor) {
  struct Case {
    int level;
    float decibels;
  };
  // The gain is level / 11, so level 7 gives 20 * log10(7 / 11) = -3.9259 dB. Level 0 and below
  // take the -60 dB floor, levels above 11 count as 11.
  for (Case c : {Case{0, -60.0f}, Case{1, -20.8279f}, Case{7, -3.9259f}, Case{11, 0.0f}, Case{12, 0.0f},
                 Case{-3, -60.0f}}) {
    EXPECT_NEAR(Decibels::FromLevel(c.level), c.decibels, 1e-3f) << "level " << c.level;
  }
}

TEST(DecibelsTest, GainConversionsUseTheFloorTheyAreGiven) {
  EXPECT_NEAR(Decibels::FromGain(0.0f, Decibels::kFadeFloorGain), -80.0f, 1e-4f);
  EXPECT_NEAR(Decibels::FromGain(0.0f, Decibels::kLevelFloorGain), -60.0f, 1e-4f);
  // Gains above 1 are cut to 0 dB in this direction, whereas ToGain below does go above 1.
  EXPECT_NEAR(Decibels::FromGain(2.0f, Decibels::kFadeFloorGain), 0.0f, 1e-6f);
  EXPECT_NEAR(Decibels::FromGain(0.5f, Decibels::kFadeFloorGain), -6.0206f, 1e-3f);
  EXPECT_NEAR(Decibels::ToGain(-6.0206f), 0.5f, 1e-4f);
  EXPECT_NEAR(Decibels::ToGain(4.0824f), 1.6f, 1e-4f);
  EXPECT_NEAR(Decibels::ToGain(Decibels::FromGain(0.3f, Decibels::kFadeFloorGain)), 0.3f, 1e-5f);
}

}  // namespace
}  // namespace engine
