#pragma once
// The factory simulation of one stage: the deterministic step machine that
// plays a stage record with the player's belt layout. It spawns donuts from
// the ovens, moves them over belts, splitters, turntables, pushers, stations
// and teleporters to the exits, keeps the win counters, decides the outcome
// (won, jammed, a wrong donut at an exit) and the cells to flag, and predicts
// the outcome by two silent test runs played on itself.
//
// Owned by the gameplay flow's stage object, which refills the belt list,
// resets and steps it on the music's beat; guidance, achievements and the
// views read it. Plain logic on the main thread: nothing here may run
// concurrently with a step of the same simulation.
//
// The simulation writes its run state into the stage record's own pieces
// (spawn counters, delivered counts, used and received flags, splitter and
// turntable state, learned flags) and sorts the record's start point list in
// place every step.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "board/board_types.h"
#include "board/donut.h"
#include "board/stage_data.h"
#include "simulation/donut_occupancy.h"
#include "simulation/donut_pool.h"
#include "simulation/jam_candidates.h"
#include "simulation/offending_point.h"
#include "simulation/seeded_random.h"
#include "simulation/simulation_reporter.h"
#include "simulation/simulation_types.h"
#include "simulation/success_donut_counter.h"

enum class StationOutOfOrderType : std::int32_t {
  None = 0,
  FrostingBeforeSprinkles = 1,
  SprinklesBeforeWhippedCream = 2,
  WhippedCreamBeforeCherry = 3,
};

class StageSimulation {
 public:
  // The cell index of (x, y) is x + MaxWidth * y.
  static constexpr std::int32_t MaxWidth = 63;
  static constexpr std::int32_t MaxHeight = 101;
  // Steps of each silent test run.
  static constexpr std::int32_t TestIterations = 450;

  // The donut a teleporter entrance took in this step, cloned at the step's end.
  struct DonutCloneInfo {
    std::shared_ptr<Donut> donutToCloneAtStepEnd;
    std::int32_t teleportIdForStepEndClone = 0;
  };

  // Indexed, reset without test runs, Stopped, result None. A null reporter reports nothing.
  explicit StageSimulation(std::shared_ptr<StageData> stageData,
                           std::shared_ptr<ISimulationReporter> reporter = nullptr);

  // --- Driving a run -------------------------------------------------------
  // A new run: fresh indexes, counters and pieces, the generator re-seeded,
  // the test runs when asked (only while Stopped), the exits nothing feeds
  // flagged. Leaves the state Playing and the result None.
  void ResetSimulation(bool runTestIterations);
  // Stopped with the result dropped (the stop button, edits, a reset).
  void StopSimulation();
  // Stopped with the result kept, so whoever reads it after an outcome's pause still sees it.
  void PauseSimulation();
  void ResumeSimulation();
  // One step: 0 a real (visible) step, 1 and 2 the steps of the test runs.
  // Runs in any state and never changes the state.
  void RunSimulationStep(std::int32_t testIteration);
  // Playing: the cached prediction. Stopped: runs the test runs on the
  // current belt list (which resets the stopped run) and caches the answer.
  bool WillResultInWin();
  // The fast-forward: runs the test runs, then real steps from the start up
  // to two steps before the step at which test run 1 ended.
  void RunSimulationToJustBeforeWin();

  // --- Reminder predicates (ovens and exits only, no teleporter ends) ------
  bool HasUsedEveryPossibleExitWithAnotherExitUnused() const;
  bool HasUsedEveryPossibleStartPointWithAnotherStartPointUnused() const;
  bool WillRunForeverWithoutFinishingButWithAllOvensAndExitsUsed() const;
  bool IsStuckInALoop() const;

  // --- Cell lookups: none outside the board --------------------------------
  std::shared_ptr<ConveyorBelt> GetConveyorBelt(std::int32_t x, std::int32_t y) const;
  std::shared_ptr<StartPoint> GetStartPoint(std::int32_t x, std::int32_t y) const;
  std::shared_ptr<EndPoint> GetEndPoint(std::int32_t x, std::int32_t y) const;
  std::shared_ptr<TogglingConveyorBelt> GetTogglingConveyorBelt(std::int32_t x, std::int32_t y) const;
  std::shared_ptr<TurntableConveyorBelt> GetTurntableConveyorBelt(std::int32_t x, std::int32_t y) const;
  // The first donut of the donut list standing on the cell.
  std::shared_ptr<Donut> GetDonut(std::int32_t x, std::int32_t y) const;
  // The pusher or topping station that faces the cell.
  std::shared_ptr<Pusher> GetPusherByTarget(std::int32_t targetX, std::int32_t targetY) const;
  std::shared_ptr<Station> GetStationByTarget(std::int32_t targetX, std::int32_t targetY) const;

