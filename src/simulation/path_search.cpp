// The stalled-oven path search of test run 2: follow the way out of an oven
// cell by cell and answer whether a donut that moved this step (or is leaving)
// lies on it, noting where the path stalls as jam candidates.
#include <algorithm>

#include "board/utilities.h"
#include "simulation/stage_simulation.h"

namespace {

constexpr std::int32_t VisitWidth = StageSimulation::MaxWidth + 2;
constexpr std::int32_t VisitHeight = StageSimulation::MaxHeight + 2;

}  // namespace

// True the first time a search reaches the cell.
bool StageSimulation::VisitPathCell(std::int32_t x, std::int32_t y) {
  const std::int64_t vx = static_cast<std::int64_t>(x) + 1;
  const std::int64_t vy = static_cast<std::int64_t>(y) + 1;
  if (vx >= 0 && vy >= 0 && vx < VisitWidth && vy < VisitHeight) {
    std::uint32_t& stamp = pathVisitStamp_[static_cast<std::size_t>(vx + VisitWidth * vy)];
    if (stamp == pathVisitGeneration_) return false;
    stamp = pathVisitGeneration_;
    return true;
  }
  const std::int64_t key = (static_cast<std::int64_t>(x) << 32) | static_cast<std::uint32_t>(y);
  if (std::find(pathVisitedOutside_.begin(), pathVisitedOutside_.end(), key) != pathVisitedOutside_.end()) return false;
  pathVisitedOutside_.push_back(key);
  return true;
}

bool StageSimulation::DoesPathContainMovedDonutRecursive(std::int32_t x, std::int32_t y, std::int32_t parentX,
                                                         std::int32_t parentY, std::int32_t rootX,
                                                         std::int32_t rootY, bool& doesPathHaveDonut,
                                                         bool& doesPathHaveConveyor) {
  // A straight run of the path is a loop here rather than a recursion, so a
  // long belt costs no stack; only branches (splitters, turntables,
  // teleporters) recurse.
  for (;;) {
    if (!VisitPathCell(x, y)) {
      TryAddOffendingPointCandidatesForJam({parentX, parentY, OffendingPoint::FeedingIntoStuckLoop});
      return false;
    }
    const std::int32_t slot = FindDonutSlot(x, y);
    const Donut* donut = slot == DonutOccupancy::None ? nullptr : _donuts[static_cast<std::size_t>(slot)].get();
    if (donut) {
      doesPathHaveDonut = true;
      if (donut->HasBeenMovedThisStep || donut->DeleteNextStep || donut->DeleteThisStep) return true;
    }

    Orientation way = Orientation::None;
    const StartPoint* startPoint = FindStartPoint(x, y);
    const ConveyorBelt* belt = FindConveyorBelt(x, y);
    const TogglingConveyorBelt* splitter = FindSplitter(x, y);
    const EndPoint* entrance = FindEndPoint(x, y);
    if (x == rootX && y == rootY && startPoint) {
      way = startPoint->orientation();
    } else if (belt) {
      doesPathHaveConveyor = true;
      const Pusher* pusher = FindPusherByTarget(x, y);
      way = donut && pusher && pusher->CanApply(*donut) ? pusher->orientation() : belt->orientation;
    } else if (splitter && Utilities::GetDifferenceOrientation({parentX, parentY}, {x, y}) == splitter->orientation) {
      doesPathHaveConveyor = true;
      std::int32_t dx = 0, dy = 0;
      Utilities::GetOrientationOffsets(
          TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(splitter->orientation, true), dx, dy);
      if (DoesPathContainMovedDonutRecursive(WrapAdd(x, dx), WrapAdd(y, dy), x, y, rootX, rootY, doesPathHaveDonut,
                                             doesPathHaveConveyor)) {
        return true;
      }
      way = TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(splitter->orientation, false);
    } else if (FindTurntable(x, y)) {
      doesPathHaveConveyor = true;
      struct Side {
        std::int32_t x, y;
        Orientation direction;
      };
      const Side sides[] = {{WrapAdd(x, 1), y, Orientation::Right},
                            {WrapSub(x, 1), y, Orientation::Left},
                            {x, WrapAdd(y, 1), Orientation::Up},
                            {x, WrapSub(y, 1), Orientation::Down}};
      for (const Side& side : sides) {
        const ConveyorBelt* sideBelt = FindConveyorBelt(side.x, side.y);
        const TogglingConveyorBelt* sideSplitter = FindSplitter(side.x, side.y);
        const bool qualifies =
            FindTurntable(side.x, side.y) ||
            (sideBelt && sideBelt->orientation != Utilities::GetOppositeOrientation(side.direction)) ||
            (sideSplitter && sideSplitter->orientation == side.direction);
        if (qualifies && DoesPathContainMovedDonutRecursive(side.x, side.y, x, y, rootX, rootY, doesPathHaveDonut,
                                                            doesPathHaveConveyor)) {
          return true;
        }
      }
      if (donut) {
        // The turntable itself is where the path stalls, not the cell feeding it.
        offendingPointCandidatesForJam_.RemoveCell({parentX, parentY});
        TryAddOffendingPointCandidatesForJam({x, y, OffendingPoint::FeedingIntoNonreceptiveTurntable});
      } else {
        TryAddOffendingPointCandidatesForJam({parentX, parentY, OffendingPoint::FeedingIntoNonreceptiveTurntable});
      }
      return false;
    } else if (entrance && entrance->TeleportId != 0) {
      for (const auto& exit : _stageData->startPoints) {
        if (exit->TeleportId != entrance->TeleportId) continue;
        if (DoesPathContainMovedDonutRecursive(exit->X(), exit->Y(), x, y, exit->X(), exit->Y(), doesPathHaveDonut,
                                               doesPathHaveConveyor)) {
          return true;
        }
      }
      TryAddOffendingPointCandidatesForJam({parentX, parentY, OffendingPoint::FeedingIntoStuckTeleporter});
      return false;
    } else {
      TryAddOffendingPointCandidatesForJam({parentX, parentY, OffendingPoint::FeedingIntoDeadEndPath});
      return false;
    }

    std::int32_t dx = 0, dy = 0;
    Utilities::GetOrientationOffsets(way, dx, dy);
    parentX = x;
    parentY = y;
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
  }
}
