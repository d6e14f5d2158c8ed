// The stage's part of the parade of completed stages: a board that crosses
// the screen running the player's stored winning layout, and the completed
// stage's exit. The routines run on the gameplay controller (it owns and
// stops them) on scaled time; each checks after every wait that its stage
// still exists, since leaving the Game view destroys the boards under it.

#include <algorithm>

#include <fmt/format.h>

#include "board/stage_data.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "gameplay/stage_manager.h"
#include "save/save_manager.h"
#include "simulation/stage_simulation.h"

engine::Routine StageManager::InitializePlaybackStage(std::shared_ptr<StageData> stageData, glm::vec3 startPosition,
                                                      glm::vec3 endPosition, bool /*finalPlayback*/) {
  if (!stageData) {
    engine::Log::Error("Gameplay", "A parade board was built without stage data");
    co_return;
  }
  const engine::Ref<StageManager> self(this);
  CreateSimulation(stageData);
  // Silenced for the board's whole life: build, pre-warm or skip, and every beat step.
  _stageSimulation->SetReportingSilenced(true);
  const glm::vec3 grid = gridObjectsContainer ? gridObjectsContainer->transform().position() : transform().position();
  _stagePlane = engine::Plane(glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(grid.x, grid.y, grid.z - 0.5f));
  gameObject().SetName(_stageData->stageName);
  _stageLoading = true;
  PlaceBoard(stageData);
  transform().localPosition = endPosition;

  if (!TryShowLastCompletedSolution()) {
    StartSimulation(0, false);
  } else {
    std::int32_t iterations = 0;
    bool counted = SaveManager::TryGetCompletedWinIterationsForStage(stageData->stageName, iterations);
    if (counted && iterations < 0) {
      engine::Log::Warning("Gameplay", fmt::format("The stored step count {} of \"{}\" is negative: counted as none",
                                                   iterations, stageData->stageName));
      counted = false;
    }
    if (counted) {
      StartSimulation(iterations, false);
    } else {
      StartSimulation(0, true);
      AutoSkipToEnd();
    }
  }

  for (float t = 0.0f; t < PLAYBACK_TRANSITION_TIME; t += static_cast<float>(engine::Time::deltaTime())) {
    const float p = std::clamp(t / PLAYBACK_TRANSITION_TIME, 0.0f, 1.0f);
    transform().localPosition = endPosition + (startPosition - endPosition) * p;
    co_await engine::NextFrame();
    if (!self || _destroyed) co_return;
  }
  DestroyInternal();
  transform().localPosition = glm::vec3(0.0f);
  _stageLoading = false;
}

engine::Routine StageManager::DestroyFinalStage(float delay, glm::vec3 startPosition) {
  const engine::Ref<StageManager> self(this);
  if (delay > 0.0f) {
    co_await engine::WaitForSeconds(delay);
    if (!self || _destroyed) co_return;
  }
  _stageDestroying = true;
  const float duration = PLAYBACK_TRANSITION_TIME * 0.5f;
  for (float t = 0.0f; t < duration; t += static_cast<float>(engine::Time::deltaTime())) {
    const float p = std::clamp(_finalTransitionAnimation.Evaluate(t / duration), 0.0f, 1.0f);
    transform().localPosition = startPosition * p;
    co_await engine::NextFrame();
    if (!self || _destroyed) co_return;
  }
  transform().localPosition = startPosition;
  DestroyInternal();
}
