// Laying belts: drags, the erase bookkeeping, and the two kinds of automatic
// turning; the stored winning layout.
#include <gtest/gtest.h>

#include <functional>

#include "board/stage_data.h"
#include "board/stage_parser.h"
#include "board/board_services.h"
#include "engine/core/files.h"
#include "platform/console_helper.h"
#include "platform/console_save_helper.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_data.h"
#include "save/save_manager.h"
#include "tests/gameplay/stage_fixture.h"

namespace gameplay_test {
namespace {


using ConveyorLayingTest = StageTest;

TEST_F(ConveyorLayingTest, ADragOverThreeEmptyCellsLaysThreeBeltsEachTurnedTowardTheNext) {
  StageManager& stage = Build(kOpenBoard);
  // Drops what building the stage sent, so the list below can be compared in full.
  game.events.Clear();
  stage.AddConveyorBelt({1, 2}, {1, 2}, Orientation::Up, false, true);
  // A step from one cell to the next first turns the belt it leaves toward the new cell, then lays
  // the new belt facing the same way. That is why Changed for (1, 2) comes before Created for (2,
  // 2).
  stage.AddConveyorBelt({1, 2}, {2, 2}, Orientation::Right, false, true);
  stage.AddConveyorBelt({2, 2}, {2, 3}, Orientation::Up, false, true);
  EXPECT_EQ(Facing(stage, {1, 2}), Orientation::Right);
  EXPECT_EQ(Facing(stage, {2, 2}), Orientation::Up);
  EXPECT_EQ(Facing(stage, {2, 3}), Orientation::Up);
  EXPECT_EQ(game.events.Lines(), (std::vector<std::string>{
                                     "EvConveyorCreated(conveyorPosition=(1,2))",
                                     "EvConveyorChanged(conveyorPosition=(1,2))",
                                     "EvConveyorCreated(conveyorPosition=(2,2))",
                                     "EvConveyorChanged(conveyorPosition=(2,2))",
                                     "EvConveyorCreated(conveyorPosition=(2,3))",
                                 }));
  // Two snapshots per turning step: the trailing turn, then the new belt.
  EXPECT_EQ(Editor(stage).stateCount(), 6);
  // One sound for each call, although two of the calls pushed two snapshots. The count of 6 above
  // is the empty start, 1 for the tap and 2 for each of the two steps.
  EXPECT_EQ(sounds, std::vector<SoundEffectType>(3, SoundEffectType::PlacePiece));
  // Nothing laid on an occupied cell, but the sound still plays.
  stage.AddConveyorBelt({2, 3}, {2, 3}, Orientation::Down, false, true);
  EXPECT_EQ(Editor(stage).stateCount(), 6);
  EXPECT_EQ(sounds.size(), 4u);
}

TEST_F(ConveyorLayingTest, DestroyedLastAddedIsTrueOnlyForTheBeltJustLaid) {
  StageManager& stage = Build(kOpenBoard);
  // Reads the newest event at each call. The lambda returns a copy of the text, so it does not
  // depend on the event list staying as it is.
  auto lastFlag = [&] { return game.events.Of("EvConveyorDestroyed").back().fields; };
  Lay(stage, {1, 0}, Orientation::Right);
  stage.DestroyStationAtPosition({1, 0}, BoardPieceType::Conveyor);
  EXPECT_EQ(lastFlag(), "conveyorPosition=(1,0), destroyedLastAdded=true");
  EXPECT_EQ(sounds.back(), SoundEffectType::RemovePiece);
  // The undo brings the belt back, but a restored belt no longer counts as the one just laid.
  stage.Undo();
  stage.DestroyStationAtPosition({1, 0}, BoardPieceType::Conveyor);
  EXPECT_EQ(lastFlag(), "conveyorPosition=(1,0), destroyedLastAdded=false");
  Lay(stage, {2, 0}, Orientation::Right);
  Lay(stage, {3, 0}, Orientation::Right);
  stage.DestroyStationAtPosition({2, 0}, BoardPieceType::Conveyor);
  EXPECT_EQ(lastFlag(), "conveyorPosition=(2,0), destroyedLastAdded=false");
  // (3, 0) was the last belt laid, yet the answer is false, because another belt was erased in
  // between.
  stage.DestroyStationAtPosition({3, 0}, BoardPieceType::Conveyor);
  EXPECT_EQ(lastFlag(), "conveyorPosition=(3,0), destroyedLastAdded=false");
  const std::size_t sent = game.events.Count("EvConveyorDestroyed");
  // Erasing an empty cell sends no event at all, rather than one with a false flag.
  stage.DestroyStationAtPosition({3, 0}, BoardPieceType::Conveyor);  // nothing there
  EXPECT_EQ(game.events.Count("EvConveyorDestroyed"), sent);
}

// One board around the centre cell. The belt is always laid facing Up, so an expected Up means
// that it was left alone and another value means that it was turned.
struct SnapCase {
  const char* name;
  const char* rows;  // 3 x 3, top row first; the belt is laid at (1, 1) facing Up
  Orientation expected;
  // Applied to the parsed data before the stage is built; empty for no change.
  std::function<void(StageData&)> adjust = {};
};

class SnapTest : public StageTest, public testing::WithParamInterface<SnapCase> {};

TEST_P(SnapTest, TheLaidBeltFacesAsExpected) {
  auto data = Parse(std::string("WinOrder: 1; Plain\n") + GetParam().rows);
  if (GetParam().adjust) GetParam().adjust(*data);
  StageManager& stage = Build(data);
  Lay(stage, {1, 1}, Orientation::Up);
  EXPECT_EQ(Facing(stage, {1, 1}), GetParam().expected);
}

// Takes the first exit, so a board used with this must have one. TeleportOven needs an oven in the
// same way.
void TeleportExit(StageData& d) { d.endPoints.front()->TeleportId = 1; }
void TeleportOven(StageData& d) { d.startPoints.front()->TeleportId = 1; }

// Two rules are covered. An exit beside the cell draws the belt if it can be entered from there:
// the L exit cannot until it gets a TeleportId, and a pusher below stops even that. Otherwise the
// belt turns only when its way ahead is blocked and exactly one side offers a path that does not
// point back in. WallOneSide turns Right, WallTwoSides has two choices and stays Up, and
// EmptyAhead has no reason to turn.
INSTANTIATE_TEST_SUITE_P(
    ConveyorLaying, SnapTest,
    testing::Values(
        // Toward an exit beside the cell.
        SnapCase{"ExitEnteredFromTheBelt", "---\n--\"\n---\n", Orientation::Right},
        SnapCase{"ExitEnteredFromTheOtherSide", "---\n--L\n---\n", Orientation::Up},
        SnapCase{"TeleporterEntrance", "---\n--L\n---\n", Orientation::Right, TeleportExit},
        SnapCase{"BlockingPusher", "---\n--L\n-$-\n", Orientation::Up, TeleportExit},
        // Into a path when running into an obstacle.
        SnapCase{"WallNoSide", "-1-\n---\n---\n", Orientation::Up},
        SnapCase{"WallOneSide", "-1-\n--I\n---\n", Orientation::Right},
        SnapCase{"WallTwoSides", "-1-\nU-I\n---\n", Orientation::Up},
        SnapCase{"WallSidePointingIn", "-1-\n--U\n---\n", Orientation::Up},
        SnapCase{"OvenAhead", "-p-\nU--\n---\n", Orientation::Left},
        SnapCase{"TeleporterExitAhead", "-p-\nU--\n---\n", Orientation::Left, TeleportOven},
        SnapCase{"PusherAhead", "-3-\n--I\n---\n", Orientation::Right},
        SnapCase{"EmptyAhead", "---\n--I\n---\n", Orientation::Up},
        SnapCase{"SplitterFacingBack", "-j-\n--I\n---\n", Orientation::Right},
        SnapCase{"SplitterFacingOn", "-8-\n--I\n---\n", Orientation::Up},
        SnapCase{"TurntableBeside", "-1-\n--+\n---\n", Orientation::Right},
        SnapCase{"SplitterBesideFacingAway", "-1-\n--i\n---\n", Orientation::Right},
        SnapCase{"SplitterBesideFacingIn", "-1-\n--u\n---\n", Orientation::Up}),
    [](const testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

TEST_F(ConveyorLayingTest, AtTheTopEdgeALaidSideBeltIsTheOnePath) {
  StageManager& stage = Build(
      "WinOrder: 1; Plain\n"
      "---\n"
      "---\n");
  Lay(stage, {2, 1}, Orientation::Right);  // faces the edge, nothing beside: stays
  EXPECT_EQ(Facing(stage, {2, 1}), Orientation::Right);
  Lay(stage, {1, 1}, Orientation::Up);  // the edge ahead; (2, 1) does not point in
  EXPECT_EQ(Facing(stage, {1, 1}), Orientation::Right);
  {
    // At (0, 1) the edge is ahead and the belt at (1, 1) leads away, so with snapping on this belt
    // would turn Right as the one before did. With the switch set it stays Up.
    ConveyorManager::ScopedSwitch noSnap(ConveyorManager::SkipEndPointConveyorSnapping);
    Lay(stage, {0, 1}, Orientation::Up);
  }
  EXPECT_EQ(Facing(stage, {0, 1}), Orientation::Up);
  // The switch is static and shared by all stages, so it must be back to false once the scope
  // ends.
  EXPECT_FALSE(ConveyorManager::SkipEndPointConveyorSnapping);
}

// ---- The stored winning layout ----------------------------------------------------

const std::string kLine =
    "WinOrder: 1; Plain\n"
    "-----\n"
    "'---\"\n";

TEST_F(ConveyorLayingTest, AStoredWinHoldsTheLaidBeltsAndIsLaidBackAsWritten) {
  {
    StageManager& stage = Build(kLine);
    // Storing a win refers to the stage being played and warns when there is none; the log check
    // below makes sure that it found this one.
    GameplayManager::currentStage = &stage;
    for (int x = 1; x <= 3; ++x) Lay(stage, {x, 0}, Orientation::Right);
    Lay(stage, {2, 1}, Orientation::Up);  // a stray belt facing the edge
    {
      // Laid with snapping it would turn left into (2, 1).
      ConveyorManager::ScopedSwitch noSnap(ConveyorManager::SkipEndPointConveyorSnapping);
      Lay(stage, {3, 1}, Orientation::Up);
    }
    // Hands the laid belts to the simulation, which is what the save call receives, so this has to
    // come after the last lay.
    stage.BuildAndClearConveyors();
    game.log.Clear();
    SaveManager::SetStageCompleted(*stage.stageData(), *stage.stageSimulation());
    EXPECT_FALSE(game.log.Contains(engine::LogType::Warning, "no stage being played")) << game.LogLines(engine::LogType::Warning);
    stage.DestroyInternal();
    // The stage has just been destroyed, so the static pointer to it is cleared before another
    // stage is built.
    GameplayManager::currentStage = nullptr;
  }
  std::shared_ptr<StageData> stored;
  ASSERT_TRUE(SaveManager::TryGetCompletedLayoutForStage("_t", stored));
  // Three belts on the line and two strays: the whole layout is stored, not only the belts that
  // lead to the exit.
  EXPECT_EQ(stored->startingConveyorBelts.size(), 5u);

  StageManager& stage = Build(kLine);
  // A belt outside the stored layout, to show that the old grid is cleared rather than added to.
  Lay(stage, {4, 1}, Orientation::Left);
  game.events.Clear();
  ASSERT_TRUE(stage.TryShowLastCompletedSolution());
  // The clear comes before the first laid belt and is marked as not manual, unlike the player's
  // own reset.
  EXPECT_EQ(game.events.Lines()[0], "EvStageReset(isManualReset=false)");
  EXPECT_EQ(game.events.Count("EvConveyorCreated"), 5u);
  EXPECT_EQ(stage.conveyorCount(), 5);
  // With snapping on, this belt would have turned Left toward (2, 1). Facing Up shows that the
  // stored layout is laid with snapping off.
  EXPECT_EQ(Facing(stage, {3, 1}), Orientation::Up);  // not turned
  EXPECT_EQ(Facing(stage, {3, 0}), Orientation::Right);
  EXPECT_FALSE(stage.SpaceOccupied({4, 1}));
  EXPECT_FALSE(ConveyorManager::SkipEndPointConveyorSnapping);
  EXPECT_TRUE(stage.WillResultInWin());
}

TEST_F(ConveyorLayingTest, WithoutAStoredLayoutNothingChanges) {
  StageManager& stage = Build(kLine);
  Lay(stage, {1, 0}, Orientation::Right);
  game.events.Clear();
  const int states = Editor(stage).stateCount();
  EXPECT_FALSE(stage.TryShowLastCompletedSolution());
  // Not even a reset was sent, so the stored layout is looked up before the player's belts are
  // touched.
  EXPECT_TRUE(game.events.events().empty());
  EXPECT_EQ(Editor(stage).stateCount(), states);
  EXPECT_EQ(stage.conveyorCount(), 1);
}

TEST_F(ConveyorLayingTest, AStoredLayoutThatDoesNotParseGivesFalseAndChangesNothing) {
  // The save file as the game writes it, holding a win of "_t" whose layout
  // text does not parse; the platform starts again over it.
  SaveData record;
  // The three lists run in parallel: entry 0 of each belongs to the same stage, so they must have
  // the same length.
  record.completedLevels = {"_t"};
  record.completedLevelsLayouts = {"WinOrder: many; Plain\n-I-"};
  record.completedLevelsIterations = {4};
  const std::string progress = record.ToJson();
  KWB::BlobTable table{{nullptr, std::make_shared<const KWB::Bytes>(progress.begin(), progress.end())}};
  const KWB::Bytes file = KWB::WriteContainer(table, 0);
  // The file has to be in place before StartPlatform runs below, since that is when it is read.
  ASSERT_TRUE(engine::Files::WriteAllAtomic(game.dataPath() / "Dunmoor_Local_Save", std::string(file.begin(), file.end())));
  // The fixture has already started the platform once. These classes keep static state, so all
  // three are reset, or the earlier empty record would stay in use.
  KWB::ConsoleHelper::ResetForTests();
  KWB::PlayerPrefsWrapper::ResetForTests();
  SaveManager::ResetForTests();
  StartPlatform();
  // Without this check the test could pass for the wrong reason: a stage with no stored win also
  // gives false and changes nothing.
  ASSERT_TRUE(SaveManager::GetStageCompleted("_t"));  // the record was read

  StageManager& stage = Build(kLine);
  Lay(stage, {1, 0}, Orientation::Right);
  game.events.Clear();
  game.log.Clear();
  const int states = Editor(stage).stateCount();
  EXPECT_FALSE(stage.TryShowLastCompletedSolution());
  // The warning tells this failure apart from a missing layout, which returns the same value.
  EXPECT_TRUE(game.log.Contains(engine::LogType::Warning, "does not parse")) << game.LogLines(engine::LogType::Warning);
  // No reset was sent, so the text is parsed before the grid is cleared and the player's belt
  // survives a bad record.
  EXPECT_TRUE(game.events.events().empty());
  EXPECT_EQ(Editor(stage).stateCount(), states);
  EXPECT_EQ(stage.conveyorCount(), 1);
  EXPECT_EQ(Facing(stage, {1, 0}), Orientation::Right);
  EXPECT_FALSE(ConveyorManager::SkipEndPointConveyorSnapping);
}

TEST_F(ConveyorLayingTest, TheDeveloperEditorPathChangesTheRecordAndRegeneratesTheViews) {
  StageManager& stage = Build(kLine);
  Lay(stage, {1, 1}, Orientation::Right);
  Lay(stage, {2, 1}, Orientation::Right);
  EXPECT_FALSE(Editor(stage).GetBeltView({1, 1})->edgeState.showExit);
  // The second cell is the target. The wall goes to (2, 1), where a belt lies, and replaces it;
  // (3, 1) stays free.
  stage.CreateStationAtPosition({3, 1}, {2, 1}, Orientation::Up, BoardPieceType::FixedWalls, StationType::Plain, 0,
                                false, false);
  EXPECT_FALSE(stage.SpaceOccupied({2, 1}));
  EXPECT_TRUE(Editor(stage).GetBeltView({1, 1})->edgeState.showExit);  // the new wall closes its front
  EXPECT_TRUE(stage.CellOccupiedByStation({2, 1}));
  EXPECT_EQ(stage.stationManager()->_fixedWallViews.size(), 1u);
  Orientation found = Orientation::None;
  // HasNeighborOfType is static and has no stage of its own, so the current one is set before the
  // call.
  GameplayManager::currentStage = &stage;
  // Looks from (2, 0) at the cells around it. The wall at (2, 1) is one step up, so the direction
  // found is Up.
  EXPECT_TRUE(StageManager::HasNeighborOfType(typeid(FixedWall), {2, 0}, found));
  EXPECT_EQ(found, Orientation::Up);
  EXPECT_FALSE(StageManager::HasNeighborOfType(typeid(EndPoint), {2, 0}, found));
  // A failed search writes None over the Up left by the call before, so callers cannot mistake an
  // old direction for a new one.
  EXPECT_EQ(found, Orientation::None);
  stage.DestroyStationAtPosition({2, 1}, BoardPieceType::FixedWalls);
  EXPECT_FALSE(stage.CellOccupiedByStation({2, 1}));
  // Erasing the wall must remove its view as well as its entry in the stage data, or it would
  // still be drawn on a free cell.
  EXPECT_TRUE(stage.stationManager()->_fixedWallViews.empty());
  // The pointer is static and would otherwise still refer to this stage after the test has ended.
  GameplayManager::currentStage = nullptr;
}

}  // namespace
}  // namespace gameplay_test
