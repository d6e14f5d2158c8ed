#pragma once
// StationManager: one pooled view per fixed piece of the stage (topping
// stations, pushers, splitters, turntables, fixed walls, ovens, teleport
// exits, exits and teleport entrances), coloured in the stage world's look,
// and the rounded corner pieces of turntables and end points matched to the
// belts around them. It sits on the stage object beside StageManager and
// ConveyorManager. The views' animations on the beat live in
// station_animations.cpp.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "board/board_piece.h"
#include "board/board_types.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "gameplay/board_cell_order.h"
#include "presentation/board_view_types.h"

class ConveyorManager;
class StageManager;
class Station;
class StationViewBase;
struct StageData;

class StationManager : public engine::Component {
 public:
  // ---- Templates (scene content) ---------------------------------------------------
  const engine::Template* _startStationTemplate = nullptr;
  const engine::Template* _endStationTemplate = nullptr;
  const engine::Template* _frostingStationTemplate = nullptr;
  const engine::Template* _sprinkleStationTemplate = nullptr;
  const engine::Template* _whippedCreamStationTemplate = nullptr;
  const engine::Template* _cherryStationTemplate = nullptr;
  const engine::Template* _pusherStationTemplate = nullptr;
  const engine::Template* _togglerStationTemplate = nullptr;
  const engine::Template* _turntableStationTemplate = nullptr;
  const engine::Template* _fixedWallTemplate = nullptr;
  // An exit with a teleport id, and an oven with one.
  const engine::Template* _teleportStation = nullptr;
  const engine::Template* _teleportExitStation = nullptr;

  // ---- Building -----------------------------------------------------------------------
  // One view per fixed piece of the stage record, kind by kind.
  void GenerateStations();
  // Gives every view back to its pool and empties the maps.
  void ClearStations();
  // The stage record's pieces changed (developer board editor).
  void RegenerateStations();
  // Appends a topping station's view, places and turns it, tints the floor it
  // faces and enters the station in the piece map.
  void PositionStation(engine::GameObject* view, const std::shared_ptr<Station>& station);

  // ---- Queries --------------------------------------------------------------------------
  // The fixed piece at the cell, or null.
  std::shared_ptr<IBoardPiece> GetStation(GridCell cell) const;
  bool CellOccupied(GridCell cell) const;

  // ---- Corners ----------------------------------------------------------------------------
  // Turntables and end points show the corner pieces the belts around them
  // call for; other pieces are ignored.
  void UpdateStationCorners(const StageData& stageData, GridCell cell, const IBoardPiece& piece);
  // What the corners of a turntable or end point at `cell` should show (a
  // fresh computation; false for other pieces).
  bool ComputeCornerState(const StageData& stageData, GridCell cell, const IBoardPiece& piece,
                          StationCornerState& state) const;
  // The view of a turntable (by cell) or end point (by ID), or null.
  StationViewBase* CornerView(const IBoardPiece& piece) const;

  // ---- The views (read by the animations and tests) -------------------------------------
  // Parallel to the stage record's stations, pushers and splitters; a
  // station of a kind without a view keeps a null entry so indices match.
  std::vector<engine::Ref<StationViewBase>> _stationViews;
  std::vector<engine::Ref<StationViewBase>> _pusherViews;
  std::vector<engine::Ref<StationViewBase>> _togglerViews;
  std::vector<engine::Ref<engine::GameObject>> _fixedWallViews;
  std::map<GridCell, engine::Ref<StationViewBase>, BoardCellOrder> _turntableViewMap;
  std::map<std::int32_t, engine::Ref<StationViewBase>> _startViewMap;
  std::map<std::int32_t, engine::Ref<StationViewBase>> _endViewMap;
  std::unordered_map<GridCell, std::shared_ptr<IBoardPiece>> _stationMap;

  // ---- Beat animations (station_animations.cpp) ------------------------------------
  static constexpr float ANIMATION_LENGTH = 1.33f;
  static constexpr float SPEED_MODIFIER = 4.0f;
  // A station animation at the current speed multiplier, and its half.
  static float animationTime();
  static float halfAnimationTime();
  // Topping stations, on the beat shifted ahead by half an animation.
  void AnimateStations();
  // After a step: pushers, ovens, splitters, exits (missing views skipped).
  void AnimateEarlyStations();
  // Before a step: turntables.
  void AnimateSuperLateStations();
  // After a pre-warm or a skip: splitters and turntables show their passage.
  void SetToggleStationsToState();
  // On a stop: topping stations, splitters and turntables.
  void ResetAnimations();
  void PlayBeatParticles() {}
  // At mid-beat: the stations and exits used in the last step puff.
  void PlayOffBeatParticles();

  void Awake() override;

 protected:
  // A view of `t` from its pool under the grid container at the piece's cell.
  engine::GameObject* TakeView(const engine::Template* t, const IBoardPiece& piece);
  void UpdateTurntableStationCorners(const StageData& stageData, GridCell cell, const IBoardPiece& piece);
  void UpdateTeleportStationCorners(const StageData& stageData, GridCell cell, const IBoardPiece& piece);
  // The computed state onto the view, when it has corner pieces.
  void ShowCorners(const StageData& stageData, GridCell cell, const IBoardPiece& piece);

  engine::Ref<StageManager> _stageManager;
  engine::Ref<ConveyorManager> _conveyorManager;
  // The beat animations (station_animations.cpp) add their state below.
};
