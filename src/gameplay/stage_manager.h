#pragma once
// One board on screen with its simulation. Declared here with what the play
// state and presentation read of it; the stage itself (building the board,
// stepping on the beat, editing) comes with the stage running and editing.

#include <cstdint>

#include "engine/core/component.h"

class StageManager : public engine::Component {
 public:
  // A run was started and not paused: the simulation steps.
  bool isSimulating() const { return _isSimulating && _paused == 0; }
  // Above 0 while paused; the run steps only at 0.
  std::int32_t pauseCount() const { return _paused; }

 protected:
  std::int32_t _paused = 0;
  bool _isSimulating = false;
};
