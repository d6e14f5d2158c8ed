/*
 * Checks that LocalizationHelper turns each SystemLanguage value into a name that it can read
 * back.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "platform/localization_helper.h"

namespace KWB {
namespace {

// Every value's English name reads back as that value, without a warning.
TEST(LocalizationHelper, EnglishNamesRoundTripOverEveryValue) {
  engine::LogCapture log;
  // Unknown has to stay the highest enumerator, because a language added after it would not be
  // visited here.
  for (int v = 0; v <= static_cast<int>(SystemLanguage::Unknown); ++v) {
    const auto language = static_cast<SystemLanguage>(v);
    const std::string name = LocalizationHelper::GetEnglishName(language);
    EXPECT_EQ(LocalizationHelper::GetSystemLanguageFromString(name), language) << v << " " << name;
  }
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0u);
  EXPECT_EQ(LocalizationHelper::GetEnglishName(SystemLanguage::ChineseSimplified), "ChineseSimplified");
  EXPECT_EQ(LocalizationHelper::GetEnglishName(SystemLanguage::SerboCroatian), "SerboCroatian");
  // A value beyond the enumerators, such as 200, gets the fallback name.
  EXPECT_EQ(LocalizationHelper::GetEnglishName(static_cast<SystemLanguage>(200)), "Unknown");
}

}  // namespace
}  // namespace KWB
