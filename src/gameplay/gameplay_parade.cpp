// The parade of completed stages after a world is completed: the completed
// stage leaves to the right, then the world's other stages cross the screen
// one after another running the player's stored winning layouts, and world
// select follows. The controller owns the parade routine and the boards'
// routines (scaled time); they stop when its object is deactivated, and the
// leave routine destroys the boards still standing.

#include <algorithm>

#include "achievements/achievement_manager.h"
#include "board/game_data_manager.h"
#include "board/stage_data.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "gameplay/gameplay_hooks.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/quality_hooks.h"
#include "gameplay/world_selection_manager.h"
#include "presentation/world_view_data_manager.h"

namespace {

void SetCursorVisible(bool visible) {
  if (GameplayHooks::setCursorVisibility) GameplayHooks::setCursorVisibility(visible);
}

}  // namespace

void GameplayManager::StartPlayback() {
  AchievementManager::OnContinuingPastStageAfterCompleted();
  if (_playbackRoutine.valid()) {
    engine::Log::Warning("Gameplay", "The parade already runs: a second start is ignored");
    return;
  }
  _playbackRoutine = StartRoutine(PlaybackRoutine());
}

void GameplayManager::CancelPlayback() {
  AchievementManager::OnContinuingPastStageAfterCompleted();
  isPlayingBack = false;
  WorldSelectionManager::QueueNextWorldAutoTransition();
  SetCursorVisible(true);
  GoToWorldSelect();
}

engine::Routine GameplayManager::PlaybackRoutine() {
  if (GameplayHooks::disableMouseControls) GameplayHooks::disableMouseControls();
  isPlaying = false;
  isPlayingBack = true;
  AntialiasingOverrideManager::TryOverrideAntialiasing(2);

  const std::int32_t world = currentWorldNumber();
  const WorldViewData* look = WorldViewDataManager::GetWorldViewData(world);
  const engine::Template* boardTemplate = look && look->stageOverride ? look->stageOverride : _stageTemplate;
  SetCursorVisible(false);

  const std::int32_t n = GameDataManager::GetStageCountForWorld(world);
  std::int32_t widest = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (auto data = GameDataManager::GetStageData(world, i)) widest = std::max(widest, data->boardWidth);
  }
  glm::vec3 start(0.0f), end(0.0f);
  // The boards' local positions are in the container's space.
  const engine::Transform& space = _stageContainer ? _stageContainer->transform() : transform();
  StageManager::CalculateBoundaries(engine::Camera::main(), space, widest, start, end);
  const float unitTime = StageManager::GetPlaybackUnitTime(start, end);

  _playbackStages.clear();
  _playbackRoutines.clear();
  if (StageManager* completed = currentStage.get()) {
    _playbackStages.emplace_back(completed);
    _playbackRoutines.push_back(StartRoutine(completed->DestroyFinalStage(0.0f, start)));
  }
  AutoShadowToggler::ToggleShadowsWhenApplicable(false);

  const std::int32_t current = currentStageNumber();
  for (std::int32_t i = n; i >= 1; --i) {
    if (i == current) continue;
    std::shared_ptr<StageData> data = GameDataManager::GetStageData(world, i);
    if (!data) continue;
    const float pause = static_cast<float>(data->boardWidth) * 0.5f * unitTime + PLAYBACK_SPACING;
    if (i != n) co_await engine::WaitForSeconds(pause);
    if (boardTemplate) {
      engine::GameObject& object =
          engine::Instantiate(*boardTemplate, _stageContainer ? &_stageContainer->transform() : nullptr);
      object.transform().localPosition = glm::vec3(0.0f);
      if (StageManager* board = object.GetComponent<StageManager>()) {
        _playbackStages.emplace_back(board);
        _playbackRoutines.push_back(StartRoutine(board->InitializePlaybackStage(data, start, end, false)));
      } else {
        engine::Log::Error("Gameplay", "The stage template has no stage: the parade skips a board");
        engine::Destroy(object);
      }
    } else {
      engine::Log::Error("Gameplay", "No stage template: the parade skips a board");
    }
    if (i != 1) co_await engine::WaitForSeconds(pause);
  }

  co_await engine::WaitForSeconds(StageManager::PLAYBACK_TRANSITION_TIME * 0.5f);
  StopPlaybackRoutines();
  co_await engine::WaitForSeconds(1.0f);

  _playbackRoutine = {};
  isPlayingBack = false;
  SetCursorVisible(true);
  WorldSelectionManager::QueueNextWorldAutoTransition();
  AntialiasingOverrideManager::TryOverrideAntialiasing(4);
  GoToWorldSelect();
}

void GameplayManager::StopPlaybackRoutines() {
  for (std::size_t i = 0; i < _playbackRoutines.size(); ++i) {
    if (i < _playbackStages.size() && _playbackStages[i] && _playbackRoutines[i].valid()) {
      StopRoutine(_playbackRoutines[i]);
    }
  }
  _playbackRoutines.clear();
}

// The completed stage is also the current one, which the leave routine
// destroys too; destroying twice is harmless.
void GameplayManager::DestroyPlaybackStages() {
  for (const engine::Ref<StageManager>& stage : _playbackStages) {
    if (StageManager* s = stage.get()) s->DestroyInternal();
  }
  _playbackStages.clear();
}
