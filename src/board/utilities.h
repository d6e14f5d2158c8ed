#pragma once
// Stateless helpers on cells and facings: offsets, turns, neighbours on a board,
// scene positions and the view angles of pieces and walls. Called by the parser,
// the simulation, board input, belt snapping, the piece views and guidance.
// None of them fails: values outside an enumeration fall to a fixed default.

#include <cstdint>

#include <glm/vec3.hpp>

#include "board/board_types.h"

struct StageData;

// An axis-aligned box: centre and half-size per axis.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};
};

class Utilities {
 public:
  Utilities() = delete;

  // Leaves both outputs unchanged for None and values outside Up..Right.
  static void GetOrientationOffsets(Orientation orientation, std::int32_t& xOffset, std::int32_t& yOffset);
  static Orientation RotateOrientation(Orientation orientation, RotationDirection direction);
  // None and values outside Up..Right give Right.
  static Orientation GetOppositeOrientation(Orientation orientation);
  // Same column: Down when the target is lower, else Up (equal cells give Up);
  // otherwise Left or Right by x alone.
  static Orientation GetDifferenceOrientation(GridCell fromPosition, GridCell toPosition);
  static bool AreCellsNeighbors(GridCell cell1, GridCell cell2);
  // False at the board edge in that direction (the output then equals the input).
  static bool TryGetNeighboringCell(const StageData& stageData, GridCell coordinates, Orientation direction,
                                    GridCell& neighboringCell);
  // The neighbour with the moving coordinate clamped to the board.
  static GridCell GetNeighboringCell(const StageData& stageData, GridCell coordinates, Orientation direction);
  static glm::vec3 GetWorldPosition(const StageData& stageData, GridCell gridPosition);
  static float GetRotationForOrientation(Orientation orientation);
  static float GetZRotationForWallOrientation(SideWallOrientations orientation);
  static float GetZRotationForCornerOrientation(CornerWallOrientations orientations);
  static glm::vec3 RandomPointInBounds(const Bounds& bounds);
  static void SetMaxXY(std::int32_t xTest, std::int32_t yTest, std::int32_t& xMax, std::int32_t& yMax);
};
