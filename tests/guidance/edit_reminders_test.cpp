// The edit reminders on the game scene with the shipped guidance record:
// undo and removal runs, re-laid belts, the geometry around exits,
// turntables and splitters, a cleared winning layout and a winning layout
// left unstarted.
#include <gtest/gtest.h>

#include <string>

#include "board/utilities.h"
#include "guidance/edit_reminders.h"
#include "tests/guidance/reminder_fixture.h"

namespace reminder_test {
namespace {

// The stage of a full board: its belt cells left empty (the player lays them).
std::string WithoutBelts(std::string text) {
  for (std::size_t i = text.find('\n') + 1; i < text.size(); ++i) {
    if (std::string("IJU*").find(text[i]) != std::string::npos) text[i] = '-';
  }
  return text;
}

class EditReminderTest : public ReminderTest {
 protected:
  // World 1 holds the line stage five times (1-1 to 1-5); the game starts on `stageNumber`.
  void BootOnLine(int stageNumber = 3) {
    WriteWorlds({{{"_l1", kLineStage}, {"_l2", kLineStage}, {"_l3", kLineStage}, {"_l4", kLineStage},
                  {"_l5", kLineStage}}});
    Boot();
    Enter(1, stageNumber);
  }
  // World 1 holds the boards without their belts, in order; the game starts on the first.
  void BootOnBoards(const std::vector<std::string>& boards) {
    testing_support::SceneHarness::World world;
    for (std::size_t i = 0; i < boards.size(); ++i) world.emplace_back("_b" + std::to_string(i), WithoutBelts(boards[i]));
    WriteWorlds({world});
    Boot();
    Enter(1, 1);
  }
};

TEST_F(EditReminderTest, EightQuickUndosSuggestClearingAllAndAManualResetRetiresIt) {
  BootOnLine();
  for (double gap : {0.7, 0.3}) {
    for (int i = 0; i < 8; ++i) {
      stage().Undo();
      game.StepSeconds(gap);
    }
    EXPECT_EQ(Shows<ClearAllReminder>(), gap < 0.5) << "undos " << gap << " s apart";
  }
  Lay(kLineWin);
  GameplayManager::Reset(true);
  EXPECT_TRUE(ClearAllReminder::hasUsedReset);
  game.StepFrames(3);
  EXPECT_FALSE(Shows<ClearAllReminder>());
  EXPECT_FALSE(Reminder<ClearAllReminder>().enabled()) << "retired by the reset";
}

TEST_F(EditReminderTest, ErasingIsSuggestedWhenElevenDifferentLaidBeltsAreTurned) {
  const std::string board = "WinOrder: 1; Plain\n'IIIIIIIIIIII\"\n";
  BootOnBoards({board});
  struct Case {
    const char* name;
    bool sameBelt;
    bool includeJustLaid;
    bool shows;
  };
  for (const Case& c : {Case{"eleven different belts", false, false, true},
                        Case{"one belt eleven times", true, false, false},
                        Case{"ten belts and the one just laid", false, true, false}}) {
    SCOPED_TRACE(c.name);
    LoadStage(1, 1);
    const std::vector<GridCell> laid = Lay(board);
    ASSERT_EQ(laid.size(), 12u);
    for (int i = 0; i < 11; ++i) {
      const GridCell cell = c.sameBelt ? laid[0] : (c.includeJustLaid && i == 10 ? laid.back() : laid[i]);
      const Orientation now = stage().GetConveyorBelt(cell)->orientation;
      stage().RotateConveyorAtPosition(cell, Utilities::RotateOrientation(now, RotationDirection::Clockwise));
      game.StepFrame();
    }
    game.StepFrames(2);
    EXPECT_EQ(Wants<EraseReminder>(), c.shows);
  }
  LoadStage(1, 1);
  Lay(board);
  const GridCell first{stage().GetConveyorBelts().front()->X(), stage().GetConveyorBelts().front()->Y()};
  stage().DestroyStationAtPosition(first, BoardPieceType::Conveyor);
  game.StepFrame();
  EXPECT_FALSE(Reminder<EraseReminder>().enabled()) << "a removal while not shown: the player erases already";
}

// Each board: an exit with the belts around it; the stage is the board without the belts.
struct GeometryCase {
  const char* name;
  const char* board;
  bool backwards;
};

TEST_F(EditReminderTest, BeltsLaidAwayFromAnExitAreFoundByTheirGeometry) {
  const GeometryCase cases[] = {
      {"a chain of three leading away", "WinOrder: 1; Plain\n-----\n'UUU\"\n-----\n-----\n-----\n", true},
      {"a chain leading down from the feed cell", "WinOrder: 1; Plain\n-----\n'--J\"\n---J-\n---J-\n-----\n", true},
      {"the feed cell fed from behind", "WinOrder: 1; Plain\n---J-\n'--J\"\n---J-\n---J-\n-----\n", false},
      {"the feed cell fed from the side", "WinOrder: 1; Plain\n---J-\n'UUU\"\n-----\n-----\n-----\n", false},
      {"a pusher two behind the exit", "WinOrder: 1; Plain\n-----\n'-#J\"\n---J-\n---J-\n-----\n", false},
      {"belts leading into the exit", "WinOrder: 1; Plain\n-----\n'III\"\n-----\n-----\n-----\n", false},
      {"a chain of two", "WinOrder: 1; Plain\n-----\n'-UU\"\n-----\n-----\n-----\n", false},
      {"an exit in the corner facing off the board", "WinOrder: 1; Plain\n\"UUU'\n-----\n-----\n", false},
      // The exit is a teleporter entrance (id 1), its partner the oven at (0, 0); donuts leave
      // through it by teleporting, so belts behind it are no mistake.
      {"a teleporter entrance with a chain leading away",
       "TeleportIds: 1, 0, 1\nWinOrder: 1; Plain\n-----\n'UUU\"\n-----\n-----\np----\n", false},
  };
  std::vector<std::string> boards;
  for (const GeometryCase& c : cases) boards.push_back(c.board);
  BootOnBoards(boards);
  BackwardsFromExitReminder& reminder = Reminder<BackwardsFromExitReminder>();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    LoadStage(1, static_cast<int>(i) + 1);
    Lay(cases[i].board);
    EXPECT_EQ(reminder.BackwardsTest(), cases[i].backwards);
  }
}

TEST_F(EditReminderTest, TurntablesAndSplittersFedFromTheWrongSides) {
  struct Case {
    const char* name;
    const char* board;
    bool gate;
    bool splitter;
  };
  // The turntable '+' faces up; the splitter 'i' faces right.
  const Case cases[] = {
      {"belts above and below both leading out", "WinOrder: 1; Plain\n--*--\n'-+-\"\n--J--\n", true, false},
      {"belts above and below both leading in", "WinOrder: 1; Plain\n--J--\n'-+-\"\n--*--\n", true, false},
      {"a belt through the turntable", "WinOrder: 1; Plain\n--J--\n'-+-\"\n--J--\n", false, false},
      {"belts left and right both leading in", "WinOrder: 1; Plain\n-----\n'I+U\"\n-----\n", true, false},
      {"a splitter fed from its side", "WinOrder: 1; Plain\n--J--\n'-i-\"\n-----\n", false, true},
      {"a splitter fed from behind", "WinOrder: 1; Plain\n-----\n'Ii-\"\n-----\n", false, false},
  };
  std::vector<std::string> boards;
  for (const Case& c : cases) boards.push_back(c.board);
  // A second stage with its turntable at (3, 1), where the stages before have none.
  boards.push_back("WinOrder: 1; Plain\n---*-\n'--+\"\n---J-\n");
  // A stage with no pieces of either kind comes last: it uses only its own (none).
  boards.push_back("WinOrder: 1; Plain\n--*--\n'---\"\n--J--\n");
  BootOnBoards(boards);
  GateInputReminder& gate = Reminder<GateInputReminder>();
  SplitterInputReminder& splitter = Reminder<SplitterInputReminder>();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    LoadStage(1, static_cast<int>(i) + 1);
    Lay(cases[i].board);
    EXPECT_EQ(gate.GateTest(), cases[i].gate);
    EXPECT_EQ(splitter.SplitterTest(), cases[i].splitter);
  }
  {
    SCOPED_TRACE("a second stage with turntables");
    LoadStage(1, static_cast<int>(std::size(cases)) + 1);
    Lay("WinOrder: 1; Plain\n--*--\n'----\n--J--\n");  // around (2, 1), the earlier stages' turntable
    EXPECT_FALSE(gate.GateTest()) << "the earlier stages' turntables are gone with them";
    Lay(boards[std::size(cases)]);  // around its own, both leading out
    EXPECT_TRUE(gate.GateTest());
  }
  LoadStage(1, static_cast<int>(std::size(cases)) + 2);
  Lay(boards.back());
  EXPECT_FALSE(gate.GateTest()) << "the last stage's turntables are gone with it";
  EXPECT_FALSE(splitter.SplitterTest());
}

