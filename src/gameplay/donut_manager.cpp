/*
 * Keeps a map from donut id to pooled view in step with the simulation's donuts.
 * MoveDonutsIntoPosition makes missing views and starts their easing, while CheckDestroyDonuts
 * releases views one call after their donuts show up as removed. That delay is counted in calls,
 * so CheckDestroyDonuts has to run once per step. Views leave the map through Release, which keeps
 * map and pool in agreement. Test donuts get no view.
 */
#include "gameplay/donut_manager.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/tween/animation_curve.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "presentation/donut_view.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/presentation_random.h"
#include "presentation/world_view_data_manager.h"
#include "settings/settings_manager.h"
#include "simulation/stage_simulation.h"

// At speed 1 a move takes 0.2 s, at modifier 4 it takes 0.05 s, so the easing keeps pace with
// faster steps. The modifier must stay above zero.
float DonutManager::moveTime() { return MOVE_TIME / GameplayManager::speedModifier; }

DonutManager::DonutManager() {
  auto curve = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f));
  _moveCurve = [curve](float t) { return curve->Evaluate(t); };
}

void DonutManager::Attach(StageSimulation* simulation, engine::Ref<engine::GameObject> gridObjectsContainer) {
  _simulation = simulation;
  _container = gridObjectsContainer;
}

void DonutManager::Awake() { _stageManager = GetComponent<StageManager>(); }

// An attached simulation wins over the stage's. The stage's is asked for at each call, since a
// pointer kept across a rebuild would go stale.
StageSimulation* DonutManager::simulation() const {
  if (_simulation) return _simulation;
  return _stageManager ? _stageManager->stageSimulation() : nullptr;
}

engine::GameObject* DonutManager::container() const {
  if (_container) return _container.get();
  return _stageManager ? _stageManager->gridObjectsContainer.get() : nullptr;
}

DonutView* DonutManager::ViewOf(std::int32_t donutId) const {
  auto it = _donutObjects.find(donutId);
  return it == _donutObjects.end() ? nullptr : it->second.get();
}

// Callers check ViewOf first: a second view for the same id would overwrite the map entry, and the
// old view would not return to its pool. On failure nothing is recorded, so the next call of
// MoveDonutsIntoPosition tries again.
DonutView* DonutManager::CreateDonut(const Donut& donut, bool spawnIn) {
  // World 0's on the start screen.
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  engine::GameObject* grid = container();
  if (!look || look->donuts.empty() || !grid) {
    engine::Log::Error("Donuts", fmt::format("No donut template in the world look: donut {} is not shown", donut.ID()));
    return nullptr;
  }
  const auto* donutTemplate = look->donuts[static_cast<std::size_t>(
      PresentationRandom::Range(0, static_cast<int>(look->donuts.size())))];
  engine::GameObject* object = Pooling::InstancePool::GetObj(donutTemplate);
  DonutView* view = object ? object->GetComponent<DonutView>() : nullptr;
  if (!view) {
    // An object without a DonutView still came from the pool and goes back, or it would be left
    // over with no owner.
    if (object) Pooling::InstancePool::ReleaseObj(object);
    engine::Log::Error("Donuts", fmt::format("The donut template gave no donut view: donut {} is not shown", donut.ID()));
    return nullptr;
  }
  engine::Transform& t = object->transform();
  t.SetParent(&grid->transform(), false);
  // Set after parenting, so the cell is read in the grid's space: cell (3, 2) becomes local (3, 2,
  // 0).
  t.localPosition = glm::vec3(static_cast<float>(donut.X()), static_cast<float>(donut.Y()), 0.0f);
  auto turn = [&](float degrees) { view->SetTurn(degrees); };
  switch (SettingsManager::GetDonutRotationMode()) {
    case DonutRotationMode::Random:
      turn(PresentationRandom::Range(look->minDonutRotation, look->maxDonutRotation));
      break;
    case DonutRotationMode::Fixed:
      if (look->fixedDonutRotations.empty()) {
        // Logged once per manager; otherwise each new donut would repeat it.
        if (!_warnedNoFixedRotations) {
          engine::Log::Warning("Donuts", "The world look has no fixed donut rotations: donuts keep their turn");
          _warnedNoFixedRotations = true;
        }
      } else {
        const auto n = static_cast<std::int32_t>(look->fixedDonutRotations.size());
        // The id picks the turn, so a given id gets the same one each time. The second modulo
        // folds negative ids into range: with n = 4, id 6 gives 2, and id -1 gives -1 and then 3.
        turn(look->fixedDonutRotations[static_cast<std::size_t>(((donut.ID() % n) + n) % n)]);
      }
      break;
    case DonutRotationMode::None:
      break;
  }
  view->UpdateDonutToppings(donut);
  if (spawnIn) view->SpawnInDonut();
  _donutObjects[donut.ID()] = view;
  return view;
}

void DonutManager::MoveDonutsIntoPosition() {
  StageSimulation* sim = simulation();
  if (!sim) return;
  for (const auto& donut : sim->donuts()) {
    if (donut->IsTestDonut()) continue;
    DonutView* view = ViewOf(donut->ID());
    if (!view) view = CreateDonut(*donut, true);
    if (view) view->MoveDonutIntoPosition(donut, moveTime(), _moveCurve);
  }
}

// The entry goes even when its view no longer exists. The iterator is invalid afterwards, so
// callers must not advance it.
void DonutManager::Release(std::map<std::int32_t, engine::Ref<DonutView>>::iterator it) {
  if (DonutView* view = it->second.get()) Pooling::InstancePool::ReleaseObj(&view->gameObject());
  _donutObjects.erase(it);
}

void DonutManager::CheckDestroyDonuts() {
  // The old list is released before the new one is gathered. A donut removed in step 5 keeps its
  // view through that step and loses it at the call for step 6. Ids without a view are skipped.
  for (const auto& donut : _donutsToDestroyNextRound) {
    auto it = _donutObjects.find(donut->ID());
    if (it != _donutObjects.end()) Release(it);
  }
  _donutsToDestroyNextRound.clear();
  StageSimulation* sim = simulation();
  if (!sim) return;
  for (const auto& donut : sim->donutsRemovedThisStep) {
    if (donut->IsTestDonut()) continue;
    _donutsToDestroyNextRound.push_back(donut);
    if (DonutView* view = ViewOf(donut->ID())) view->CheckSetTeleportSpawnOutAnimation(*donut);
  }
}

void DonutManager::UpdateDonutToppings() {
  StageSimulation* sim = simulation();
  if (!sim) return;
  for (const auto& donut : sim->donuts()) {
    if (donut->IsTestDonut()) continue;
    if (DonutView* view = ViewOf(donut->ID())) view->UpdateDonutToppings(*donut);
  }
}

// Creates without the spawn animation and sets positions directly instead of easing. It only adds
// and updates views; releasing is left to CheckDestroyDonuts and ClearDonuts.
void DonutManager::InitializePreWarmedDonuts() {
  StageSimulation* sim = simulation();
  if (!sim) return;
  for (const auto& donut : sim->donuts()) {
    if (donut->IsTestDonut()) continue;
    DonutView* view = ViewOf(donut->ID());
    if (!view) view = CreateDonut(*donut, false);
    if (!view) continue;
    view->SetDonutPosition(*donut);
    view->UpdateDonutToppings(*donut);
    view->CheckSpawnOutAnimation(*donut);
  }
}

// Release erases the entry it is given, so taking the first one each time empties the map without
// holding an iterator across an erase.
void DonutManager::ClearDonuts() {
  while (!_donutObjects.empty()) Release(_donutObjects.begin());
}
