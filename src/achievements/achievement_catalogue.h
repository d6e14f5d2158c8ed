#pragma once
// Which achievement belongs to which stage, world and donut milestone. Plain
// tables; any world or stage number may be asked (numbers from a save file
// included) and one outside the tables answers none or the fall-back.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/achievement_type.h"

namespace AchievementCatalogue {

// The game's shape as the progress rules count it: world progress is the
// world's completed stages x 100 / StagesPerWorld, game progress the game's
// completed stages x 100 / GameStageCount.
inline constexpr std::int32_t WorldCount = 12;
inline constexpr std::int32_t StagesPerWorld = 12;
inline constexpr std::int32_t GameStageCount = WorldCount * StagesPerWorld;

struct StageAchievement {
  std::int32_t world;
  std::int32_t stage;
  KWB::AchievementType achievement;
};

// Every stage that earns an achievement of its own when completed.
std::span<const StageAchievement> StageAchievements();
std::optional<KWB::AchievementType> ForStage(std::int32_t world, std::int32_t stage);

// The world's achievement: value 4 x world for worlds 2 to 12, ThinkingItThrough for any other number.
KWB::AchievementType ForWorld(std::int32_t world);

struct DonutMilestone {
  KWB::AchievementType achievement;
  // Progress in percent is the lifetime total divided by this.
  float divisor;
};
// In the order the progress is reported; each completes at divisor x 100 donuts.
std::span<const DonutMilestone> DonutMilestones();

// Logs one error when the catalogue of the normal worlds is not WorldCount
// worlds of StagesPerWorld stages (the rules count on that shape and run
// unchanged); true when it is. Outside the kiosk's own worlds only.
bool CheckCatalogueShape();

}  // namespace AchievementCatalogue
