// What comes after a stage (the next stage or world, the kiosk's end of the
// demo, leaving to world select or the title) and the hints laid on a board.
// Main thread; the win popup, the pause menu and board input call these.

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "achievements/achievement_manager.h"
#include "achievements/dunmoor_analytics.h"
#include "board/game_data_manager.h"
#include "board/stage_data.h"
#include "board/stage_parser.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "presentation/sound_effect_manager.h"
#include "save/save_manager.h"

using EventBus::EventManager;

namespace {

void GoToView(View view) {
  if (ViewManager* views = ViewManager::instance()) {
    views->GoToView(view);
  } else {
    engine::Log::Warning("Gameplay", "No view manager: the view does not change");
  }
}

// Completion is stored under the stage's name, so the number is turned into data first. A stage
// without data counts as not completed.
bool StageCompleted(std::int32_t world, std::int32_t stage) {
  auto data = GameDataManager::GetStageData(world, stage);
  return data && SaveManager::GetStageCompleted(data->stageName);
}

// The hint text of the level for the stage, parsed; null (logged) when there is none or it does not parse.
std::shared_ptr<StageData> LoadHint(std::int32_t level, const std::string& stageName) {
  const std::string path = (level == 1 ? "Data/Hints/" : "Data/Hints2/") + stageName;
  const std::string text = engine::Resources::LoadText(path);
  if (text.empty()) return nullptr;
  try {
    auto hint = StageParser::ParseLevelData(text, stageName);
    if (hint) return hint;
    engine::Log::Error("Content", fmt::format("The hint \"{}\" does not parse: no hint is shown", path));
  } catch (const std::exception& e) {
    engine::Log::Error("Content", fmt::format("The hint \"{}\" does not parse ({}): no hint is shown", path, e.what()));
  }
  return nullptr;
}

}  // namespace

// Builds the list on the first request for a world and answers from _validStages afterwards, so
// the demo filter is the one in force at that first request. Numbers start at 1 and ascend, which
// the searches in TryIncrementStage rely on.
const std::vector<std::int32_t>& GameplayManager::GetValidStagesForWorld(std::int32_t worldNumber) {
  auto found = _validStages.find(worldNumber);
  if (found != _validStages.end()) return found->second;
  std::vector<std::int32_t> stages;
  const std::int32_t count = worldNumber >= 1 ? GameDataManager::GetStageCountForWorld(worldNumber) : 0;
  for (std::int32_t stage = 1; stage <= count; ++stage) {
    if (_demoMode.isActive) {
      // Only the demo looks at the data: there a stage without data is left out, while outside the
      // demo each number up to the count is kept.
      auto data = GameDataManager::GetStageData(worldNumber, stage);
      if (!data || !data->includedInDemo) continue;
    }
    stages.push_back(stage);
  }
  return _validStages.emplace(worldNumber, std::move(stages)).first->second;
}

// Searches in three passes: a later stage not completed, an earlier one not completed, then simply
// the next one. With stages 1 to 5, current 3 and only 2 open, the first pass finds nothing and
// the second takes 2. With all completed the third takes 4, and from 5 the result is false with
// the stage number unchanged.
bool GameplayManager::TryIncrementStage() {
  // Cleared even when no stage is found, so the first manual hint after this starts again at level
  // 1.
  _currentHintLevel = 0;
  const std::int32_t world = currentWorldNumber();
  const std::int32_t current = currentStageNumber();
  const std::vector<std::int32_t>& stages = GetValidStagesForWorld(world);
  auto take = [](std::int32_t stage) {
    SetCurrentStageNumber(stage);
    return true;
  };
  for (std::int32_t stage : stages) {
    if (stage > current && !StageCompleted(world, stage)) return take(stage);
  }
  // A kiosk that stores nothing would otherwise send every visitor back.
  if (!_demoMode.blockSaving()) {
    for (std::int32_t stage : stages) {
      if (stage < current && !StageCompleted(world, stage)) return take(stage);
    }
  }
  for (std::int32_t stage : stages) {
    if (stage > current) return take(stage);
  }
  return false;
}

// Each candidate becomes the current world before its stages are checked, and that also moves the
// loop on: with worlds 1 to 4, current 1 and no valid stage in 2, the second turn tries 3.
bool GameplayManager::TryIncrementWorld() {
  const std::int32_t worldCount = GameDataManager::GetWorldCount();
  while (currentWorldNumber() < worldCount) {
    const std::int32_t next = currentWorldNumber() + 1;
    SetCurrentWorldNumber(next);
    const std::vector<std::int32_t>& stages = GetValidStagesForWorld(next);
    if (stages.empty()) continue;
    // In the kiosk mode stage 1 may lie outside the demo.
    SetCurrentStageNumber(_demoMode.isActive ? stages.front() : 1);
    return true;
  }
  return false;
}

