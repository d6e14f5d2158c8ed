/*
 * Checks the two static hooks, rumble and narration sample: a call with no hook installed logs and
 * returns, an installed hook gets each call with its level, and a hook may drop itself while
 * running. The hooks outlive a test, so the test resets them first and last.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "settings/setting_display_hooks.h"

namespace {

TEST(SettingDisplayHooks, UnregisteredHooksDoNothingAndSaySoOnce) {
  SettingDisplayHooks::ResetForTests();
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    SettingDisplayHooks::Rumble();
    SettingDisplayHooks::PlayNarrationSample(4);
  }
  // Six calls give two lines, one for each missing hook.
  EXPECT_EQ(log.Count(engine::LogType::Info), 2u);
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "No rumble hook"));
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "No narration sample hook"));

  int rumbles = 0;
  std::vector<int> samples;
  SettingDisplayHooks::SetRumbleHook([&] { ++rumbles; });
  SettingDisplayHooks::SetNarrationSampleHook([&](int level) { samples.push_back(level); });
  SettingDisplayHooks::Rumble();
  SettingDisplayHooks::PlayNarrationSample(0);
  SettingDisplayHooks::PlayNarrationSample(11);
  EXPECT_EQ(rumbles, 1);
  EXPECT_EQ(samples, (std::vector<int>{0, 11}));

  // A hook may drop itself while it runs.
  SettingDisplayHooks::SetRumbleHook([&] {
    ++rumbles;
    SettingDisplayHooks::SetRumbleHook({});
  });
  SettingDisplayHooks::Rumble();
  SettingDisplayHooks::Rumble();
  EXPECT_EQ(rumbles, 2);
  SettingDisplayHooks::ResetForTests();
}

}  // namespace
