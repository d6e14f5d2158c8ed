/*
 * Shows, places and fades out a pointer effect that several tutorials may share. Awake gathers the
 * sprites and particles that the other methods work on. ShowIndicator and HideIndicator must be
 * called in pairs, because the use count decides when HideRoutine starts; a new show cancels a
 * hide still in progress. While the effect is active, LateUpdate keeps it on its cell of the
 * current stage.
 */
#include "guidance/tutorial_indicator.h"

#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_tweens.h"
#include "engine/render/renderer.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "board/stage_data.h"
#include "guidance/tutorial_cells.h"

void TutorialIndicator::Awake() {
  if (!indicator) return;
  for (auto* p : indicator->GetComponentsInChildren<engine::ParticleSystem>(true)) _particleSystems.emplace_back(p);
  for (auto* r : indicator->GetComponentsInChildren<engine::SpriteRenderer>(true)) _renderers.emplace_back(r);
}

void TutorialIndicator::StopPendingHide() {
  if (_hide.valid()) StopRoutine(_hide);
  _hide = {};
}

void TutorialIndicator::ShowIndicator() {
  ++_usedBy;
  // Must come before the fades, or the waiting routine would later fade the sprites out and
  // deactivate the effect under its new user.
  StopPendingHide();
  for (auto& p : _particleSystems) {
    if (p && !p->isPlaying()) p->Play();
  }
  for (auto& r : _renderers) {
    if (!r) continue;
    // Ends a fade-out left by HideRoutine, which would otherwise pull the alpha against the new
    // fade-in.
    engine::Tweens::Kill(*r);
    engine::FadeTo(*r, 1.0f, FADE_DURATION);
  }
  if (indicator && !indicator->activeSelf()) indicator->SetActive(true);
  FollowBoard();
}

std::optional<GridCell> TutorialIndicator::PlacedCell() const {
  const StageManager* stage = GameplayManager::currentStage.get();
  if (!stage || !stage->stageData()) return std::nullopt;
  const StageData& data = *stage->stageData();
  std::optional<GridCell> cell;
  // An explicit cell takes precedence over the anchor. An unknown anchor name leaves the cell
  // empty, and explicit cells go through the board check below as well.
  if (placement.cell) {
    cell = GridCell{placement.cell->first, placement.cell->second};
  } else if (placement.anchor == "firstOvenFront") {
    cell = TutorialCells::FirstOvenFront(data);
  } else if (placement.anchor == "firstExit") {
    cell = TutorialCells::FirstExit(data);
  } else if (placement.anchor == "stationFront") {
    cell = TutorialCells::StationFront(data, placement.station);
  } else if (placement.anchor == "firstSplitter") {
    cell = TutorialCells::FirstSplitter(data);
  }
  if (!cell || !TutorialCells::OnBoard(data, *cell)) return std::nullopt;
  return cell;
}

void TutorialIndicator::FollowBoard() {
  const StageManager* stage = GameplayManager::currentStage.get();
  const std::optional<GridCell> cell = PlacedCell();
  if (!stage || !cell || !stage->gridObjectsContainer) return;
  // Cells are local coordinates of the container, one unit apart: cell (3, 2) becomes the local
  // point (3, 2, -1), so the pointer moves with the board.
  transform().SetPosition(stage->gridObjectsContainer->transform().TransformPoint(
      {static_cast<float>(cell->x), static_cast<float>(cell->y), -HOVER}));
}

void TutorialIndicator::LateUpdate() {
  if (indicator && indicator->activeSelf()) FollowBoard();
}

void TutorialIndicator::HideIndicator() {
  --_usedBy;
  // With two users the first hide takes the count from 2 to 1 and stops here; the second reaches 0
  // and goes on.
  if (_usedBy > 0 || !indicator || !indicator->activeSelf()) return;
  StopPendingHide();
  // The routine needs an active, enabled component to run on; without one the effect goes off at
  // once.
  if (enabled() && gameObject().activeInHierarchy()) {
    _hide = StartRoutine(HideRoutine());
  } else {
    indicator->SetActive(false);
  }
}

engine::Routine TutorialIndicator::HideRoutine() {
  co_await engine::WaitForSeconds(HIDE_DELAY);
  for (auto& r : _renderers) {
    if (!r) continue;
    engine::Tweens::Kill(*r);
    engine::FadeTo(*r, 0.0f, FADE_DURATION);
  }
  for (auto& p : _particleSystems) {
    // Particles already emitted live out their time, which is why the wait below also watches
    // isPlaying.
    if (p) p->Stop(engine::ParticleSystemStopBehavior::StopEmitting);
  }
  co_await engine::WaitUntil([this] {
    for (auto& r : _renderers) {
      if (r && r->color.a > 0.0f) return false;
    }
    for (auto& p : _particleSystems) {
      if (p && p->isPlaying()) return false;
    }
    return true;
  });
  if (indicator) indicator->SetActive(false);
  _hide = {};
}

// The use count is left as it is, so tutorials still holding the indicator have to let go as
// usual.
void TutorialIndicator::OnDisable() {
  _hide = {};
  if (indicator) indicator->SetActive(false);
}
