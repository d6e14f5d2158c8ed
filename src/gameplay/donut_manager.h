#pragma once
// DonutManager: one view per donut of the stage's running simulation, on the
// stage object beside its StageManager. A view is made when its donut is
// first seen, eased to the donut's cell after every step, shows the donut's
// toppings, and goes back to its pool one step after the donut has left the
// board (long enough for its leaving animation). It decides nothing about
// the factory. Main thread, on the stage's beat playback and its run control.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "board/donut.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class DonutView;
class StageManager;
class StageSimulation;

class DonutManager final : public engine::Component {
 public:
  static constexpr float MOVE_TIME = 0.2f;
  // The donut move time at the current speed multiplier.
  static float moveTime();

  // Ease-in-out from (0, 0) to (1, 1); the stage template may set another.
  std::function<float(float)> _moveCurve;

  DonutManager();

  // Reads the StageManager on the same object: its simulation (made anew at
  // every build) and its grid container. A simulation that is not a stage's
  // (tests, tools) is attached instead; it must outlive the attachment, and
  // null detaches.
  void Attach(StageSimulation* simulation, engine::Ref<engine::GameObject> gridObjectsContainer);

  // After each step: a view for every new donut (spawning in), then every view eased to its donut's cell.
  void MoveDonutsIntoPosition();
  // After the move: the views of the donuts removed a step ago go back; this
  // step's removed donuts are kept for the next one, their leave trigger fired.
  void CheckDestroyDonuts();
  void UpdateDonutToppings();
  // After pre-warm steps or a skip: every donut shown at its cell at once.
  void InitializePreWarmedDonuts();
  // Every view back to its pool.
  void ClearDonuts();

  std::size_t viewCount() const { return _donutObjects.size(); }
  // The view of the donut with that id, or null.
  DonutView* ViewOf(std::int32_t donutId) const;

  void Awake() override;
  void OnDestroy() override { ClearDonuts(); }

 private:
  StageSimulation* simulation() const;
  engine::GameObject* container() const;
  DonutView* CreateDonut(const Donut& donut, bool spawnIn);
  void Release(std::map<std::int32_t, engine::Ref<DonutView>>::iterator it);

  engine::Ref<StageManager> _stageManager;
  StageSimulation* _simulation = nullptr;
  engine::Ref<engine::GameObject> _container;
  std::map<std::int32_t, engine::Ref<DonutView>> _donutObjects;
  // Shared: the simulation drops its removed donuts at its next step.
  std::vector<std::shared_ptr<const Donut>> _donutsToDestroyNextRound;
  bool _warnedNoFixedRotations = false;
};