void GameplayManager::LoadNextLevel() {
  AchievementManager::OnContinuingPastStageAfterCompleted();
  if (ShouldShowDemoCompletePopup()) {
    // Set before the event goes out, so the next call passes this check and moves on; the stage
    // number has not changed yet.
    _hasSeenDemoComplete = true;
    EventManager::SendEvent(EvDemoComplete());
    return;
  }
  if (!TryIncrementStage()) {
    // The world moves on even when world select opens next; the result matters just where world
    // select is skipped.
    const bool movedOn = TryIncrementWorld();
    if (!_demoMode.skipWorldSelect()) {
      GoToWorldSelect();
      return;
    }
    if (!movedOn) {
      EventManager::SendEvent(EvEndOfDemo());
      return;
    }
    EventManager::SendEvent(EvWorldColorsSet(currentWorldNumber()));
  }
  LoadLevel(true);
  if (SoundEffectManager* sounds = SoundEffectManager::instance()) sounds->PlaySoundEffect(SoundEffectType::PanRight);
}

bool GameplayManager::ShouldShowDemoCompletePopup() const {
  return !_hasSeenDemoComplete && _demoMode.isActive && !_demoMode.skipWorldSelect() && AllDemoStagesUnlocked();
}

// Tests completion: one included stage not completed gives false. Stages without data are passed
// over, and with no included stage at all the answer is true.
bool GameplayManager::AllDemoStagesUnlocked() const {
  const std::int32_t worldCount = GameDataManager::GetWorldCount();
  for (std::int32_t world = 1; world <= worldCount; ++world) {
    const std::int32_t stageCount = GameDataManager::GetStageCountForWorld(world);
    for (std::int32_t stage = 1; stage <= stageCount; ++stage) {
      auto data = GameDataManager::GetStageData(world, stage);
      if (data && data->includedInDemo && !SaveManager::GetStageCompleted(data->stageName)) return false;
    }
  }
  return true;
}

void GameplayManager::GoToWorldSelect() {
  AchievementManager::OnContinuingPastStageAfterCompleted();
  GoToView(View::WorldSelect);
}

void GameplayManager::GoToStartMenu() { GoToView(View::StartScreen); }

void GameplayManager::RestartDemo() {
  SetCurrentWorldNumber(1);
  SetCurrentStageNumber(1);
  GoToStartMenu();
}

// A hint is one undo step: one undo brings back the layout shown before it was asked for.
void GameplayManager::ShowHint(bool isManualRequest) {
  StageManager* stage = currentStage.get();
  if (!stage) return;
  // A reset that clears laid belts pushes the snapshot itself.
  const bool resetPushes = stage->HasPlayerPlacedConveyorBeltOnStage();
  // Must follow the belt check above: once the reset has cleared the belts, the check would answer
  // no and a second snapshot would be pushed below.
  Reset(false);
  // Manual requests climb 0, 1, 2 and then stay at 2. Other requests show the level already
  // reached, and at level 0 they just reset the board.
  if (isManualRequest) _currentHintLevel = std::min(2, _currentHintLevel + 1);
  stage = currentStage.get();
  if (!stage || !stage->stageData() || _currentHintLevel == 0) return;
  std::shared_ptr<StageData> hint = LoadHint(_currentHintLevel, stage->stageData()->stageName);
  if (!hint) return;
  ConveyorManager* conveyors = stage->conveyorManager();
  if (!resetPushes && conveyors) conveyors->PushNewState();
  {
    // Both switches cover just this block. Without them, clearing the grid and laying the belts
    // could add undo steps of their own, and belts could turn toward end points instead of keeping
    // the hint's orientation.
    ConveyorManager::ScopedSwitch noSnapping(ConveyorManager::SkipEndPointConveyorSnapping);
    ConveyorManager::ScopedSwitch noPushing(ConveyorManager::SkipStatePushing);
    stage->ResetGrid(false);
    for (const auto& belt : hint->startingConveyorBelts) {
      if (!belt) continue;
      const GridCell cell{belt->X(), belt->Y()};
      stage->AddConveyorBelt(cell, cell, belt->orientation, false, true);
    }
  }
  hasUsedHint = true;
  if (isManualRequest) {
    AchievementManager::UnlockAchievement(KWB::AchievementType::ALittleHelp);
    DunmoorAnalytics::WriteEntry("ShowHint");
    EventManager::SendEvent(EvHintUsed());
  }
}
