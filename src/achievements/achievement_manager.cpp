/*
 * Turns calls from gameplay into achievement unlocks and progress reports. One process-wide state,
 * built on first use, holds the timers, watch flags and cell lists; edit, factory and stage
 * callbacks arm or cancel the watches, and OnUpdate advances the clock and fires those whose time
 * has come. Each award passes through UnlockAchievement or OnAchievementProgressMade, which reject
 * unknown numbers and then call the installed services, platform first and record second. OnUpdate
 * has to keep running during a pause, or the first frame after it would count the whole pause as
 * play time.
 */
#include "achievements/achievement_manager.h"

#include <algorithm>
#include <string>

#include "achievements/achievement_catalogue.h"
#include "achievements/achievement_services.h"
#include "achievements/belt_layout_rules.h"
#include "board/donut.h"
#include "engine/core/log.h"
#include "simulation/stage_simulation.h"

namespace {

using A = KWB::AchievementType;
using Kind = AchievementManager::ConveyorChangedType;

// The five lowest bits set. The test is for equality, so a donut with 30, one bit short, does not
// count.
constexpr std::uint8_t kAllToppings = 31;
// A trailing cell is compared with the previous one only while that one is a real cell.
constexpr std::int32_t kRealCellLimit = 100;
constexpr std::size_t kBoardClearsKept = 4;

struct Globals {
  AchievementManager::StaticState state;
  // Filled from the start and refilled by SetServices on null, so Services() can dereference it
  // without a check.
  std::shared_ptr<IAchievementServices> services = std::make_shared<DefaultAchievementServices>();
  bool catalogueChecked = false;
};

Globals& G() {
  static Globals globals;
  return globals;
}

AchievementManager::StaticState& S() { return G().state; }

// Misuse (a number that names no achievement) is logged and ignored.
bool Exists(A achievementType) {
  if (KWB::IsAchievementType(achievementType)) return true;
  engine::Log::Warning("Achievements", "Achievement " + std::to_string(static_cast<std::int32_t>(achievementType)) +
                                           " does not exist; ignored");
  return false;
}

void StopWatchingForDanceParty() { S().isWatchingForDanceParty = false; }

void StopWatchingForFirstTry() { S().isWatchingForFirstTryAchievement = false; }

void RecordFirstTryCell(GridCell cell) {
  // The previous cell is updated even when the cell is already listed, since the trailing check in
  // OnConveyorsChanged compares against the latest one.
  S().previousCursorPositionForFirstTry = cell;
  auto& cells = S().occupiedSpotsForFirstTry;
  if (std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
}

// Four clears within a minute of unpaused time.
void OnBoardCleared() {
  StopWatchingForFirstTry();
  auto& times = S().boardClearTimes;
  while (times.size() >= kBoardClearsKept) times.erase(times.begin());
  times.push_back(S().unpausedRealtime);
  // Spans the oldest to the newest of four clears, strictly under 60 seconds: clears at 0, 20, 40
  // and 59 unlock, while 0, 20, 40 and 60 do not. A fifth clear drops the first, so the window
  // slides.
  if (times.size() == kBoardClearsKept && times.back() - times.front() < AchievementManager::NoncommittalSeconds) {
    AchievementManager::UnlockAchievement(A::Noncommittal);
  }
}

}  // namespace

void AchievementManager::UnlockAchievement(KWB::AchievementType achievementType) {
  if (!Exists(achievementType)) return;
  Services().OnPlatformAchievementUnlocked(achievementType);
  Services().OnRecordAchievementUnlocked(achievementType);
}

void AchievementManager::OnAchievementProgressMade(KWB::AchievementType achievementType, float percentage) {
  if (!Exists(achievementType)) return;
  Services().OnPlatformAchievementProgressMade(achievementType, percentage);
  // The limit sits just under 100, so a float quotient that rounds slightly low still records the
  // unlock.
  if (percentage >= UnlockedPercentage) Services().OnRecordAchievementUnlocked(achievementType);
}

void AchievementManager::OnUpdate() {
  StaticState& s = S();
  const std::shared_ptr<IAchievementServices> services = G().services;
  const double now = services->RealtimeSinceStartup();
  if (!s.isPaused) {
    const double delta = now - s.previousTime;
    s.unpausedRealtime += delta;
    if (!services->IsFactoryRunning() && services->IsStageCurrent()) s.timeThinkingAboutPuzzle += delta;
  }
  // Also while paused, so the pause never counts.
  s.previousTime = now;

  // Tested after the clock has advanced, so this frame's time already counts. The flag is cleared
  // before unlocking, which makes it fire once per completed stage.
  if (s.isWaitingToUnlockHypnosisAchievement && s.unpausedRealtime - s.timeHypnosisStarted >= HypnosisSeconds) {
    s.isWaitingToUnlockHypnosisAchievement = false;
    UnlockAchievement(A::Hypnosis);
  }
  if (s.isWatchingForDanceParty && s.unpausedRealtime >= s.timeUntilDancePartyUnlocked) {
    s.isWatchingForDanceParty = false;
    UnlockAchievement(A::DanceParty);
  }
  // From -10000 it takes another 10300 seconds of thinking to get here again, unless a stage
  // callback sets the time back to 0.
  if (s.timeThinkingAboutPuzzle > CareforaHintThinkingSeconds) {
    UnlockAchievement(A::CareforaHint);
    // Far below the threshold: once per reset of the thinking time.
    s.timeThinkingAboutPuzzle = -10000.0;
  }
}

void AchievementManager::OnPause() { S().isPaused = true; }

void AchievementManager::OnUnpause() { S().isPaused = false; }

void AchievementManager::OnCompletedStage(const StageSimulation& stageSimulation, const StageData& stageData,
                                          std::int32_t boxNumber, std::int32_t puzzleNumber,
                                          std::int32_t numberOfStagesCompletedInBox,
                                          std::int32_t numberOfStagesCompletedInGame, bool isGameCompleted) {
  if (!G().catalogueChecked) {
    G().catalogueChecked = true;
    AchievementCatalogue::CheckCatalogueShape();
  }
  StaticState& s = S();
  const std::int32_t world = boxNumber;
  const std::int32_t stage = puzzleNumber;

  StopWatchingForDanceParty();
  s.timeThinkingAboutPuzzle = 0.0;
  if (BeltLayoutRules::HasLonelyBelt(stageSimulation, stageData)) UnlockAchievement(A::Lonely);
  if (Services().GetFastMode()) UnlockAchievement(A::Impatient);
  if (stageSimulation.StepNumber() > PatientSteps) UnlockAchievement(A::Patient);
  // Counts from stage 9 in world 1 and from stage 6 in later worlds: world 1 stage 8 fails, world
  // 2 stage 6 passes.
  if (s.isWatchingForFirstTryAchievement && (stage > 8 || (stage > 5 && world > 1))) {
    UnlockAchievement(A::FirstTry);
    StopWatchingForFirstTry();
  }
  if (const auto stageAchievement = AchievementCatalogue::ForStage(world, stage)) UnlockAchievement(*stageAchievement);
  // Six of 12 stages report 50 percent; twelve report 100, which also records the unlock.
  OnAchievementProgressMade(AchievementCatalogue::ForWorld(world),
                            static_cast<float>(numberOfStagesCompletedInBox) * 100.0f /
                                static_cast<float>(AchievementCatalogue::StagesPerWorld));
  // A completed game unlocks outright, whatever the count says; otherwise 72 of 144 stages report
  // 50 percent.
  if (isGameCompleted) {
    UnlockAchievement(A::ForeverGrateful);
  } else {
    OnAchievementProgressMade(A::ForeverGrateful, static_cast<float>(numberOfStagesCompletedInGame) * 100.0f /
                                                      static_cast<float>(AchievementCatalogue::GameStageCount));
  }
  // Starts the 33-second wait that OnUpdate ends with the unlock and
  // OnContinuingPastStageAfterCompleted cancels.
  s.isWaitingToUnlockHypnosisAchievement = true;
  s.timeHypnosisStarted = s.unpausedRealtime;
}

void AchievementManager::OnContinuingPastStageAfterCompleted() {
  S().isWaitingToUnlockHypnosisAchievement = false;
  S().timeThinkingAboutPuzzle = 0.0;
}

void AchievementManager::OnFastForwarding() {
  StopWatchingForDanceParty();
  UnlockAchievement(A::Zoooom);
}

void AchievementManager::OnFactoryStarted() {
  if (Services().GetMusicLevel() != ThatsMyJamMusicLevel) return;
  UnlockAchievement(A::ThatsMyJam);
  // Fast mode still earns the award above but does not start this watch. Each start sets a fresh
  // deadline, 60 unpaused seconds ahead; stopping, editing, fast-forwarding or completing the
  // stage cancels it.
  if (!Services().GetFastMode()) {
    S().isWatchingForDanceParty = true;
    S().timeUntilDancePartyUnlocked = S().unpausedRealtime + DancePartySeconds;
  }
}

void AchievementManager::OnFactoryStopped() { StopWatchingForDanceParty(); }

void AchievementManager::OnDonutDelivered(const StageSimulation& stageSimulation, const StageData& stageData,
                                          const Donut& donut, std::int32_t totalNumberOfDonutsDelivered) {
  const std::int32_t total = totalNumberOfDonutsDelivered;
  // Reports go out only when the total is a multiple of 50. With a divisor of 5, a total of 250
  // reports 50 percent and 500 reports 100.
  if (total % 50 == 0) {
    for (const AchievementCatalogue::DonutMilestone& milestone : AchievementCatalogue::DonutMilestones()) {
      OnAchievementProgressMade(milestone.achievement, static_cast<float>(total) / milestone.divisor);
    }
  }
  // A donut short of the full bits leaves the check pending for a later one.
  if (S().needsSymmetryIsBeautifulCheck && donut.VisitedStationsBits() == kAllToppings) {
    // One test per edit, passed or not.
    S().needsSymmetryIsBeautifulCheck = false;
    if (BeltLayoutRules::AreBeltsSymmetric(stageSimulation, stageData)) UnlockAchievement(A::SymmetryisBeautiful);
  }
}

void AchievementManager::OnConveyorsChanged(ConveyorChangedType conveyorChangedType, GridCell currentCursorSpot) {
  StaticState& s = S();
  s.needsSymmetryIsBeautifulCheck = true;
  StopWatchingForDanceParty();
  switch (conveyorChangedType) {
    case Kind::CreateStage:
      s.previousCursorPositionForFirstTry = NoCell;
      s.occupiedSpotsForFirstTry.clear();
      s.isWatchingForFirstTryAchievement = true;
      s.timeThinkingAboutPuzzle = 0.0;
      return;
    case Kind::BoardCleared:
      OnBoardCleared();
      return;
    case Kind::Deleted:
    case Kind::Rotated:
    case Kind::Undo:
      StopWatchingForFirstTry();
      return;
    case Kind::AddedStandard:
      if (s.isWatchingForFirstTryAchievement) RecordFirstTryCell(currentCursorSpot);
      return;
    case Kind::AddedTrailing:
      if (s.isWatchingForFirstTryAchievement) {
        // Dragging back over a cell laid before rewrites the layout.
        const auto& cells = s.occupiedSpotsForFirstTry;
        // With cells A then B laid, a trailing belt on A again ends the watch; one on B, the
        // previous cell, does not. Before the first cell the previous one is NoCell, whose x of
        // 10000 skips the test.
        if (s.previousCursorPositionForFirstTry.x < kRealCellLimit &&
            currentCursorSpot != s.previousCursorPositionForFirstTry &&
            std::find(cells.begin(), cells.end(), currentCursorSpot) != cells.end()) {
          StopWatchingForFirstTry();
        }
        RecordFirstTryCell(currentCursorSpot);
      }
      return;
    case Kind::CleanupHistory:
    case Kind::CleanupObjects:
    case Kind::Redo:
      return;
  }
}

void AchievementManager::OnConveyorsChanged(ConveyorChangedType conveyorChangedType) {
  OnConveyorsChanged(conveyorChangedType, NoCell);
}

void AchievementManager::SetServices(std::shared_ptr<IAchievementServices> services) {
  G().services = services ? std::move(services) : std::make_shared<DefaultAchievementServices>();
}

IAchievementServices& AchievementManager::Services() { return *G().services; }

const AchievementManager::StaticState& AchievementManager::state() { return S(); }

void AchievementManager::ResetForTests() {
  // The installed services stay in place, so a test's own survive the reset.
  S() = StaticState{};
  G().catalogueChecked = false;
}
