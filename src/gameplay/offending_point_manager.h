#pragma once
// OffendingPointManager: the board cells shown as faulty (the cells a failed
// run blamed, the exits nothing can feed). The colour controllers ask it each
// frame whether their cell is marked. Markers go when the factory starts or
// resumes, when a belt is laid, turned or removed on or beside the cell, and
// when the stage is reset or loaded or the view changes. Main thread only.

#include <unordered_set>
#include <vector>

#include "board/board_types.h"
#include "engine/core/component.h"
#include "events/event_records.h"

class OffendingPointManager final : public engine::Component {
 public:
  // The first manager to wake; a later one removes itself.
  static inline engine::Ref<OffendingPointManager> instance;

  // False without a manager.
  static bool IsOffendingPoint(GridCell cell);

  // Takes over the cells a simulation listed (each once) and empties the list.
  void TakeOver(std::vector<GridCell>& offendingPoints);
  void ClearAround(GridCell cell);
  void Clear() { _currentIndicators.clear(); }
  std::size_t count() const { return _currentIndicators.size(); }

  // Tells the manager the play state each frame: a start or resume clears the set.
  void ObservePlaying(bool isPlaying);

  // Each frame: a start or resume clears the set, then the current stage's
  // listed cells are taken over.
  void Update() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void OnLoadStage(const EvLoadStage&) { Clear(); }
  void OnViewChanged(const EvViewChanged&) { Clear(); }
  void OnStageReset(const EvStageReset&) { Clear(); }
  void OnConveyorCreated(const EvConveyorCreated& ev) { ClearAround(ev.conveyorPosition); }
  void OnConveyorChanged(const EvConveyorChanged& ev) { ClearAround(ev.conveyorPosition); }
  void OnConveyorDestroyed(const EvConveyorDestroyed& ev) { ClearAround(ev.conveyorPosition); }

 private:
  std::unordered_set<GridCell> _currentIndicators;
  bool _previouslyPlaying = false;
};
