#pragma once
// The stage tutorials: each teaches one mechanic on the stage that brings it
// in (the first belt, cursor, path and start on 1-1, each topping, several
// ovens, speed-up, exits, pushers and togglers), shown while the factory is
// stopped and while its own rule holds, never advanced by hand. Cells are
// read from the catalogue's record of the bound stage when the tutorial is
// created; the running board is only asked about belts, cursor and path. A
// tutorial whose record or piece is missing has nothing to watch and never
// shows. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "board/board_types.h"
#include "guidance/stage_tutorial_base.h"
#include "input/input_types.h"

class StageManager;
struct StageData;
struct EvConveyorChanged;
struct EvConveyorCreated;
struct EvConveyorDestroyed;

// What every tutorial of this family shares: not advanced by hand, an
// optional indicator switched with the line, and the stage facade.
class BoardStageTutorial : public StageTutorialBase {
 public:
  bool allowManualAdvancement() const override { return false; }

 protected:
  // The stage being played, or null.
  static StageManager* Stage();
  // The path test over cells of the record; false when a cell is missing.
  static bool PathPasses(const std::vector<std::optional<GridCell>>& points);
  // The indicator this tutorial switches, or null.
  virtual TutorialIndicator* shownIndicator() const;
  void OnShowStageTutorial() override;
  void OnHideStageTutorial() override;
};

// A tutorial bound to world W, stage S (stage D in the demo worlds).
template <std::int32_t W, std::int32_t S, std::int32_t D = S>
class FixedStageTutorial : public BoardStageTutorial {
 public:
  std::int32_t worldNumber() const override { return W; }
  std::int32_t stageNumber() const override;
};

// A path from oven to exit, or past each topping station in order: shown
// until the path test passes.
template <std::int32_t W, std::int32_t S, std::int32_t D = S>
class PathTutorial : public FixedStageTutorial<W, S, D> {
 protected:
  bool ShouldShowStageTutorial() override;
  // The cells the path must meet, from the record (none: never shown).
  virtual std::vector<std::optional<GridCell>> RequiredPoints(const StageData& stage) const = 0;
  void OnTutorialAwake() override;

  std::vector<std::optional<GridCell>> _requiredPoints;
};

class CreationTutorial final : public FixedStageTutorial<1, 1> {
 protected:
  bool showInterruptText() const override { return false; }
  bool ShouldShowStageTutorial() override;
};

class MovementTutorial final : public FixedStageTutorial<1, 1> {
 public:
  const std::optional<GridCell>& startPoint() const { return _startPoint; }

 protected:
  bool showInterruptText() const override { return false; }
  bool ShouldShowStageTutorial() override;
  void OnTutorialAwake() override;

 private:
  std::optional<GridCell> _startPoint;
};

class MakeAPathTutorial final : public PathTutorial<1, 1> {
 protected:
  bool showInterruptText() const override { return false; }
  std::vector<std::optional<GridCell>> RequiredPoints(const StageData& stage) const override;
};

class StartFactoryTutorial final : public FixedStageTutorial<1, 1> {
 protected:
  bool showInterruptText() const override { return false; }
  bool ShouldShowStageTutorial() override { return true; }
};

class FrostingTutorial final : public PathTutorial<1, 2> {
 protected:
  std::vector<std::optional<GridCell>> RequiredPoints(const StageData& stage) const override;
};

class SprinklesTutorial final : public PathTutorial<1, 3> {
 protected:
  TutorialIndicator* shownIndicator() const override { return nullptr; }
  std::vector<std::optional<GridCell>> RequiredPoints(const StageData& stage) const override;
};

// 99: no stage of the demo worlds has that number.
class WhippedCreamTutorial final : public PathTutorial<1, 6, 99> {
 protected:
  TutorialIndicator* shownIndicator() const override { return nullptr; }
  std::vector<std::optional<GridCell>> RequiredPoints(const StageData& stage) const override;
};

