// The catalogue's structure rather than a copy of it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "achievements/achievement_catalogue.h"
#include "platform/achievement_type.h"

namespace {

using KWB::AchievementType;
namespace Catalogue = AchievementCatalogue;

std::int32_t Number(AchievementType a) { return static_cast<std::int32_t>(a); }

// Keeps the order of the catalogue, so the comparisons below check the order of a world's entries
// as well as their numbers.
std::vector<std::int32_t> StageAchievementsOfWorld(std::int32_t world) {
  std::vector<std::int32_t> numbers;
  for (const auto& entry : Catalogue::StageAchievements()) {
    if (entry.world == world) numbers.push_back(Number(entry.achievement));
  }
  return numbers;
}

TEST(AchievementCatalogue, SeventyEightDistinctNames) {
  std::set<std::string_view> names(KWB::AchievementTypeNames.begin(), KWB::AchievementTypeNames.end());
  EXPECT_EQ(names.size(), 78u);
  EXPECT_FALSE(names.contains(""));
  EXPECT_EQ(KWB::AchievementTypeName(AchievementType::Clockwork), "Clockwork");
  // Valid numbers run from 0 to 77. _COUNT is past the end and gets an empty name, which is why no
  // real name may be empty.
  EXPECT_EQ(KWB::AchievementTypeName(AchievementType::_COUNT), "");
  EXPECT_FALSE(KWB::IsAchievementType(-1));
  EXPECT_FALSE(KWB::IsAchievementType(78));
}

TEST(AchievementCatalogue, EachWorldOwnsItsBlockOfNumbers) {
  EXPECT_EQ(StageAchievementsOfWorld(1), (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Catalogue::ForWorld(1), AchievementType::ThinkingItThrough);
  // From world 2 on, a world takes four numbers in a row, three for stages and the last for the
  // world itself: world 2 has 5, 6, 7 and then 8.
  for (std::int32_t w = 2; w <= 12; ++w) {
    EXPECT_EQ(StageAchievementsOfWorld(w), (std::vector<std::int32_t>{4 * w - 3, 4 * w - 2, 4 * w - 1})) << w;
    EXPECT_EQ(Number(Catalogue::ForWorld(w)), 4 * w) << w;
  }
  // A world outside 1 to 12 falls back to the first world's achievement, so callers get a valid
  // one for a bad number.
  for (std::int32_t w : {0, -1, 13, 1000}) EXPECT_EQ(Catalogue::ForWorld(w), AchievementType::ThinkingItThrough) << w;
}

TEST(AchievementCatalogue, StageEntriesNameRealStagesOnce) {
  std::set<std::pair<std::int32_t, std::int32_t>> stages;
  for (const auto& entry : Catalogue::StageAchievements()) {
    EXPECT_GE(entry.stage, 1);
    EXPECT_LE(entry.stage, 12);
    // insert reports false for a pair already present, so a stage listed twice fails here.
    // ForStage could return one achievement at most for it.
    EXPECT_TRUE(stages.insert({entry.world, entry.stage}).second) << entry.world << "-" << entry.stage;
    EXPECT_EQ(Catalogue::ForStage(entry.world, entry.stage), entry.achievement);
  }
  EXPECT_EQ(Catalogue::ForStage(1, 1), AchievementType::MyVeryFirstDonut);
  EXPECT_EQ(Catalogue::ForStage(1, 2), std::nullopt);
  EXPECT_EQ(Catalogue::ForStage(0, 1), std::nullopt);
  EXPECT_EQ(Catalogue::ForStage(13, 1), std::nullopt);
}

TEST(AchievementCatalogue, MilestonesCompleteAtEachThousand) {
  const auto milestones = Catalogue::DonutMilestones();
  ASSERT_EQ(milestones.size(), 5u);
  for (std::size_t i = 0; i < milestones.size(); ++i) {
    EXPECT_EQ(Number(milestones[i].achievement), Number(AchievementType::TheOfficeFavorite) + static_cast<int>(i));
    // A milestone's percentage is the total divided by its divisor. The first needs 1000 / 10 =
    // 100 and the fifth 5000 / 50 = 100.
    EXPECT_FLOAT_EQ(1000.0f * static_cast<float>(i + 1) / milestones[i].divisor, 100.0f);
  }
}

}  // namespace
