/*
 * Turns facings and cells into offsets, neighbours, scene positions and angles, on a grid where Up
 * is y + 1 and Right is x + 1. Where a board matters, only its width and height are read from the
 * stage. The two neighbour lookups part ways at an edge: one reports failure, the other clamps.
 * Apart from the random generator, nothing is kept between calls.
 */
#include "board/utilities.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "board/stage_data.h"

// A caller that may pass None must set both outputs beforehand.
void Utilities::GetOrientationOffsets(Orientation orientation, std::int32_t& xOffset, std::int32_t& yOffset) {
  switch (orientation) {
    case Orientation::Up: xOffset = 0; yOffset = 1; break;
    case Orientation::Down: xOffset = 0; yOffset = -1; break;
    case Orientation::Left: xOffset = -1; yOffset = 0; break;
    case Orientation::Right: xOffset = 1; yOffset = 0; break;
    default: break;
  }
}

// Clockwise runs Up, Right, Down, Left and back to Up. Any direction value other than Clockwise
// turns the opposite way, and a facing outside these four comes back unchanged.
Orientation Utilities::RotateOrientation(Orientation orientation, RotationDirection direction) {
  const bool clockwise = direction == RotationDirection::Clockwise;
  switch (orientation) {
    case Orientation::Up: return clockwise ? Orientation::Right : Orientation::Left;
    case Orientation::Right: return clockwise ? Orientation::Down : Orientation::Up;
    case Orientation::Down: return clockwise ? Orientation::Left : Orientation::Right;
    case Orientation::Left: return clockwise ? Orientation::Up : Orientation::Down;
    default: return orientation;
  }
}

Orientation Utilities::GetOppositeOrientation(Orientation orientation) {
  switch (orientation) {
    case Orientation::Up: return Orientation::Down;
    case Orientation::Down: return Orientation::Up;
    case Orientation::Left: return Orientation::Right;
    case Orientation::Right: return Orientation::Left;
    default: return Orientation::Right;
  }
}

Orientation Utilities::GetDifferenceOrientation(GridCell fromPosition, GridCell toPosition) {
  // The cells need not be neighbours: from (1, 1) to (4, 9) gives Right, because y counts only
  // within one column.
  if (fromPosition.x == toPosition.x) return toPosition.y < fromPosition.y ? Orientation::Down : Orientation::Up;
  return toPosition.x < fromPosition.x ? Orientation::Left : Orientation::Right;
}

bool Utilities::AreCellsNeighbors(GridCell cell1, GridCell cell2) {
  // 64-bit differences: cells far apart (sentinels) must not overflow.
  if (cell1.x == cell2.x) return std::llabs(std::int64_t{cell1.y} - cell2.y) == 1;
  // Diagonal cells such as (2, 2) and (3, 3) end here; equal cells already failed above with a
  // difference of 0.
  if (cell1.y != cell2.y) return false;
  return std::llabs(std::int64_t{cell1.x} - cell2.x) == 1;
}

// Each edge is tested by equality, so the starting cell must lie on the board: from x = -3, Left
// passes the test and gives -4. An unknown direction returns true with the cell unchanged, so true
// alone doesn't prove a move.
bool Utilities::TryGetNeighboringCell(const StageData& stageData, GridCell coordinates, Orientation direction,
                                      GridCell& neighboringCell) {
  neighboringCell = coordinates;
  switch (direction) {
    case Orientation::Up:
      if (coordinates.y == stageData.boardHeight - 1) return false;
      neighboringCell.y = WrapAdd(coordinates.y, 1);
      break;
    case Orientation::Down:
      if (coordinates.y == 0) return false;
      neighboringCell.y = WrapSub(coordinates.y, 1);
      break;
    case Orientation::Left:
      if (coordinates.x == 0) return false;
      neighboringCell.x = WrapSub(coordinates.x, 1);
      break;
    case Orientation::Right:
      if (coordinates.x == stageData.boardWidth - 1) return false;
      neighboringCell.x = WrapAdd(coordinates.x, 1);
      break;
    default: break;
  }
  return true;
}