  // --- Properties -----------------------------------------------------------
  const std::shared_ptr<StageData>& stageData() const { return _stageData; }
  std::int32_t StepNumber() const { return stepNumber_; }
  // The step index at which test run 1 first had a result; TestIterations when none.
  std::int32_t StepsForSimulationToComplete() const { return testStepCount_; }
  // The result of the last test runs (test run 2's first result), None before any.
  SimulationResult PredictedSimulationResult() const { return predictedResult_; }
  // The belts of the run: the stage's fixed belts, then the player's. The
  // layout editor replaces the player's belts here before every start.
  std::vector<std::shared_ptr<ConveyorBelt>>& conveyorBeltPieces() { return _conveyorBeltPieces; }
  const std::vector<std::shared_ptr<ConveyorBelt>>& conveyorBeltPieces() const { return _conveyorBeltPieces; }
  // The donuts on the board, in the last step's processing order.
  const std::vector<std::shared_ptr<Donut>>& donuts() const { return _donuts; }
  const std::vector<SuccessDonutCounter>& successCounters() const { return _successCounters; }
  SimulationState activeSimulationState() const { return activeSimulationState_; }
  SimulationResult activeSimulationResult() const { return activeSimulationResult_; }
  StationOutOfOrderType CurrentStationOutOfOrderTypeForTutorialMessage() const { return stationOutOfOrderType_; }
  bool HasPusherWithNoReceptacle() const { return hasPusherWithNoReceptacle_; }
  void SetHasPusherWithNoReceptacle(bool value) { hasPusherWithNoReceptacle_ = value; }

  // Run facts that guidance, tools and tests read.
  bool usesReversedConveyors() const { return usesReversedConveyors_; }
  bool shouldShowJamOffendingPointsForStageIfApplicable() const { return shouldShowJamOffendingPoints_; }
  bool hasMultipleTeleportEntrances() const { return hasMultipleTeleportEntrances_; }
  bool willAnyTeleporterExitDeliveredDonut() const { return willAnyTeleporterExitDeliveredDonut_; }
  std::int32_t stepsOfNoDonutMovementBeforeDeterminingJammed() const { return jamThreshold_; }
  std::int32_t stepsSinceLastDonutMovement() const { return stepsSinceLastDonutMovement_; }
  std::int32_t endPointsThatReceivedTheirFirstDonutThisStep() const { return endPointsFirstReceivedThisStep_; }
  const std::vector<OffendingPoint>& offendingPointCandidatesForJam() const { return offendingPointCandidatesForJam_.list(); }
  const std::array<DonutCloneInfo, 4>& donutCloneInfoPerTeleportId() const { return donutCloneInfoPerTeleportId_; }

  // --- Reporting ------------------------------------------------------------
  void SetReporter(std::shared_ptr<ISimulationReporter> reporter);
  // While silenced nothing is reported (a stored run played back).
  void SetReportingSilenced(bool silenced) { reportingSilenced_ = silenced; }
  bool reportingSilenced() const { return reportingSilenced_; }

  // Donuts taken off the board in the last real step (kept alive for their
  // views until the next real step), first those delivered in the step
  // before, then the teleported ones, each group last first.
  std::vector<std::shared_ptr<Donut>> donutsRemovedThisStep;
  // Cells to flag, without duplicates; the fault markers take them over.
  std::vector<GridCell> offendingPoints;

