/*
 * Checks how three audio levels are read from text and how the combination given in the
 * environment is kept and compared. The parsing cases are independent of any state, while the
 * environment test shares a result cached for the whole process and has to reset it around each
 * change of the variable.
 */
#include "input/developer_unlock.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace GameInput {
namespace {

// The accepted range includes both ends, 0 and 11; spaces around a number are allowed, but an
// empty part, a fraction or a trailing comma refuses the whole text.
TEST(DeveloperUnlockTest, ParsesThreeLevelsZeroToElevenAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    std::optional<AudioLevels> expected;
  };
  const Case cases[] = {
      {"0,11,0", AudioLevels{0, 11, 0}},
      {" 3, 4 ,5 ", AudioLevels{3, 4, 5}},
      {"", std::nullopt},
      {"1,2", std::nullopt},
      {"1,2,3,4", std::nullopt},
      {"12,0,0", std::nullopt},
      {"-1,0,0", std::nullopt},
      {"a,b,c", std::nullopt},
      {"1,,2", std::nullopt},
      {"1.5,2,3", std::nullopt},
      {"1,2,3,", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DeveloperUnlock::Parse(c.text), c.expected) << '"' << c.text << '"';
}

// The variable is read at the first use only; a bad value turns the unlock
// off with one warning, however often it is asked.
TEST(DeveloperUnlockTest, ReadsTheEnvironmentOnceAndSaysOnceWhenTheValueIsBad) {
  // Drops a result that an earlier test may have cached; otherwise the value set next would not be
  // read.
  DeveloperUnlock::ResetForTests();
  ::setenv(DeveloperUnlock::ENVIRONMENT_VARIABLE, "0,99,0", 1);
  engine::LogCapture log;
  EXPECT_FALSE(DeveloperUnlock::Combination());
  // These are the very numbers in the variable, yet they do not match, because 99 is out of range
  // and the whole value was refused.
  EXPECT_FALSE(DeveloperUnlock::Matches({0, 99, 0}));
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, DeveloperUnlock::ENVIRONMENT_VARIABLE));

  ::setenv(DeveloperUnlock::ENVIRONMENT_VARIABLE, "4,5,6", 1);
  EXPECT_FALSE(DeveloperUnlock::Combination()) << "read again without a restart";
  DeveloperUnlock::ResetForTests();
  EXPECT_EQ(DeveloperUnlock::Combination(), (AudioLevels{4, 5, 6}));
  EXPECT_TRUE(DeveloperUnlock::Matches({4, 5, 6}));
  EXPECT_FALSE(DeveloperUnlock::Matches({4, 5, 7}));

  ::unsetenv(DeveloperUnlock::ENVIRONMENT_VARIABLE);
  // Resetting after the variable is removed keeps 4,5,6 from staying cached for later tests.
  DeveloperUnlock::ResetForTests();
}

}  // namespace
}  // namespace GameInput
