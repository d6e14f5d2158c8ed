// The stalled-oven path search of test run 2: follow the way out of an oven
// cell by cell and answer whether a donut that moved this step (or is leaving)
// lies on it, noting where the path stalls as jam candidates.
//
// Every oven is searched at every step of test run 2, and the paths of the
// ovens share most of their cells. Each branch of a search (a splitter side,
// a turntable's neighbour, a teleporter exit) is therefore recorded as it
// runs: the cells it entered, the visited cells it ran into, the candidates
// it noted and the flags it set. A later search of the same step that
// reaches the same branch from the same cell replays the record instead of
// walking it again, when the record still holds: every cell it entered is
// unvisited in this search and every visited cell it ran into is visited.
// The board does not change between the searches of one step, so the replay
// does exactly what the walk would.
#include <algorithm>

#include "board/utilities.h"
#include "simulation/stage_simulation.h"

namespace {

constexpr std::int32_t VisitWidth = StageSimulation::MaxWidth + 2;
constexpr std::int32_t VisitHeight = StageSimulation::MaxHeight + 2;

}  // namespace

void StageSimulation::BeginPathSearches() {
  ++pathMemoGeneration_;
  pathLog_.clear();
}

void StageSimulation::BeginPathSearch() {
  ++pathVisitGeneration_;
  pathVisitedOutside_.clear();
}

// True the first time a search reaches the cell.
bool StageSimulation::VisitPathCell(std::int32_t x, std::int32_t y) {
  const std::int64_t vx = static_cast<std::int64_t>(x) + 1;
  const std::int64_t vy = static_cast<std::int64_t>(y) + 1;
  if (vx >= 0 && vy >= 0 && vx < VisitWidth && vy < VisitHeight) {
    const auto index = static_cast<std::int32_t>(vx + VisitWidth * vy);
    std::uint32_t& stamp = pathVisitStamp_[static_cast<std::size_t>(index)];
    const bool fresh = stamp != pathVisitGeneration_;
    stamp = pathVisitGeneration_;
    pathLog_.push_back({fresh ? PathEvent::Kind::Entered : PathEvent::Kind::RanInto, index, 0, 0});
    return fresh;
  }
  // Far off the table: such a record is never replayed.
  const std::int64_t key = (static_cast<std::int64_t>(x) << 32) | static_cast<std::uint32_t>(y);
  const bool fresh = std::find(pathVisitedOutside_.begin(), pathVisitedOutside_.end(), key) == pathVisitedOutside_.end();
  if (fresh) pathVisitedOutside_.push_back(key);
  pathLog_.push_back({fresh ? PathEvent::Kind::Entered : PathEvent::Kind::RanInto, -1, 0, 0});
  return fresh;
}

void StageSimulation::NotePathCandidate(const OffendingPoint& point) {
  pathLog_.push_back({PathEvent::Kind::Candidate, point.Point.x, point.Point.y, point.Priority});
  TryAddOffendingPointCandidatesForJam(point);
}

void StageSimulation::DropPathCandidatesAt(GridCell cell) {
  pathLog_.push_back({PathEvent::Kind::DropCandidates, cell.x, cell.y, 0});
  offendingPointCandidatesForJam_.RemoveCell(cell);
}

void StageSimulation::SetPathFlag(bool& flag, std::uint8_t bit) {
  flag = true;
  // The flags are set right after their cell is entered: kept on that event.
  pathLog_.back().c |= bit;
}

bool StageSimulation::ReplayPathRecord(std::size_t begin, std::size_t end, bool& doesPathHaveDonut,
                                       bool& doesPathHaveConveyor) {
  for (std::size_t i = begin; i < end; ++i) {
    const PathEvent& event = pathLog_[i];
    if (event.kind != PathEvent::Kind::Entered && event.kind != PathEvent::Kind::RanInto) continue;
    bool holds = event.a >= 0;
    if (holds) {
      std::uint32_t& stamp = pathVisitStamp_[static_cast<std::size_t>(event.a)];
      const bool visited = stamp == pathVisitGeneration_;
      holds = event.kind == PathEvent::Kind::Entered ? !visited : visited;
      if (holds) stamp = pathVisitGeneration_;
    }
    if (!holds) {
      // Undo the cells this replay entered; they were unvisited before it.
      for (std::size_t j = begin; j < i; ++j) {
        if (pathLog_[j].kind == PathEvent::Kind::Entered) pathVisitStamp_[static_cast<std::size_t>(pathLog_[j].a)] = 0;
      }
      return false;
    }
  }
  for (std::size_t i = begin; i < end; ++i) {
    const PathEvent event = pathLog_[i];
    pathLog_.push_back(event);
    switch (event.kind) {
      case PathEvent::Kind::Entered:
        if (event.c & PathEvent::SetsDonut) doesPathHaveDonut = true;
        if (event.c & PathEvent::SetsConveyor) doesPathHaveConveyor = true;
        break;
      case PathEvent::Kind::Candidate: TryAddOffendingPointCandidatesForJam({event.a, event.b, event.c}); break;
      case PathEvent::Kind::DropCandidates: offendingPointCandidatesForJam_.RemoveCell({event.a, event.b}); break;
      case PathEvent::Kind::RanInto: break;
    }
  }
  return true;
}

