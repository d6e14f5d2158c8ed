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

// Opens a branch of the search: replayed from this step's record when it
// holds (its answer given at once), otherwise a frame that walks and records it.
StageSimulation::BranchOpening StageSimulation::OpenPathBranch(std::int32_t x, std::int32_t y, std::int32_t parentX,
                                                               std::int32_t parentY, std::int32_t rootX,
                                                               std::int32_t rootY, bool& doesPathHaveDonut,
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
  std::int32_t recordIndex = -1;
  if (index >= 0 && way >= 0) {
    recordIndex = index * 5 + way;
    const PathRecord& record = pathRecords_[static_cast<std::size_t>(recordIndex)];
    if (record.generation == pathMemoGeneration_ && (!teleported || record.parent == GridCell{parentX, parentY}) &&
        ReplayPathRecord(record.begin, record.end, doesPathHaveDonut, doesPathHaveConveyor)) {
      return record.result ? BranchOpening::AnsweredTrue : BranchOpening::AnsweredFalse;
    }
  }
  pathFrames_.push_back(PathFrame::Walk(x, y, parentX, parentY, rootX, rootY, recordIndex,
                                        static_cast<std::uint32_t>(pathLog_.size())));
  return BranchOpening::Opened;
}

// The search, walked on an explicit stack of frames (one per open branch),
// so a board of branches as large as the table costs no call stack. A frame
// follows the path cell by cell and stops at a branching cell until its
// branches have answered; a branch that finds a moved donut answers the
// whole search.
bool StageSimulation::DoesPathContainMovedDonutRecursive(std::int32_t x, std::int32_t y, std::int32_t parentX,
                                                         std::int32_t parentY, std::int32_t rootX,
                                                         std::int32_t rootY, bool& doesPathHaveDonut,
                                                         bool& doesPathHaveConveyor) {
  pathFrames_.clear();
  pathFrames_.push_back(PathFrame::Walk(x, y, parentX, parentY, rootX, rootY, -1, 0));
  bool result = false;
  bool resuming = false;
  while (!pathFrames_.empty()) {
    const PathStep step = WalkPathFrame(resuming, doesPathHaveDonut, doesPathHaveConveyor);
    if (step == PathStep::Opened) {
      resuming = false;
      continue;
    }
    result = step == PathStep::True;
    // A moved donut found anywhere answers every open branch.
    do {
      const PathFrame& done = pathFrames_.back();
      if (done.record >= 0) {
        PathRecord& record = pathRecords_[static_cast<std::size_t>(done.record)];
        record.generation = pathMemoGeneration_;
        record.parent = {done.parentX, done.parentY};
        record.begin = done.logBegin;
        record.end = static_cast<std::uint32_t>(pathLog_.size());
        record.result = result;
      }
      pathFrames_.pop_back();
    } while (result && !pathFrames_.empty());
    resuming = true;
  }
  return result;
}

// Runs the top frame on: to its answer, or until it opens a branch. With
// `resuming`, the branch it waited for has answered false.
StageSimulation::PathStep StageSimulation::WalkPathFrame(bool resuming, bool& doesPathHaveDonut,
                                                         bool& doesPathHaveConveyor) {
  const std::size_t top = pathFrames_.size() - 1;
  if (resuming) {
    PathFrame& f = pathFrames_[top];
    switch (f.at) {
      case PathFrame::At::Splitter: {
        // The right-turn side found nothing: on along the left-turn side.
        f.at = PathFrame::At::Walking;
        std::int32_t dx = 0, dy = 0;
        Utilities::GetOrientationOffsets(
            TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(f.splitterWay, false), dx, dy);
        f.parentX = f.x;
        f.parentY = f.y;
        f.x = WrapAdd(f.x, dx);
        f.y = WrapAdd(f.y, dy);
        break;
      }
      case PathFrame::At::Turntable:
        ++f.next;
        return NextTurntableSide(top, doesPathHaveDonut, doesPathHaveConveyor);
      case PathFrame::At::Teleporter:
        ++f.next;
        return NextTeleporterExit(top, doesPathHaveDonut, doesPathHaveConveyor);
      case PathFrame::At::Walking: break;
    }
  }

  for (;;) {
    PathFrame& f = pathFrames_[top];
    const std::int32_t x = f.x, y = f.y, parentX = f.parentX, parentY = f.parentY;
    if (!VisitPathCell(x, y)) {
      NotePathCandidate({parentX, parentY, OffendingPoint::FeedingIntoStuckLoop});
      return PathStep::False;
    }
    const std::int32_t slot = FindDonutSlot(x, y);
    const Donut* donut = slot == DonutOccupancy::None ? nullptr : _donuts[static_cast<std::size_t>(slot)].get();
    if (donut) {
      SetPathFlag(doesPathHaveDonut, PathEvent::SetsDonut);
      if (donut->HasBeenMovedThisStep || donut->DeleteNextStep || donut->DeleteThisStep) return PathStep::True;
    }

    static const CellPieces none;
    const CellPieces* cellPointer = CellAt(x, y);
    const CellPieces& cell = cellPointer ? *cellPointer : none;
    Orientation way = Orientation::None;
    if (x == f.rootX && y == f.rootY && cell.startPoint) {
      way = cell.startPoint->orientation();
    } else if (cell.conveyorBelt) {
      SetPathFlag(doesPathHaveConveyor, PathEvent::SetsConveyor);
      const Pusher* pusher = cell.pusherTarget;
      way = donut && pusher && pusher->CanApply(*donut) ? pusher->orientation() : cell.conveyorBelt->orientation;
    } else if (cell.splitter &&
               Utilities::GetDifferenceOrientation({parentX, parentY}, {x, y}) == cell.splitter->orientation) {
      SetPathFlag(doesPathHaveConveyor, PathEvent::SetsConveyor);
      const Orientation splitterWay = cell.splitter->orientation;
      f.at = PathFrame::At::Splitter;
      f.splitterWay = splitterWay;
      std::int32_t dx = 0, dy = 0;
      Utilities::GetOrientationOffsets(
          TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(splitterWay, true), dx, dy);
      const std::int32_t rootX = f.rootX, rootY = f.rootY;
      switch (OpenPathBranch(WrapAdd(x, dx), WrapAdd(y, dy), x, y, rootX, rootY, doesPathHaveDonut,
                             doesPathHaveConveyor)) {
        case BranchOpening::AnsweredTrue: return PathStep::True;
        case BranchOpening::Opened: return PathStep::Opened;
        case BranchOpening::AnsweredFalse: break;
      }
      pathFrames_[top].at = PathFrame::At::Walking;
      way = TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(splitterWay, false);
    } else if (cell.turntable) {
      SetPathFlag(doesPathHaveConveyor, PathEvent::SetsConveyor);
      f.at = PathFrame::At::Turntable;
      f.next = 0;
      f.standsOnDonut = donut != nullptr;
      return NextTurntableSide(top, doesPathHaveDonut, doesPathHaveConveyor);
    } else if (cell.endPoint && cell.endPoint->TeleportId != 0) {
      f.at = PathFrame::At::Teleporter;
      f.next = 0;
      f.teleportId = cell.endPoint->TeleportId;
      return NextTeleporterExit(top, doesPathHaveDonut, doesPathHaveConveyor);
    } else {
      NotePathCandidate({parentX, parentY, OffendingPoint::FeedingIntoDeadEndPath});
      return PathStep::False;
    }

    std::int32_t dx = 0, dy = 0;
    Utilities::GetOrientationOffsets(way, dx, dy);
    PathFrame& g = pathFrames_[top];
    g.parentX = x;
    g.parentY = y;
    g.x = WrapAdd(x, dx);
    g.y = WrapAdd(y, dy);
  }
}

