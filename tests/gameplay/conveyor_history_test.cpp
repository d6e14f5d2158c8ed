// The belt layout's snapshot history: counts, the cap, redo truncation,
// sounds by view count, clears and turns.
#include <gtest/gtest.h>

#include "tests/gameplay/stage_fixture.h"

namespace gameplay_test {
namespace {


using ConveyorHistoryTest = StageTest;

TEST_F(ConveyorHistoryTest, EditsUndosAndRedosMoveThroughTheHistory) {
  // The index counts back from the newest snapshot, which is 0, and the number of states includes
  // the empty start. After 3 edits and 1 undo there are 4 states, the index is 1 and 2 belts show.
  // Undos or redos beyond either end change nothing: 3 edits and 4 undos stop at index 3.
  struct Case {
    int edits, undos, redos;
    int states, index;
    bool canUndo, canRedo;
    int shown;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0, false, false, 0}, {1, 0, 0, 2, 0, true, false, 1}, {3, 0, 0, 4, 0, true, false, 3},
      {3, 1, 0, 4, 1, true, true, 2},   {3, 3, 0, 4, 3, false, true, 0}, {3, 4, 0, 4, 3, false, true, 0},
      {3, 3, 2, 4, 1, true, true, 2},   {3, 3, 4, 4, 0, true, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edits << " edits, " << c.undos << " undos, " << c.redos << " redos");
    StageManager& stage = Build(kOpenBoard);
    // Each edit fills a new cell, so each snapshot holds one belt more than the one before and the
    // belt count tells which snapshot is shown.
    for (int i = 0; i < c.edits; ++i) Lay(stage, {1 + i, 0}, Orientation::Right);
    for (int i = 0; i < c.undos; ++i) stage.Undo();
    for (int i = 0; i < c.redos; ++i) stage.Redo();
    EXPECT_EQ(Editor(stage).stateCount(), c.states);
    EXPECT_EQ(Editor(stage).currentStateIndex(), c.index);
    EXPECT_EQ(stage.CanUndo(), c.canUndo);
    EXPECT_EQ(stage.CanRedo(), c.canRedo);
    EXPECT_EQ(stage.conveyorCount(), c.shown);
    EXPECT_EQ(static_cast<int>(stage.GetConveyorBelts().size()), c.shown);
    // The stage is taken down before the next case builds its own, so each case starts with a
    // history of one state.
    stage.DestroyInternal();
  }
}

TEST_F(ConveyorHistoryTest, ThousandAndOneEditsDropTheOldestAndAllowNineHundredNinetyNineUndos) {
  StageManager& stage = Build(kOpenBoard);
  for (int i = 0; i < 1001; ++i) {
    // The direction alternates because a turn to the orientation a belt already has pushes no
    // snapshot. Step 0 finds no belt; the lay then faces Up, step 1 turns it Down, step 2 Up
    // again, and so on.
    stage.RotateConveyorAtPosition({1, 1}, i % 2 ? Orientation::Down : Orientation::Up);
    if (i == 0) Lay(stage, {1, 1}, Orientation::Up);
  }
  // 1 lay + 1000 turns (the first turn found no belt).
  EXPECT_EQ(Editor(stage).stateCount(), ConveyorManager::MAX_UNDO_STATES);
  // The start, the lay and 1000 turns make 1002 snapshots, of which 1000 are kept. One of those is
  // the current one, which leaves 999 steps back.
  int undos = 0;
  while (stage.CanUndo()) {
    stage.Undo();
    ++undos;
  }
  EXPECT_EQ(undos, 999);
  // The empty start was dropped: the oldest kept snapshot holds the laid belt.
  EXPECT_EQ(stage.conveyorCount(), 1);
}

TEST_F(ConveyorHistoryTest, AnEditAfterUndosDropsTheRedoStates) {
  StageManager& stage = Build(kOpenBoard);
  Lay(stage, {1, 0}, Orientation::Right);
  Lay(stage, {2, 0}, Orientation::Right);
  Lay(stage, {3, 0}, Orientation::Right);
  stage.Undo();
  stage.Undo();
  // Two undos leave one belt shown and two newer snapshots above it. The new lay drops those two
  // and adds its own: 4 - 2 + 1 = 3.
  Lay(stage, {1, 3}, Orientation::Up);
  EXPECT_FALSE(stage.CanRedo());
  EXPECT_EQ(Editor(stage).stateCount(), 3);
  EXPECT_TRUE(stage.SpaceOccupied({1, 3}));
  EXPECT_FALSE(stage.SpaceOccupied({2, 0}));
  stage.Undo();
  EXPECT_EQ(stage.GetConveyorBelts().size(), 1u);
}

TEST_F(ConveyorHistoryTest, UndoAndRedoSoundsFollowTheChangeInViewCount) {
  StageManager& stage = Build(kOpenBoard);
  Lay(stage, {1, 0}, Orientation::Right);
  // A hint: one pushed snapshot, then three belts laid without pushes.
  Editor(stage).PushNewState();
  {
    // With pushing off, the lays change the current snapshot in place. The one pushed just before
    // therefore ends up with four belts, and a single undo takes all three new ones away.
    ConveyorManager::ScopedSwitch noPush(ConveyorManager::SkipStatePushing);
    Lay(stage, {1, 2}, Orientation::Up);
    Lay(stage, {2, 2}, Orientation::Up);
    Lay(stage, {3, 2}, Orientation::Up);
  }
  EXPECT_FALSE(ConveyorManager::SkipStatePushing);
  stage.ResetGrid(true);
  // Drops the sounds of the setup, so the list below holds only what follows.
  sounds.clear();
  stage.Undo();  // the clear comes back: four more
  stage.Undo();  // the hint goes: three fewer
  stage.Undo();  // the single belt goes
  stage.Redo();  // it comes back
  stage.RotateConveyorAtPosition({1, 0}, Orientation::Up);
  stage.Undo();  // a turn: as many
  // The view count goes 0 to 4 (place), 4 to 1 (reset, as more than one goes), 1 to 0 (remove), 0
  // to 1 (place) and 1 to 1 (place). The turn itself adds no sound.
  EXPECT_EQ(sounds, (std::vector<SoundEffectType>{SoundEffectType::PlacePiece, SoundEffectType::Reset,
                                                  SoundEffectType::RemovePiece, SoundEffectType::PlacePiece,
                                                  SoundEffectType::PlacePiece}));
  EXPECT_EQ(game.events.Count("EvUsedUndo"), 4u);
}

TEST_F(ConveyorHistoryTest, AClearAfterAnUndoCanBeUndoneAndASecondClearPushesNothing) {
  StageManager& stage = Build(kOpenBoard);
  Lay(stage, {1, 0}, Orientation::Right);
  Lay(stage, {2, 0}, Orientation::Right);
  stage.ResetGrid(true);
  stage.Undo();
  ASSERT_EQ(stage.conveyorCount(), 2);
  stage.Undo();
  ASSERT_EQ(stage.conveyorCount(), 1);
  stage.ResetGrid(true);  // right after an undo
  EXPECT_EQ(stage.conveyorCount(), 0);
  const int states = Editor(stage).stateCount();
  // The grid is already empty, so no snapshot is pushed. If one were, the next undo would go from
  // empty to empty and seem to do nothing.
  stage.ResetGrid(true);
  EXPECT_EQ(Editor(stage).stateCount(), states);
  stage.Undo();
  EXPECT_EQ(stage.conveyorCount(), 1);
  EXPECT_TRUE(stage.SpaceOccupied({1, 0}));
  // One for each ResetGrid call, including the one that found nothing to clear.
  EXPECT_EQ(game.events.Count("EvStageReset"), 3u);
}

TEST_F(ConveyorHistoryTest, ATurnFollowedByAnUndoShowsTheEarlierOrientation) {
  StageManager& stage = Build(kOpenBoard);
  Lay(stage, {2, 1}, Orientation::Right);
  // Keeps hold of the belt object of the snapshot before the turn, to see whether the turn writes
  // to it.
  const auto before = stage.GetConveyorBelt({2, 1});
  stage.RotateConveyorAtPosition({2, 1}, Orientation::Up);
  EXPECT_EQ(Facing(stage, {2, 1}), Orientation::Up);
  EXPECT_EQ(before->orientation, Orientation::Right);  // the older snapshot is its own copy
  EXPECT_EQ(game.events.Count("EvConveyorChanged"), 1u);
  stage.Undo();
  EXPECT_EQ(Facing(stage, {2, 1}), Orientation::Right);
  // The view is checked as well as the data, since an undo has to turn the shown object back too.
  auto* view = Editor(stage).GetBeltView({2, 1});
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetComponent<RotatableObject>()->orientation, Orientation::Right);
  // Turning to the same orientation or a missing belt pushes nothing.
  const int states = Editor(stage).stateCount();
  stage.RotateConveyorAtPosition({2, 1}, Orientation::Right);
  stage.RotateConveyorAtPosition({4, 3}, Orientation::Up);
  EXPECT_EQ(Editor(stage).stateCount(), states);
}

TEST_F(ConveyorHistoryTest, TheSimulationKeepsItsBeltsWhenTheHistoryMovesOn) {
  StageManager& stage = Build(
      "WinOrder: 1; Plain\n"
      "'---\"\n");
  for (int x = 1; x <= 3; ++x) Lay(stage, {x, 0}, Orientation::Right);
  stage.BuildAndClearConveyors();
  // Plain auto copies the list, so a later build can refill the simulation's own list without
  // changing this one.
  const auto handed = stage.stageSimulation()->conveyorBeltPieces();
  ASSERT_EQ(handed.size(), 3u);
  stage.ResetGrid(true);
  EXPECT_EQ(handed[2]->X(), 3);  // still alive after the clear
  // Asking for the result builds the simulation again from the belts now shown, which is why its
  // list is empty on the next line and holds three again after the undo.
  EXPECT_FALSE(stage.WillResultInWin());
  EXPECT_TRUE(stage.stageSimulation()->conveyorBeltPieces().empty());
  stage.Undo();
  EXPECT_TRUE(stage.WillResultInWin());
  EXPECT_EQ(stage.stageSimulation()->conveyorBeltPieces().size(), 3u);
}

}  // namespace
}  // namespace gameplay_test