// A branch of the search: replayed from this step's record when it holds,
// otherwise walked and recorded.
bool StageSimulation::SearchPathBranch(std::int32_t x, std::int32_t y, std::int32_t parentX, std::int32_t parentY,
                                       std::int32_t rootX, std::int32_t rootY, bool& doesPathHaveDonut,
                                       bool& doesPathHaveConveyor) {
  const std::int32_t index = CellIndex(x, y);
  std::int32_t way = -1;
  const bool teleported = x == rootX && y == rootY;
  if (teleported) {
    way = 4;
  } else {
    const std::int32_t dx = parentX - x, dy = parentY - y;
    if (dx == 1 && dy == 0) way = 0;
    else if (dx == -1 && dy == 0) way = 1;
    else if (dx == 0 && dy == 1) way = 2;
    else if (dx == 0 && dy == -1) way = 3;
  }
  if (index < 0 || way < 0) {
    return DoesPathContainMovedDonutRecursive(x, y, parentX, parentY, rootX, rootY, doesPathHaveDonut,
                                              doesPathHaveConveyor);
  }
  PathRecord& record = pathRecords_[static_cast<std::size_t>(index) * 5 + static_cast<std::size_t>(way)];
  if (record.generation == pathMemoGeneration_ && (!teleported || record.parent == GridCell{parentX, parentY}) &&
      ReplayPathRecord(record.begin, record.end, doesPathHaveDonut, doesPathHaveConveyor)) {
    return record.result;
  }
  const std::size_t begin = pathLog_.size();
  const bool result = DoesPathContainMovedDonutRecursive(x, y, parentX, parentY, rootX, rootY, doesPathHaveDonut,
                                                         doesPathHaveConveyor);
  PathRecord& fresh = pathRecords_[static_cast<std::size_t>(index) * 5 + static_cast<std::size_t>(way)];
  fresh.generation = pathMemoGeneration_;
  fresh.parent = {parentX, parentY};
  fresh.begin = static_cast<std::uint32_t>(begin);
  fresh.end = static_cast<std::uint32_t>(pathLog_.size());
  fresh.result = result;
  return result;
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
      NotePathCandidate({parentX, parentY, OffendingPoint::FeedingIntoStuckLoop});
      return false;
    }
    const std::int32_t slot = FindDonutSlot(x, y);
    const Donut* donut = slot == DonutOccupancy::None ? nullptr : _donuts[static_cast<std::size_t>(slot)].get();
    if (donut) {
      SetPathFlag(doesPathHaveDonut, PathEvent::SetsDonut);
      if (donut->HasBeenMovedThisStep || donut->DeleteNextStep || donut->DeleteThisStep) return true;
    }

    static const CellPieces none;
    const CellPieces* cellPointer = CellAt(x, y);
    const CellPieces& cell = cellPointer ? *cellPointer : none;
    Orientation way = Orientation::None;
    if (x == rootX && y == rootY && cell.startPoint) {
      way = cell.startPoint->orientation();
    } else if (cell.conveyorBelt) {
      SetPathFlag(doesPathHaveConveyor, PathEvent::SetsConveyor);
      const Pusher* pusher = cell.pusherTarget;
      way = donut && pusher && pusher->CanApply(*donut) ? pusher->orientation() : cell.conveyorBelt->orientation;
    } else if (cell.splitter &&
               Utilities::GetDifferenceOrientation({parentX, parentY}, {x, y}) == cell.splitter->orientation) {
      SetPathFlag(doesPathHaveConveyor, PathEvent::SetsConveyor);
      const Orientation splitterWay = cell.splitter->orientation;
      std::int32_t dx = 0, dy = 0;
      Utilities::GetOrientationOffsets(
          TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(splitterWay, true), dx, dy);
      if (SearchPathBranch(WrapAdd(x, dx), WrapAdd(y, dy), x, y, rootX, rootY, doesPathHaveDonut,
                           doesPathHaveConveyor)) {
        return true;
      }
      way = TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(splitterWay, false);
    } else if (cell.turntable) {
      SetPathFlag(doesPathHaveConveyor, PathEvent::SetsConveyor);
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
        if (qualifies &&
            SearchPathBranch(side.x, side.y, x, y, rootX, rootY, doesPathHaveDonut, doesPathHaveConveyor)) {
          return true;
        }
      }
      if (donut) {
        // The turntable itself is where the path stalls, not the cell feeding it.
        DropPathCandidatesAt({parentX, parentY});
        NotePathCandidate({x, y, OffendingPoint::FeedingIntoNonreceptiveTurntable});
      } else {
        NotePathCandidate({parentX, parentY, OffendingPoint::FeedingIntoNonreceptiveTurntable});
      }
      return false;
    } else if (cell.endPoint && cell.endPoint->TeleportId != 0) {
      const std::int32_t teleportId = cell.endPoint->TeleportId;
      for (const auto& exit : _stageData->startPoints) {
        if (exit->TeleportId != teleportId) continue;
        if (SearchPathBranch(exit->X(), exit->Y(), x, y, exit->X(), exit->Y(), doesPathHaveDonut,
                             doesPathHaveConveyor)) {
          return true;
        }
      }
      NotePathCandidate({parentX, parentY, OffendingPoint::FeedingIntoStuckTeleporter});
      return false;
    } else {
      NotePathCandidate({parentX, parentY, OffendingPoint::FeedingIntoDeadEndPath});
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