TEST_F(EditReminderTest, ClearingAWinningLayoutByHandPointsAtUndoAndAnUndoHidesIt) {
  BootOnLine();
  Lay(kLineWin);
  GameplayManager::Reset(true);
  EXPECT_TRUE(ShowsWithin<ClearAllUndoReminder>(1.0)) << CurrentName() << " " << Wants<ClearAllUndoReminder>();
  stage().Undo();
  game.StepFrames(2);
  EXPECT_FALSE(Shows<ClearAllUndoReminder>());
  // A layout that would not win: nothing to point at.
  LoadStage(1, 3);
  LayBelt(1, 0, Orientation::Right);
  GameplayManager::Reset(true);
  EXPECT_FALSE(ShowsWithin<ClearAllUndoReminder>(1.0));
}

TEST_F(EditReminderTest, AWinningLayoutLeftUnstartedIsPointedOutAfterEightSecondsAtMostThreeTimes) {
  BootOnLine(3);
  StartFactoryReminder& start = Reminder<StartFactoryReminder>();
  for (int time = 1; time <= 3; ++time) {
    SCOPED_TRACE(time);
    LoadStage(1, 3);
    Lay(kLineWin);
    game.StepSeconds(7.5);
    EXPECT_FALSE(start.isShown) << "3 s to judge and 5 s to wait";
    ASSERT_TRUE(ShowsWithin<StartFactoryReminder>(1.0));
    ASSERT_TRUE(GameplayManager::StartSimulation());
    game.StepFrame();
    EXPECT_FALSE(start.isShown) << "started: gone";
    GameplayManager::StopSimulation(true);
  }
  EXPECT_FALSE(start.enabled()) << "retired after its third showing";

  LoadStage(1, 1);
  Lay(kLineWin);
  EXPECT_FALSE(ShowsWithin<StartFactoryReminder>(10.0));
}

