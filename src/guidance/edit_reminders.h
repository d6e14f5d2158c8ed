#pragma once
// The edit reminders: lines that step in when the way the player edits the
// belt layout shows a misunderstanding (belts laid away from an exit, a
// turntable or splitter fed from the wrong side, long runs of undos or of
// removals, many re-laid belts, a cleared winning layout, a winning layout
// left unstarted, an exit nothing feeds at start). Each is a tutorial bound
// to no stage; its rule is a flag its event handlers keep. A reminder that
// retires disables its component for the life of the scene. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "board/board_types.h"
#include "guidance/tutorial_base.h"

class EndPoint;
struct EvConveyorChanged;
struct EvConveyorCreated;
struct EvConveyorDestroyed;
struct EvSimulationStarted;
struct EvStageLoaded;
struct EvStageReset;
struct EvUsedUndo;

// A reminder that follows the player's belt layout: the three belt events and
// stage loads reach it while it is enabled.
class BeltEditReminder : public TutorialBase {
 protected:
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;
  virtual void OnBeltCreated(GridCell) {}
  virtual void OnBeltChanged(GridCell) {}
  virtual void OnBeltDestroyed(GridCell, bool /*destroyedLastAdded*/) {}
  // After any of the three belt events.
  virtual void OnLayoutChanged() {}
  virtual void OnStageLoaded() {}

 private:
  void OnCreated(const EvConveyorCreated& ev);
  void OnChanged(const EvConveyorChanged& ev);
  void OnDestroyed(const EvConveyorDestroyed& ev);
  void OnStageLoadedEvent(const EvStageLoaded&) { OnStageLoaded(); }
};

class BackwardsFromExitReminder : public BeltEditReminder {
 public:
  static constexpr int REQUIRED_NODES = 3;
  bool allowManualAdvancement() const override { return false; }
  // A chain of REQUIRED_NODES belts starts at some exit's feed cell, is fed
  // by nothing and leads away from the exit.
  bool BackwardsTest();

 protected:
  bool ShouldShowTutorial() override { return _shouldShow; }
  void OnLayoutChanged() override { _shouldShow = BackwardsTest(); }
  void OnStageLoaded() override { _shouldShow = false; }

 private:

  bool _shouldShow = false;
  std::int32_t _cachedWorld = -1;
  std::int32_t _cachedStage = -1;
  std::vector<std::shared_ptr<EndPoint>> _endPoints;
  std::unordered_set<GridCell> _seenPositions;
};

class ClearAllReminder : public TutorialBase {
 public:
  static constexpr float RESET_TIMER = 0.5f;
  static constexpr int UNDO_THRESHOLD = 8;
  // The player reset the stage by hand (set by the gameplay controller).
  static inline bool hasUsedReset = false;
  bool allowManualAdvancement() const override { return true; }

 protected:
  bool ShouldShowTutorial() override { return _shouldShow; }
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;
  void OnTutorialUpdate() override;
  void OnShowTutorial() override;
  void OnHideTutorial() override;
  void OnAdvanceText() override { _shouldShow = false; }

 private:
  void OnUsedUndo(const EvUsedUndo&);

  int _undos = 0;
  float _countdown = 0.0f;
  bool _shouldShow = false;
  float _timeRemaining = 0.0f;
};

class ClearAllUndoReminder : public TutorialBase {
 public:
  bool allowManualAdvancement() const override { return true; }
  void OnDestroy() override;

 protected:
  bool ShouldShowTutorial() override;
  void OnTutorialAwake() override;
  void OnTutorialUpdate() override;
  void OnShowTutorial() override;
  void OnAdvanceText() override { _shouldShow = false; }

 private:
  void OnStageReset(const EvStageReset& ev);
  void OnStageLoaded(const EvStageLoaded&) { _shouldShow = false; }
  void OnUsedUndo(const EvUsedUndo&) { _shouldShow = false; }

  float _timeRemaining = 0.0f;
  bool _shouldShow = false;
  bool _subscribed = false;
};

class EraseReminder : public BeltEditReminder {
 public:
  static constexpr int CHANGES_THRESHOLD = 10;
  bool allowManualAdvancement() const override { return false; }

