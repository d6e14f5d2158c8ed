// The station views' animations at fixed points of the beat, and their
// particle puffs. Pieces are read from the stage record, whose run flags the
// simulation sets; views are found by index or key, never by search.

#include <algorithm>

#include "board/stage_data.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/station_manager.h"
#include "presentation/board_piece_views.h"
#include "presentation/station_views.h"

// Both speeds divide the length, so doubling GameplayManager::speedModifier halves the time and
// moves the start of AnimateStations closer to the half beat.
float StationManager::animationTime() { return ANIMATION_LENGTH / SPEED_MODIFIER / GameplayManager::speedModifier; }

float StationManager::halfAnimationTime() { return animationTime() * 0.5f; }

namespace {

// Piece i belongs to view i, so both lists must keep the order GenerateStations gave them. A null
// view is a piece that got none; its slot stays so that later indices still match.
template <typename Pieces, typename Views>
void AnimateByIndex(const Pieces& pieces, const Views& views) {
  // The lengths differ when views have been cleared but the stage record still has its pieces; the
  // shorter list sets the limit.
  const std::size_t n = std::min(pieces.size(), views.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto* view = views[i].get()) view->AnimateStation(*pieces[i]);
  }
}

// For views filed under the piece's ID, where list order does not matter. A piece without an entry
// is skipped.
template <typename Pieces, typename Map>
void AnimateById(const Pieces& pieces, const Map& views) {
  for (const auto& piece : pieces) {
    auto it = views.find(piece->ID());
    if (it == views.end()) continue;
    if (auto* view = it->second.get()) view->AnimateStation(*piece);
  }
}

// A borrowed pointer, null when the stage is gone or has no data. Callers use it within one call
// and do not store it.
const StageData* StageOf(const engine::Ref<StageManager>& stage) { return stage ? stage->stageData().get() : nullptr; }

void PlayParticle(engine::GameObject& object) {
  if (auto* particles = object.GetComponent<ParticleView>()) particles->PlayParticle();
}

}  // namespace

void StationManager::AnimateStations() {
  if (const StageData* stage = StageOf(_stageManager)) AnimateByIndex(stage->stations, _stationViews);
}

// Called right after the simulation step, so these views react to what that step has just set.
void StationManager::AnimateEarlyStations() {
  const StageData* data = StageOf(_stageManager);
  if (!data) return;
  const StageData& stage = *data;
  AnimateByIndex(stage.pushers, _pusherViews);
  AnimateById(stage.startPoints, _startViewMap);
  AnimateByIndex(stage.togglingConveyorBelts, _togglerViews);
  AnimateById(stage.endPoints, _endViewMap);
}

void StationManager::AnimateSuperLateStations() {
  const StageData* stage = StageOf(_stageManager);
  if (!stage) return;
  for (const auto& turntable : stage->turntableConveyorBelts) {
    // The key must be built from the same coordinates GenerateStations used when it filed the
    // view.
    auto it = _turntableViewMap.find(GridCell{turntable->X(), turntable->Y()});
    if (it != _turntableViewMap.end() && it->second) it->second->AnimateStation(*turntable);
  }
}

// Used after steps that ran without their beat animations: one pass brings togglers and turntables
// to the state those steps ended in.
void StationManager::SetToggleStationsToState() {
  if (const StageData* stage = StageOf(_stageManager)) AnimateByIndex(stage->togglingConveyorBelts, _togglerViews);
  AnimateSuperLateStations();
}

// Works from the views alone, so it needs no stage data. Pusher, start and exit views are not
// reset here.
void StationManager::ResetAnimations() {
  // Loops over the addresses of the two lists, which avoids copying them.
  for (const auto& views : {&_stationViews, &_togglerViews}) {
    for (const auto& view : *views) {
      if (view) view->ResetAnimation();
    }
  }
  for (const auto& [cell, view] : _turntableViewMap) {
    if (view) view->ResetAnimation();
  }
}

void StationManager::PlayOffBeatParticles() {
  const StageData* data = StageOf(_stageManager);
  if (!data) return;
  const StageData& stage = *data;
  const std::size_t n = std::min(stage.stations.size(), _stationViews.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The flag tells whether the station worked in the latest step, so idle stations give no puff.
    if (stage.stations[i]->UsedThisTurn && _stationViews[i]) PlayParticle(_stationViews[i]->gameObject());
  }
  for (const auto& exit : stage.endPoints) {
    if (!exit->UsedThisTurn) continue;
    auto it = _endViewMap.find(exit->ID());
    if (it != _endViewMap.end() && it->second) PlayParticle(it->second->gameObject());
  }
}