class CherriesTutorial final : public PathTutorial<1, 8, 5> {
 protected:
  TutorialIndicator* shownIndicator() const override { return nullptr; }
  std::vector<std::optional<GridCell>> RequiredPoints(const StageData& stage) const override;
};

class MultiOvenTutorial final : public FixedStageTutorial<2, 1> {
 protected:
  TutorialIndicator* shownIndicator() const override { return nullptr; }
  bool ShouldShowStageTutorial() override;
  void OnTutorialAwake() override;

 private:
  std::vector<GridCell> _ovenFronts;
};

// Shown until the player presses one action while it is on screen; that
// retires it until the application restarts. It listens to input only while
// shown, so a press under another narrative does not count.
template <std::int32_t W, std::int32_t S, std::int32_t D, std::int32_t ActionId>
class PressTutorial : public FixedStageTutorial<W, S, D>, public GameInput::IInputListener {
 public:
  bool seen() const { return _seen; }
  using NarrativeBase::OnInputButtonDown;
  using NarrativeBase::OnInputButtonUp;
  void OnInputButtonDown(int actionId) override;
  void OnInputButtonUp(int) override {}

 protected:
  TutorialIndicator* shownIndicator() const override { return nullptr; }
  bool ShouldShowStageTutorial() override { return !_seen; }
  void OnShowStageTutorial() override;
  void OnHideStageTutorial() override;
  void OnTutorialDisabled() override;

 private:
  void StopListening();

  bool _seen = false;
  bool _listening = false;
};

class SpeedUpTutorial final : public PressTutorial<1, 5, 4, 8> {};      // SPEEDUP
class GenericExitTutorial final : public PressTutorial<3, 1, 1, 7> {};  // TOGGLEMODE
class PusherTutorial final : public PressTutorial<7, 1, 1, 7> {};       // TOGGLEMODE

// Shown until an edit leaves a layout that would win; then retired until the
// application restarts, even if the layout is broken again.
class TogglerTutorial final : public FixedStageTutorial<10, 1> {
 public:
  engine::Ref<TutorialIndicator> tutorialIndicicator;
  bool hideTutorial() const { return _hideTutorial; }

 protected:
  TutorialIndicator* shownIndicator() const override { return tutorialIndicicator.get(); }
  bool ShouldShowStageTutorial() override { return !_hideTutorial; }
  void OnTutorialAwake() override;
  void OnShowStageTutorial() override;
  void OnTutorialDisabled() override;

 private:
  void OnConveyorCreated(const EvConveyorCreated&) { AfterEdit(); }
  void OnConveyorChanged(const EvConveyorChanged&) { AfterEdit(); }
  void OnConveyorDestroyed(const EvConveyorDestroyed&) { AfterEdit(); }
  void AfterEdit();

  bool _hideTutorial = false;
  bool _listening = false;
};

// Once per visit of boxNumber-puzzleNumber: until the factory starts, or
// until anything else hides it; the next stage load arms it again.
class ShowUntilMachineStartTutorial final : public BoardStageTutorial {
 public:
  std::int32_t boxNumber = 0;
  std::int32_t puzzleNumber = 0;

  std::int32_t worldNumber() const override { return boxNumber; }
  std::int32_t stageNumber() const override { return puzzleNumber; }

 protected:
  bool ShouldShowStageTutorial() override { return !_seen; }
  void OnHideStageTutorial() override;
  void OnResetTutorial() override { _seen = false; }

 private:
  bool _seen = false;
};

// Bound to a stage no catalogue holds: its paths stay empty and it never shows.
class ColorChangeTutorial final : public FixedStageTutorial<2000, 3000> {
 protected:
  TutorialIndicator* shownIndicator() const override { return nullptr; }
  bool ShouldShowStageTutorial() override;
  void OnTutorialAwake() override;

 private:
  std::vector<std::vector<std::optional<GridCell>>> _possiblePaths;
};