// A turntable's neighbours in the order right, left, up, down; each that
// could take a donut from it is searched.
StageSimulation::PathStep StageSimulation::NextTurntableSide(std::size_t top, bool& doesPathHaveDonut,
                                                             bool& doesPathHaveConveyor) {
  for (;;) {
    PathFrame& f = pathFrames_[top];
    const std::int32_t x = f.x, y = f.y;
    if (f.next >= 4) break;
    struct Side {
      std::int32_t x, y;
      Orientation direction;
    };
    const Side sides[] = {{WrapAdd(x, 1), y, Orientation::Right},
                          {WrapSub(x, 1), y, Orientation::Left},
                          {x, WrapAdd(y, 1), Orientation::Up},
                          {x, WrapSub(y, 1), Orientation::Down}};
    const Side& side = sides[f.next];
    const ConveyorBelt* sideBelt = FindConveyorBelt(side.x, side.y);
    const TogglingConveyorBelt* sideSplitter = FindSplitter(side.x, side.y);
    const bool qualifies = FindTurntable(side.x, side.y) ||
                           (sideBelt && sideBelt->orientation != Utilities::GetOppositeOrientation(side.direction)) ||
                           (sideSplitter && sideSplitter->orientation == side.direction);
    if (qualifies) {
      const std::int32_t rootX = f.rootX, rootY = f.rootY;
      switch (OpenPathBranch(side.x, side.y, x, y, rootX, rootY, doesPathHaveDonut, doesPathHaveConveyor)) {
        case BranchOpening::AnsweredTrue: return PathStep::True;
        case BranchOpening::Opened: return PathStep::Opened;
        case BranchOpening::AnsweredFalse: break;
      }
    }
    ++pathFrames_[top].next;
  }
  const PathFrame& f = pathFrames_[top];
  if (f.standsOnDonut) {
    // The turntable itself is where the path stalls, not the cell feeding it.
    DropPathCandidatesAt({f.parentX, f.parentY});
    NotePathCandidate({f.x, f.y, OffendingPoint::FeedingIntoNonreceptiveTurntable});
  } else {
    NotePathCandidate({f.parentX, f.parentY, OffendingPoint::FeedingIntoNonreceptiveTurntable});
  }
  return PathStep::False;
}

// The teleporter exits of an entrance's id, in the start point list's order.
StageSimulation::PathStep StageSimulation::NextTeleporterExit(std::size_t top, bool& doesPathHaveDonut,
                                                              bool& doesPathHaveConveyor) {
  const auto& startPoints = _stageData->startPoints;
  for (;;) {
    PathFrame& f = pathFrames_[top];
    if (f.next >= startPoints.size()) break;
    const auto& exit = startPoints[f.next];
    if (exit->TeleportId == f.teleportId) {
      switch (OpenPathBranch(exit->X(), exit->Y(), f.x, f.y, exit->X(), exit->Y(), doesPathHaveDonut,
                             doesPathHaveConveyor)) {
        case BranchOpening::AnsweredTrue: return PathStep::True;
        case BranchOpening::Opened: return PathStep::Opened;
        case BranchOpening::AnsweredFalse: break;
      }
    }
    ++pathFrames_[top].next;
  }
  const PathFrame& f = pathFrames_[top];
  NotePathCandidate({f.parentX, f.parentY, OffendingPoint::FeedingIntoStuckTeleporter});
  return PathStep::False;
}