 protected:
  bool ShouldShowTutorial() override { return _shouldShow; }
  void OnStageLoaded() override;
  void OnBeltCreated(GridCell cell) override;
  void OnBeltChanged(GridCell cell) override;
  void OnBeltDestroyed(GridCell, bool) override;

 private:

  static constexpr GridCell NO_CELL{-1000000, -1000000};
  int _changes = 0;
  GridCell _lastCreation = NO_CELL;
  GridCell _lastChange = NO_CELL;
  bool _shouldShow = false;
};

// Turntables ("gates"): two opposite sides both leading out, or both in.
class GateInputReminder : public BeltEditReminder {
 public:
  bool allowManualAdvancement() const override { return false; }
  bool GateTest() const;

 protected:
  bool ShouldShowTutorial() override { return _shouldShow; }
  void OnLayoutChanged() override { _shouldShow = GateTest(); }
  void OnStageLoaded() override;

 private:

  bool _shouldShow = false;
  bool _hasGates = false;
  std::vector<Orientation> _topOrientations, _bottomOrientations, _leftOrientations, _rightOrientations;
  std::vector<GridCell> _topSidePositions, _bottomSidePositions, _leftSidePositions, _rightSidePositions;
};

// Splitters: a belt feeding one from the side.
class SplitterInputReminder : public BeltEditReminder {
 public:
  bool allowManualAdvancement() const override { return false; }
  bool SplitterTest() const;

 protected:
  bool ShouldShowTutorial() override { return _shouldShow; }
  void OnLayoutChanged() override { _shouldShow = SplitterTest(); }
  void OnStageLoaded() override;

 private:

  bool _shouldShow = false;
  bool _hasSplitters = false;
  std::vector<Orientation> _leftOrientations, _rightOrientations;
  std::vector<GridCell> _leftSidePositions, _rightSidePositions;
};

class UndoRedoReminder : public BeltEditReminder {
 public:
  static constexpr int DESTROY_THRESHOLD = 8;
  bool allowManualAdvancement() const override { return true; }

 protected:
  bool ShouldShowTutorial() override { return _shouldShow; }
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;
  void OnTutorialUpdate() override;
  void OnShowTutorial() override;
  void OnHideTutorial() override;
  void OnAdvanceText() override;
  void OnStageLoaded() override;
  void OnBeltCreated(GridCell) override { _sequencedDestroys = 0; }
  void OnBeltChanged(GridCell) override { _sequencedDestroys = 0; }
  void OnBeltDestroyed(GridCell, bool destroyedLastAdded) override;

 private:
  void OnUsedUndo(const EvUsedUndo&);

  bool _shouldShow = false;
  float _tutorialCountdown = 0.0f;
  int _sequencedDestroys = 0;
};

class StartFactoryReminder : public BeltEditReminder {
 public:
  static constexpr float DELAY_BEFORE_SHOW = 5.0f;
  static constexpr float CHECK_FREQUENCY = 3.0f;
  static constexpr int TIMES_TO_SHOW = 3;
  // Scene data: also shown on stage 1-2.
  bool isPuzzleTwoTutorial = false;
  bool allowManualAdvancement() const override { return false; }

 protected:
  bool ShouldShowTutorial() override;
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;
  void OnTutorialUpdate() override;
  void OnHideTutorial() override;
  void OnLayoutChanged() override { _shouldCheck = true; }
  void OnStageLoaded() override { _currentlyWillWin = false; }

 private:
  void OnStageReset(const EvStageReset&) { _currentlyWillWin = false; }

  bool _currentlyWillWin = false;
  bool _countingDown = false;
  float _countdown = 0.0f;
  bool _shouldCheck = false;
  float _checkCountdown = CHECK_FREQUENCY;
  int _timesShown = 0;
};

class UnconnectedExitReminder : public TutorialBase {
 public:
  bool allowManualAdvancement() const override { return false; }
  // Some exit of the current stage (teleporter exits aside) is fed by nothing.
  static bool HasUnfedExit();

 protected:
  bool ShouldShowTutorial() override;
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;

 private:
  void OnSimulationStarted(const EvSimulationStarted&);

  bool _shouldShow = false;
};