// The 64-bit copies keep the step from overflowing before it is clamped. On a board 6 high, Up
// from y = 5 stays at 5. Only the bound in the direction of travel is applied; the other
// coordinate passes through unchecked.
GridCell Utilities::GetNeighboringCell(const StageData& stageData, GridCell coordinates, Orientation direction) {
  const std::int64_t x = coordinates.x;
  const std::int64_t y = coordinates.y;
  switch (direction) {
    case Orientation::Up:
      return {coordinates.x, static_cast<std::int32_t>(std::min<std::int64_t>(y + 1, stageData.boardHeight - 1))};
    case Orientation::Down: return {coordinates.x, static_cast<std::int32_t>(std::max<std::int64_t>(y - 1, 0))};
    case Orientation::Left: return {static_cast<std::int32_t>(std::max<std::int64_t>(x - 1, 0)), coordinates.y};
    case Orientation::Right:
      return {static_cast<std::int32_t>(std::min<std::int64_t>(x + 1, stageData.boardWidth - 1)), coordinates.y};
    default: return coordinates;
  }
}

// Shifts the grid by half the board so that it lies around the scene's origin: on a board 10 wide,
// x = 0 lands at -5 and x = 9 at 4.
glm::vec3 Utilities::GetWorldPosition(const StageData& stageData, GridCell gridPosition) {
  return {static_cast<float>(gridPosition.x) + static_cast<float>(stageData.boardWidth) * -0.5f,
          static_cast<float>(gridPosition.y) + static_cast<float>(stageData.boardHeight) * -0.5f, 0.0f};
}

// Degrees counter-clockwise from Up, which takes the default of 0 along with None.
float Utilities::GetRotationForOrientation(Orientation orientation) {
  switch (orientation) {
    case Orientation::Down: return 180.0f;
    case Orientation::Left: return 90.0f;
    case Orientation::Right: return -90.0f;
    default: return 0.0f;
  }
}

// Right is half a turn from the default angle, Top and Bottom a quarter turn to either side.
float Utilities::GetZRotationForWallOrientation(SideWallOrientations orientation) {
  switch (orientation) {
    case SideWallOrientations::Right: return 180.0f;
    case SideWallOrientations::Top: return -90.0f;
    case SideWallOrientations::Bottom: return 90.0f;
    default: return 0.0f;
  }
}

// The three corners listed are quarter turns apart; any other value takes 0.
float Utilities::GetZRotationForCornerOrientation(CornerWallOrientations orientations) {
  switch (orientations) {
    case CornerWallOrientations::TopLeft: return -90.0f;
    case CornerWallOrientations::TopRight: return 180.0f;
    case CornerWallOrientations::BottomRight: return 90.0f;
    default: return 0.0f;
  }
}

// The generator is seeded once, on the first call, and shared by all later ones without a lock, so
// calls must not overlap across threads.
glm::vec3 Utilities::RandomPointInBounds(const Bounds& bounds) {
  // No caller depends on the sequence; views only scatter decoration with it.
  static std::mt19937 generator{std::random_device{}()};
  auto draw = [](float centre, float half) {
    const float a = centre - half;
    const float b = centre + half;
    // The distribution requires its lower end first, which a negative extent would reverse: centre
    // 2 with half -1 gives 3 and 1, sorted here to 1 and 3.
    return std::uniform_real_distribution<float>(std::min(a, b), std::max(a, b))(generator);
  };
  const float x = draw(bounds.center.x, bounds.extents.x);
  const float y = draw(bounds.center.y, bounds.extents.y);
  const float z = draw(bounds.center.z, bounds.extents.z);
  return {x, y, z};
}

// The maxima are both input and output and can only grow, so a caller sets their starting values
// before the first of a run of calls.
void Utilities::SetMaxXY(std::int32_t xTest, std::int32_t yTest, std::int32_t& xMax, std::int32_t& yMax) {
  xMax = std::max(xMax, xTest);
  yMax = std::max(yMax, yTest);
}
