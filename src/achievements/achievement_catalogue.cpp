/*
 * Maps stages, worlds and donut counts to achievements. Stages and milestones come from fixed
 * tables, while a world's achievement is computed from its number. The lookups rest on a fixed
 * number of worlds and of stages in each, and CheckCatalogueShape compares those numbers with the
 * loaded game data.
 */
#include "achievements/achievement_catalogue.h"

#include <exception>
#include <string>

#include "board/board_services.h"
#include "board/game_data_manager.h"
#include "engine/core/log.h"

namespace AchievementCatalogue {
namespace {

using A = KWB::AchievementType;

// World, stage, achievement, with both numbers counted from 1. The array's length is part of its
// type: a row too many won't compile, but a missing one leaves a default entry at the end, so
// change the 37 along with the rows.
constexpr std::array<StageAchievement, 37> kStages{{
    {1, 1, A::MyVeryFirstDonut},      {1, 3, A::Sprinkles},
    {1, 6, A::FrostingPhysics},       {1, 8, A::AndaCherryonTop},
    {2, 5, A::ZigZag},                {2, 8, A::DoughingGreat},
    {2, 10, A::WallofStations},       {3, 1, A::AGoodMapleBar},
    {3, 7, A::FillingItUp},           {3, 10, A::DonutTurducken},
    {4, 1, A::EverythingsHearty},     {4, 4, A::SpiralingOut},
    {4, 9, A::DunmoorFrozen},         {5, 3, A::WhatNoFrosting},
    {5, 6, A::ALongRoadtoCherries},   {5, 9, A::SoManyToppings},
    {6, 4, A::HotDayColdDonut},       {6, 7, A::SoManySplitters},
    {6, 9, A::SoManyDeliveryCounters}, {7, 4, A::DonutYouLoveDonuts},
    {7, 8, A::PushPushyLittlePusher}, {7, 10, A::AroundandBackAgain},
    {8, 5, A::OrganizedChaos},        {8, 8, A::RoundandRoundandRound},
    {8, 10, A::Circuitous},           {9, 1, A::TheDonutisaLie},
    {9, 6, A::ATrustedFriendinDonuts}, {9, 9, A::BlueandOrange},
    {10, 1, A::IsThataJackOLantern},  {10, 5, A::CrossingtheStreams},
    {10, 8, A::ThisisHalloween},      {11, 2, A::TheDonutPrestige},
    {11, 8, A::AboutTime},            {11, 10, A::Chatterbox},
    {12, 1, A::TheStart},             {12, 5, A::StarryNight},
    {12, 9, A::CheeryCherries},
}};

// Thresholds rise from row to row.
constexpr std::array<DonutMilestone, 5> kMilestones{{
    {A::TheOfficeFavorite, 10.0f},
    {A::ThatsaLotofDonuts, 20.0f},
    {A::WowDonutsEverywhere, 30.0f},
    {A::JustSoManyDonuts, 40.0f},
    {A::OhMyGodDoWeHaveToEatAllThese, 50.0f},
}};

}  // namespace

std::span<const StageAchievement> StageAchievements() { return kStages; }

// Scans the table and returns the first match. Many stages have no entry: world 1 stage 3 finds
// one, world 1 stage 2 gives nullopt.
std::optional<KWB::AchievementType> ForStage(std::int32_t world, std::int32_t stage) {
  for (const StageAchievement& entry : kStages) {
    if (entry.world == world && entry.stage == stage) return entry.achievement;
  }
  return std::nullopt;
}

// World 1 and numbers out of range share one fallback. The rest depend on the enum's numeric
// values: world 2 gives value 8 and world 3 gives 12, so renumbering AchievementType would change
// the results without a compile error.
KWB::AchievementType ForWorld(std::int32_t world) {
  if (world < 2 || world > WorldCount) return A::ThinkingItThrough;
  return static_cast<A>(4 * world);
}

std::span<const DonutMilestone> DonutMilestones() { return kMilestones; }

// True means the counts match or demo worlds are in use, where no check is made. A mismatch or a
// standard exception while reading the data is logged and gives false, so such an exception
// doesn't reach the caller.
bool CheckCatalogueShape() {
  if (BoardServices::UseDemoWorlds()) return true;
  try {
    const std::int32_t worlds = GameDataManager::GetWorldCount();
    std::string problem;
    if (worlds != WorldCount) problem = std::to_string(worlds) + " worlds";
    // The empty problem text doubles as the loop's condition: a wrong world count skips the stage
    // check, and the first world with a wrong stage count ends it, so one problem is reported at a
    // time.
    for (std::int32_t w = 1; problem.empty() && w <= worlds; ++w) {
      const auto stages = static_cast<std::int32_t>(GameDataManager::GetStageNamesForWorld(w).size());
      if (stages != StagesPerWorld) problem = "world " + std::to_string(w) + " with " + std::to_string(stages) + " stages";
    }
    if (problem.empty()) return true;
    engine::Log::Error("Achievements", "The catalogue has " + problem + "; the world and game progress count " +
                                           std::to_string(WorldCount) + " worlds of " + std::to_string(StagesPerWorld) +
                                           " stages");
  } catch (const std::exception& e) {
    engine::Log::Error("Achievements", std::string("The catalogue's shape could not be checked: ") + e.what());
  }
  return false;
}

}  // namespace AchievementCatalogue