 private:
  // One cell of the index: the pieces found there (stations and pushers by
  // the cell they face). The step's lookups read these plain pointers; the
  // stage record and the belt list own the pieces.
  struct CellPieces {
    StartPoint* startPoint = nullptr;
    EndPoint* endPoint = nullptr;
    ConveyorBelt* conveyorBelt = nullptr;
    TurntableConveyorBelt* turntable = nullptr;
    TogglingConveyorBelt* splitter = nullptr;
    Station* stationTarget = nullptr;
    Pusher* pusherTarget = nullptr;
  };
  // The same cell as shared pieces, for the public lookups.
  struct CellOwners {
    std::shared_ptr<StartPoint> startPoint;
    std::shared_ptr<EndPoint> endPoint;
    std::shared_ptr<ConveyorBelt> conveyorBelt;
    std::shared_ptr<TurntableConveyorBelt> turntable;
    std::shared_ptr<TogglingConveyorBelt> splitter;
    std::shared_ptr<Station> stationTarget;
    std::shared_ptr<Pusher> pusherTarget;
  };

  // Reset (stage_simulation.cpp).
  void ResetSimulationInternal(bool evaluateEndPointReceivers);
  void ResetSimulationAfterTestIterateSimulation();
  void AddDisconnectedExitsToOffendingPoints();
  void AddDonut(std::shared_ptr<Donut> donut);
  void AddOffendingPoint(GridCell point);
  void TryAddOffendingPointCandidatesForJam(const OffendingPoint& point);
  void AddHighestPriorityPoints(const std::vector<OffendingPoint>& points, bool onlyWhereDonutStands);
  std::int32_t CellIndex(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= indexWidth_ || y >= indexHeight_) return -1;
    return x + MaxWidth * y;
  }
  const CellPieces* CellAt(std::int32_t x, std::int32_t y) const {
    const std::int32_t index = CellIndex(x, y);
    return index < 0 ? nullptr : &cellIndex_[static_cast<std::size_t>(index)];
  }
  const CellOwners* OwnersAt(std::int32_t x, std::int32_t y) const;
  // Enters a piece at its cell in both tables; nothing for a cell off the board.
  template <typename Piece>
  void IndexPiece(std::int32_t x, std::int32_t y, const std::shared_ptr<Piece>& piece, Piece* CellPieces::*raw,
                  std::shared_ptr<Piece> CellOwners::*owner);
  // Raw lookups for the step's hot paths; the index keeps the pieces alive.
  ConveyorBelt* FindConveyorBelt(std::int32_t x, std::int32_t y) const { return Find(x, y, &CellPieces::conveyorBelt); }
  StartPoint* FindStartPoint(std::int32_t x, std::int32_t y) const { return Find(x, y, &CellPieces::startPoint); }
  EndPoint* FindEndPoint(std::int32_t x, std::int32_t y) const { return Find(x, y, &CellPieces::endPoint); }
  TogglingConveyorBelt* FindSplitter(std::int32_t x, std::int32_t y) const { return Find(x, y, &CellPieces::splitter); }
  TurntableConveyorBelt* FindTurntable(std::int32_t x, std::int32_t y) const {
    return Find(x, y, &CellPieces::turntable);
  }
  Station* FindStationByTarget(std::int32_t x, std::int32_t y) const { return Find(x, y, &CellPieces::stationTarget); }
  Pusher* FindPusherByTarget(std::int32_t x, std::int32_t y) const { return Find(x, y, &CellPieces::pusherTarget); }
  template <typename Piece>
  Piece* Find(std::int32_t x, std::int32_t y, Piece* CellPieces::*kind) const {
    const CellPieces* cell = CellAt(x, y);
    return cell ? cell->*kind : nullptr;
  }
  std::int32_t FindDonutSlot(std::int32_t x, std::int32_t y) const;
  // Descending StepsSinceMovement x 10000 - ID: the donut that waited longest
  // moves first. Keys are 64-bit and ties fall to the lower ID, so the order is
  // total and every run sorts the same donuts alike.
  static std::int64_t DonutSortKey(const Donut& donut) {
    return static_cast<std::int64_t>(donut.StepsSinceMovement) * 10000 - donut.ID();
  }
  static bool DonutComparer(const Donut& donutA, const Donut& donutB) {
    const std::int64_t a = DonutSortKey(donutA);
    const std::int64_t b = DonutSortKey(donutB);
    if (a != b) return a > b;
    return donutA.ID() < donutB.ID();
  }
  // Puts the donut list in DonutComparer order and the occupancy with it.
  void SortDonuts();
  static bool StartPointComparer(const std::shared_ptr<StartPoint>& startPointA,
                                 const std::shared_ptr<StartPoint>& startPointB);

  // Step (simulation_step.cpp).
  void RemoveDonutsMarked(bool Donut::*mark, bool realStep);
  bool PlaceTeleportedClones(std::int32_t testIteration);
  void SpawnDonuts(std::int32_t testIteration);
  void DeclareJam(bool realStep);

  // Movement (donut_movement.cpp); donuts are named by their list position.
  // One open step of the movement: an attempt of a donut, or the question
  // whether a target cell takes it. Kept on an explicit stack, so a chain of
  // donuts as long as the board costs no call stack.
  struct MoveFrame {
    enum class Kind : std::uint8_t { Attempt, CanMove };
    enum class Phase : std::uint8_t { Start, AfterPusherCanMove, Offsets, AfterOffsetCanMove, NextOccupant,
                                      Collision, AfterOccupantAttempt };
    Kind kind = Kind::Attempt;
    Phase phase = Phase::Start;
    bool containsTeleport = false;
    // Attempt: through a teleporter entrance. CanMove: actively teleporting.
    bool teleporting = false;
    bool pusherBlock = false;
    bool answer = false;
    Orientation orientation = Orientation::None;
    std::int32_t slot = 0;
    // Attempt: its offsets (one, or through a teleporter the pool list of its
    // depth) and the offset tried.
    std::uint32_t depth = 0;
    std::uint32_t offsetIndex = 0;
    std::uint32_t offsetCount = 0;
    GridCell single{0, 0};
    void SetOffset(GridCell offset) {
      single = offset;
      offsetCount = 1;
    }
    Pusher* pusher = nullptr;
    // CanMove: the target and the donut on it being dealt with.
    std::int32_t xTarget = 0;
    std::int32_t yTarget = 0;
    std::int32_t after = 0;
  };
  void AttemptDonutMovement(std::int32_t slot, bool containsTeleportInRecursiveIteration, std::int32_t testIteration);
  // False when no frame was opened: the donut was attempted already, or its attempt was settled at once.
  bool BeginAttempt(std::int32_t slot, bool containsTeleportInRecursiveIteration, std::int32_t testIteration);
  bool TrySettleAttemptAtOnce(std::int32_t slot, bool containsTeleportInRecursiveIteration,
                              std::int32_t testIteration);
  void BeginCanMove(std::int32_t slot, Orientation orientation, std::int32_t xTarget, std::int32_t yTarget,
                    bool isActivelyMovingDonutThroughTeleporter, bool containsTeleportInRecursiveIteration);
  // Each runs its frame on until it finishes (true, its answer set) or opens a child frame.
  bool ResumeAttempt(std::size_t index, bool childResult, std::int32_t testIteration);
  bool FinishAttempt(std::size_t index, std::int32_t testIteration);
  GridCell OffsetOf(const MoveFrame& frame) const;
  // Settles the can-move frame just opened when it needs no other attempt.
  bool RunCanMoveInline(bool& answer, std::int32_t testIteration);
  bool ResumeCanMove(std::size_t index, bool childResult, std::int32_t testIteration);
  Orientation GetOrientationForDonut(const Donut& donut) const;
  bool CheckAndTagDenseCycleDonuts(std::int32_t occupyingSlot, bool containsTeleportInRecursiveIteration);
  void ApplyDonutMovement(std::int32_t slot, std::int32_t xTarget, std::int32_t yTarget, std::int32_t testIteration);
  // The same, with the index cells of the donut and of the target (an empty cell off the board).
  void ApplyDonutMovementBetween(std::int32_t slot, const CellPieces& here, const CellPieces& there,
                                 std::int32_t xTarget, std::int32_t yTarget, std::int32_t testIteration);
  void DeliverDonut(std::int32_t slot, EndPoint& exit, std::int32_t testIteration);
  void ActualizePotentiallyClonedDonutStatusBasedOnUnoccupiedTeleportExit(std::int32_t slot,
                                                                          bool wasAbleToMoveAnywhere);
  StartPoint* GetStartPointWithUniqueId(std::int32_t uniqueId) const;
  bool AreWinConditionsMet() const;

  // Prediction (outcome_prediction.cpp).
  SimulationResult TestIterateSimulation();
  void SetStartAndEndPointReceiverValuesBasedOnTestRun();
  // Test run 2 repeats test run 1 step for step until a stalled oven that
  // delivered nothing in test run 1 holds its spawning back. Test run 1
  // therefore makes test run 2's path searches along, logging their jam
  // candidates instead of noting them; test run 2 is then stepped only when
  // it parts from test run 1, and only its searches from that step on.
  struct SearchEmulation {
    struct CandidateNote {
      bool drop = false;
      OffendingPoint point{0, 0, 0};
      friend bool operator==(const CandidateNote&, const CandidateNote&) = default;
    };
    // Test run 1 is making the searches; the log is usable.
    bool active = false;
    bool failed = false;
    std::vector<CandidateNote> notes;
    // Per step of test run 1: its notes, [first, second) of `notes`. A step
    // that noted just what the step before it noted shares that range.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stepNotes;
    // The range replayed last, the candidates' version it left behind, and
    // whether replaying it once more is known to leave them as they are.
    std::pair<std::uint32_t, std::uint32_t> replayed{0, 0};
    std::uint64_t replayedVersion = 0;
    bool replayedSettles = false;
    // The first step at which each oven's path stalled.
    std::vector<std::pair<const StartPoint*, std::int32_t>> firstStall;
    // The step whose pending win emptied the candidates; -1 for none.
    std::int32_t winClearStep = -1;
    // Test run 2 replays the log up to this step instead of searching.
    std::int32_t replayUntilStep = 0;
  };
  // Stage 10 of a step of a test run: the searches from every oven; false
  // when one stalls that never delivered in test run 1.
  bool SearchStalledOvens(std::int32_t testIteration);
  void ReplayLoggedCandidates(std::int32_t step);
  // Closes test run 1's log of this step's notes, from `begin` on.
  void CloseLoggedStep(std::uint32_t begin);
  // Whether the notes of the range, played on the candidates as they stand, leave them unchanged.
  bool LoggedNotesSettle(std::uint32_t begin, std::uint32_t end);

  // The search from one oven, kept across steps (path_search_memory.cpp). A
  // search reads only the pieces (fixed during a run), what stands on each
  // cell it enters (whether a donut stands there, whether it moved or
  // leaves, whether a pusher there applies to it) and the order of the
  // teleporter exits it passes. While none of that changed it answers
  // alike, so it is replayed: its answer, its flags and its candidates.
  struct KeptPathSearch {
    const StartPoint* oven = nullptr;
    bool valid = false;
    bool keepable = true;
    bool moving = false;
    bool hasDonut = false;
    bool hasConveyor = false;
    std::vector<SearchEmulation::CandidateNote> notes;
    // Visit-table indices of the cells it entered.
    std::vector<std::int32_t> cells;
    // The teleporter ids it passed, each with the number of its exits, and
    // those exits in the order they were tried.
    std::vector<std::pair<std::int32_t, std::size_t>> teleports;
    std::vector<const StartPoint*> teleportExits;
  };
  // Notes what stands on the cells now; drops the kept searches that read a changed cell.
  void ObservePathCells();
  void SetPathCellObservation(std::int32_t visitIndex, std::uint8_t observation);
  void ForgetKeptPathSearches();
  KeptPathSearch* KeptPathSearchFor(const StartPoint* oven);
  bool ReplayKeptPathSearch(const KeptPathSearch& kept, bool& doesPathHaveDonut, bool& doesPathHaveConveyor);
  void DropKeptPathSearch(KeptPathSearch& kept);
  void BeginKeepingPathSearch(KeptPathSearch& kept);
  void FinishKeepingPathSearch(KeptPathSearch& kept, bool moving, bool hasDonut, bool hasConveyor);
  void NoteTeleporterExitOrder(KeptPathSearch& kept, std::int32_t teleportId) const;
  bool TeleporterExitOrderHolds(const KeptPathSearch& kept) const;

  // Path search (path_search.cpp).
  bool DoesPathContainMovedDonutRecursive(std::int32_t x, std::int32_t y, std::int32_t parentX,
                                          std::int32_t parentY, std::int32_t rootX, std::int32_t rootY,
                                          bool& doesPathHaveDonut, bool& doesPathHaveConveyor);
  bool VisitPathCell(std::int32_t x, std::int32_t y);
  // What a search did, in order, so that a branch can be replayed.
  struct PathEvent {
    enum class Kind : std::uint8_t { Entered, RanInto, Candidate, DropCandidates };
    static constexpr std::int32_t SetsDonut = 1;
    static constexpr std::int32_t SetsConveyor = 2;
    Kind kind;
    // Entered, RanInto: the visit stamp's index (-1 off the table) and, in c,
    // the flags set at the cell. Candidate: x, y, priority. DropCandidates: x, y.
    std::int32_t a, b, c;
  };
  // A branch walked in this step: its events and its answer.
  struct PathRecord {
    std::uint32_t generation = 0;
    GridCell parent{0, 0};
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    bool result = false;
  };
  void BeginPathSearches();
  void BeginPathSearch();
  // One open branch of a search: where its walk stands, what it waits for at
  // a branching cell, and where its record goes.
  struct PathFrame {
    enum class At : std::uint8_t { Walking, Splitter, Turntable, Teleporter };
    std::int32_t x = 0, y = 0, parentX = 0, parentY = 0, rootX = 0, rootY = 0;
    At at = At::Walking;
    bool standsOnDonut = false;
    Orientation splitterWay = Orientation::None;
    // Turntable: the side tried; teleporter: the start point tried.
    std::size_t next = 0;
    std::int32_t teleportId = 0;
    std::int32_t record = -1;
    std::uint32_t logBegin = 0;

    static PathFrame Walk(std::int32_t x, std::int32_t y, std::int32_t parentX, std::int32_t parentY,
                          std::int32_t rootX, std::int32_t rootY, std::int32_t record, std::uint32_t logBegin) {
      PathFrame frame;
      frame.x = x;
      frame.y = y;
      frame.parentX = parentX;
      frame.parentY = parentY;
      frame.rootX = rootX;
      frame.rootY = rootY;
      frame.record = record;
      frame.logBegin = logBegin;
      return frame;
    }
  };
  enum class PathStep : std::uint8_t { True, False, Opened };
  enum class BranchOpening : std::uint8_t { AnsweredTrue, AnsweredFalse, Opened };
  BranchOpening OpenPathBranch(std::int32_t x, std::int32_t y, std::int32_t parentX, std::int32_t parentY,
                               std::int32_t rootX, std::int32_t rootY, bool& doesPathHaveDonut,
                               bool& doesPathHaveConveyor);
  PathStep WalkPathFrame(bool resuming, bool& doesPathHaveDonut, bool& doesPathHaveConveyor);
  PathStep NextTurntableSide(std::size_t top, bool& doesPathHaveDonut, bool& doesPathHaveConveyor);
  PathStep NextTeleporterExit(std::size_t top, bool& doesPathHaveDonut, bool& doesPathHaveConveyor);
  bool ReplayPathRecord(std::size_t begin, std::size_t end, bool& doesPathHaveDonut, bool& doesPathHaveConveyor);
  void NotePathCandidate(const OffendingPoint& point);
  void DropPathCandidatesAt(GridCell cell);
  // A search's candidate, noted, or logged while test run 1 makes the searches.
  void AddSearchCandidate(const OffendingPoint& point);
  void DropSearchCandidates(GridCell cell);
  void SetPathFlag(bool& flag, std::uint8_t bit);

  std::shared_ptr<StageData> _stageData;
  std::shared_ptr<ISimulationReporter> reporter_;
  bool reportingSilenced_ = false;
  bool usesReversedConveyors_ = false;
  bool shouldShowJamOffendingPoints_ = false;
  std::vector<std::shared_ptr<ConveyorBelt>> _conveyorBeltPieces;
  std::vector<SuccessDonutCounter> _successCounters;
  // Where spawned and cloned donuts live; a donut held past the simulation keeps its storage alive.
  DonutPool donutPool_;
  std::vector<std::shared_ptr<Donut>> _donuts;
  // List positions of the donuts whose attempts are open, outermost first.
  std::vector<std::int32_t> _donutAttemptedMovementStack;
  // Per list position: where the donut stands on the attempt stack while open.
  std::vector<std::int32_t> attemptStackPosition_;
  // One offset list per attempt depth; grows with the deepest nesting seen.
  // A deque, so lists in use by open attempts stay put when it grows.
  std::deque<std::vector<GridCell>> offsetListPool_;
  std::vector<MoveFrame> moveFrames_;
  bool _winNextStep = false;
  std::int32_t stepNumber_ = 0;
  std::array<DonutCloneInfo, 4> donutCloneInfoPerTeleportId_{};
  std::int32_t stepsSinceLastDonutMovement_ = 0;
  std::int32_t jamThreshold_ = 1;
  SeededRandom spawnRandomizer_{0};
  std::vector<OffendingPoint> offendingPointsToAddAtStepEnd_;
  JamCandidates offendingPointCandidatesForJam_;
  SimulationState activeSimulationState_ = SimulationState::Stopped;
  SimulationResult activeSimulationResult_ = SimulationResult::None;
  StationOutOfOrderType stationOutOfOrderType_ = StationOutOfOrderType::None;
  std::int32_t testStepCount_ = 0;
  SimulationResult predictedResult_ = SimulationResult::None;
  bool willResultInWinCache_ = false;
  bool hasMultipleTeleportEntrances_ = false;
  bool willAnyTeleporterExitDeliveredDonut_ = false;
  // The cell index: MaxWidth entries for each row of the board (as of the
  // last reset); only cells of the board are ever filled.
  std::vector<CellPieces> cellIndex_;
  std::vector<CellOwners> cellOwners_;
  // The stage has teleporter entrances (as of the last reset).
  bool hasTeleporterEntrances_ = false;
  std::int32_t indexWidth_ = 0;
  std::int32_t indexHeight_ = 0;
  DonutOccupancy occupancy_;
  // Some donut was marked for removal at the next step's start, or at this step's end.
  bool anyDeleteNextStep_ = false;
  // The donut list is in DonutComparer order (kept up as counts change and donuts come).
  bool donutsSorted_ = true;
  // False while the movement runs: a step it left by an exception has the occupancy rebuilt.
  bool occupancyFollowsList_ = true;
  // The sort's keys, read once per donut, and the list it fills.
  struct DonutSortEntry {
    std::int64_t key;
    std::int32_t id;
    std::int32_t slot;
  };
  std::vector<DonutSortEntry> sortEntries_;
  std::vector<std::int32_t> sortedSlots_;
  std::vector<std::shared_ptr<Donut>> sortedDonuts_;
  bool anyDeleteThisStep_ = false;
  // The list positions a removal takes out, ascending.
  std::vector<std::int32_t> removedSlots_;
  // Cells the current path search has visited: a stamp per cell of the table
  // plus a one-cell border, so clearing is one increment.
  std::vector<std::uint32_t> pathVisitStamp_;
  std::uint32_t pathVisitGeneration_ = 0;
  std::vector<std::int64_t> pathVisitedOutside_;
  // This step's record of the searches, and per cell and way in (four
  // neighbours, or a teleporter) the last branch walked from there.
  std::vector<PathEvent> pathLog_;
  std::vector<PathRecord> pathRecords_;
  std::vector<PathFrame> pathFrames_;
  std::uint32_t pathMemoGeneration_ = 0;
  SearchEmulation searchEmulation_;
  std::vector<KeptPathSearch> keptPathSearches_;
  KeptPathSearch* keepingPathSearch_ = nullptr;
  // Per visit-table cell: what stood there at the last searches, and the
  // kept searches (bits by their place) that entered it.
  std::vector<std::uint8_t> pathCellObservation_;
  std::vector<std::uint64_t> pathCellReaders_;
  std::vector<std::uint32_t> pathCellObservedStamp_;
  std::uint32_t pathCellObserveGeneration_ = 0;
  std::vector<std::int32_t> pathCellsObserved_;
  std::vector<std::int32_t> pathCellsObservedNow_;
  std::vector<GridCell> droppedCellsScratch_;
  std::int32_t simulationDonutId_ = 0;
  std::int32_t endPointsFirstReceivedThisStep_ = 0;
  bool hasPusherWithNoReceptacle_ = false;
};