TEST_F(EditReminderTest, NeverOnTheFirstStage) {
  BootOnLine(1);
  Lay(kLineWin);
  EXPECT_FALSE(ShowsWithin<StartFactoryReminder>(10.0));
}

TEST_F(EditReminderTest, AnExitIsFedByABeltIntoItAPusherBehindASplitterOrTurntableOrAFixedBelt) {
  struct Case {
    const char* name;
    const char* stage;   // fixed belts are part of the stage
    const char* layout;  // laid by the player
    bool unfed;
  };
  const Case cases[] = {
      {"a straight feed", "WinOrder: 1; Plain\n-----\n'---\"\n-----\n", "WinOrder: 1; Plain\n-----\n'III\"\n-----\n", false},
      {"no feed", "WinOrder: 1; Plain\n-----\n'---\"\n-----\n", "WinOrder: 1; Plain\n-----\n'I--\"\n-----\n", true},
      {"a feed pointing elsewhere", "WinOrder: 1; Plain\n-----\n'---\"\n-----\n", "WinOrder: 1; Plain\n-----\n'II*\"\n-----\n", true},
      {"a pusher behind a belt pointing elsewhere", "WinOrder: 1; Plain\n-----\n'-#-\"\n-----\n",
       "WinOrder: 1; Plain\n-----\n'I#*\"\n-----\n", false},
      {"a splitter on the feed cell", "WinOrder: 1; Plain\n-----\n'--i\"\n-----\n", "WinOrder: 1; Plain\n-----\n'II-\"\n-----\n", false},
      {"a turntable on the feed cell", "WinOrder: 1; Plain\n-----\n'--+\"\n-----\n", "WinOrder: 1; Plain\n-----\n'II-\"\n-----\n", false},
      {"a fixed belt on the feed cell", "WinOrder: 1; Plain\n-----\n'--I\"\n-----\n", "WinOrder: 1; Plain\n-----\n'II-\"\n-----\n", false},
  };
  testing_support::SceneHarness::World world;
  for (std::size_t i = 0; i < std::size(cases); ++i) world.emplace_back("_u" + std::to_string(i), cases[i].stage);
  WriteWorlds({world});
  Boot();
  Enter(1, 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    LoadStage(1, static_cast<int>(i) + 1);
    Lay(cases[i].layout);
    EXPECT_EQ(UnconnectedExitReminder::HasUnfedExit(), cases[i].unfed);
  }
}

}  // namespace
}  // namespace reminder_test
