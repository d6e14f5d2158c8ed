// Hints laid on the board: the two levels and their resources, the replay
// after a manual reset, a missing or broken resource, and the one undo step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/conveyor_belt.h"
#include "tests/gameplay/play_fixture.h"

namespace play_test {
namespace {

// Level 1 lays two belts, level 2 the whole winning line.
const std::string kHint1 = "'II-\"\n";
const std::string kHint2 = kLineWin;

class Hints : public PlayTest {
 protected:
  void SetUp() override {
    Boot();
    Enter(1, 1);
  }

  void WriteHints() {
    game.WriteContent("Data/Hints/_line.txt", kHint1);
    game.WriteContent("Data/Hints2/_line.txt", kHint2);
  }

  // The laid belts as "x,y,orientation" in cell order.
  std::vector<std::string> Layout() {
    std::vector<std::string> cells;
    for (const auto& belt : stage().GetConveyorBelts()) cells.push_back(Cell(*belt));
    return cells;
  }
  static std::string Cell(const ConveyorBelt& belt) {
    return std::to_string(belt.X()) + "," + std::to_string(belt.Y()) + "," +
           std::to_string(static_cast<int>(belt.orientation));
  }
};

TEST_F(Hints, TheLevelsReadTheirResourcesAndStopAtTwo) {
  WriteHints();
  GameplayManager::ShowHint(true);
  EXPECT_EQ(GameplayManager::CurrentHintLevel(), 1);
  EXPECT_EQ(stage().conveyorCount(), 2);
  EXPECT_EQ(game.events.Count("EvHintUsed"), 1u);
  EXPECT_TRUE(GameplayManager::hasUsedHint);
  for (int request = 2; request <= 3; ++request) {
    GameplayManager::ShowHint(true);
    EXPECT_EQ(GameplayManager::CurrentHintLevel(), 2) << request;
    EXPECT_EQ(stage().conveyorCount(), 3) << request;
  }
  EXPECT_EQ(game.events.Count("EvHintUsed"), 3u);
  // The hint is laid as written: no end-point snapping turned a belt.
  std::vector<std::string> written;
  const auto parsed = StageParser::ParseLevelData(kHint2, "_written");
  for (const auto& belt : parsed->startingConveyorBelts) {
    written.push_back(Cell(*belt));
  }
  EXPECT_EQ(Layout(), written);
}

TEST_F(Hints, AManualResetLaysTheSameHintAgain) {
  WriteHints();
  for (int level = 1; level <= 2; ++level) {
    GameplayManager::ShowHint(true);
    ASSERT_EQ(GameplayManager::CurrentHintLevel(), level);
    const std::vector<std::string> hinted = Layout();
    // With no belt laid by the player the reset still clears and lays the hint.
    game.events.Clear();
    GameplayManager::Reset(true);
    EXPECT_EQ(Layout(), hinted) << level;
    EXPECT_EQ(GameplayManager::CurrentHintLevel(), level);
    EXPECT_EQ(game.events.Count("EvHintUsed"), 0u);
    EXPECT_GE(game.events.Count("EvStageReset"), 1u);
  }
}

TEST_F(Hints, AMissingOrBrokenResourceResetsAndRaisesTheLevelOnly) {
  struct Case {
    const char* name;
    bool write;
    std::string text;
  };
  const Case cases[] = {{"missing", false, ""}, {"broken", true, "WinOrder: 1; Nonsense\n'I\"\n"}};
  for (const Case& c : cases) {
    GameplayManager::_currentHintLevel = 0;
    if (c.write) game.WriteContent("Data/Hints/_line.txt", c.text);
    Lay(kLineWin);
    game.events.Clear();
    game.log.Clear();
    GameplayManager::ShowHint(true);
    EXPECT_EQ(GameplayManager::CurrentHintLevel(), 1) << c.name;
    EXPECT_EQ(stage().conveyorCount(), 0) << c.name;
    EXPECT_EQ(game.events.Count("EvStageReset"), 1u) << c.name;
    EXPECT_EQ(game.events.Count("EvHintUsed"), 0u) << c.name;
    EXPECT_FALSE(GameplayManager::hasUsedHint) << c.name;
    EXPECT_FALSE(ConveyorManager::SkipStatePushing) << c.name;
    if (c.write) {
      EXPECT_TRUE(game.log.Contains(engine::LogType::Error, "does not parse")) << c.name;
    }
  }
}

TEST_F(Hints, OneUndoBringsBackTheLayoutBeforeTheHint) {
  WriteHints();
  struct Case {
    const char* name;
    std::string layout;  // laid before the hint; empty for a fresh board
    int undos;           // undone before the hint
  };
  const Case cases[] = {{"fresh board", "", 0}, {"with belts", "'I-\"\n", 0}, {"after undos", kLineWin, 2}};
  for (const Case& c : cases) {
    BuildStage(kLineStage, "_line");
    GameplayManager::_currentHintLevel = 0;
    if (!c.layout.empty()) {
      // Laid one belt at a time, as a player does, so there are steps to undo.
      auto parsed = StageParser::ParseLevelData(c.layout, "_layout");
      ConveyorManager::SkipEndPointConveyorSnapping = true;
      for (const auto& belt : parsed->startingConveyorBelts) {
        const GridCell cell{belt->X(), belt->Y()};
        stage().AddConveyorBelt(cell, cell, belt->orientation, false, false);
      }
      ConveyorManager::SkipEndPointConveyorSnapping = false;
    }
    for (int i = 0; i < c.undos; ++i) stage().Undo();
    const std::vector<std::string> before = Layout();
    GameplayManager::ShowHint(true);
    ASSERT_EQ(stage().conveyorCount(), 2) << c.name;
    ASSERT_TRUE(stage().CanUndo()) << c.name;
    stage().Undo();
    EXPECT_EQ(Layout(), before) << c.name;
    EXPECT_FALSE(ConveyorManager::SkipStatePushing) << c.name;
    EXPECT_FALSE(ConveyorManager::SkipEndPointConveyorSnapping) << c.name;
  }
}

}  // namespace
}  // namespace play_test
