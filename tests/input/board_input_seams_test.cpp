// The seams' defaults and the developer solution laying.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/text_resource.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "input/board_input_seams.h"
#include "input/developer_solution.h"
#include "tests/input/board_input_fakes.h"
#include "tests/support/temp_dir.h"

namespace GameInput::input_test {
namespace {

// The seams are global, so the defaults have to be put back after each test. The destructor's body
// runs before the log is destroyed, so the seams let go of fakes that write to it while it still
// exists.
class SeamsTest : public ::testing::Test {
 protected:
  ~SeamsTest() override { InputSeams::ResetForTests(); }
  std::vector<std::string> log;
};

TEST_F(SeamsTest, DefaultsAnswerNoStageNothingPlayingNoCinematicAndWhite) {
  IGameplay& gameplay = InputSeams::gameplay();
  // The seams answer with references even when nothing was set, so callers need no check for a
  // missing seam, only for a missing stage.
  EXPECT_EQ(gameplay.currentStage(), nullptr);
  EXPECT_FALSE(gameplay.isPlaying());
  EXPECT_FALSE(gameplay.isPaused());
  EXPECT_FALSE(gameplay.isFastForwarding());
  EXPECT_FALSE(gameplay.demoRestartCountdown());
  EXPECT_FALSE(gameplay.StartSimulation());
  EXPECT_FALSE(InputSeams::cinematics().introCinematicIsPlaying());
  EXPECT_FALSE(InputSeams::cinematics().outroCinematicIsPlaying());
  EXPECT_FALSE(InputSeams::worldSelection().nextWorldAutoTransitionQueued());
  const CursorColors colors = InputSeams::worldLook().CurrentCursorColors();
  EXPECT_EQ(colors.normal.belt.color, engine::Color::white());
  EXPECT_EQ(colors.error.selection.emission, engine::Color::white());
  EXPECT_EQ(InputSeams::worldLook().MouseCursorColor(3), engine::Color::white());
}

TEST_F(SeamsTest, ResetPutsTheDefaultsBack) {
  auto cinematics = std::make_shared<FakeCinematics>();
  // Differs from the default, or the reset could not be seen.
  cinematics->intro = true;
  InputSeams::SetCinematics(cinematics);
  EXPECT_TRUE(InputSeams::cinematics().introCinematicIsPlaying());
  InputSeams::ResetForTests();
  EXPECT_FALSE(InputSeams::cinematics().introCinematicIsPlaying());
}

TEST_F(SeamsTest, TheDeveloperSolutionIsLaidAsWrittenWithSnappingOff) {
  auto gameplay = std::make_shared<FakeGameplay>(log);
  InputSeams::SetGameplay(gameplay);
  InputSeams::SetConveyorSnapping(std::make_shared<FakeSnapping>(log));
  gameplay->stage = std::make_shared<FakeStage>(log, "-----\n-I---\n-----\n", "Demo_1_1");

  // The expected calls are built from the same file and parser that the laying uses, so the test
  // follows the solution when its content changes.
  const auto solution = StageParser::ParseLevelData(TextResource::Load("Data/StageSolutions/Demo_1_1"));
  ASSERT_TRUE(solution);
  // With no belts the expected list would be just the frame around them, and the test would pass
  // without laying anything.
  ASSERT_FALSE(solution->startingConveyorBelts.empty());
  std::vector<std::string> expected = {"SkipSnapping on", "ResetGrid"};
  for (const auto& belt : solution->startingConveyorBelts) {
    const GridCell cell{belt->X(), belt->Y()};
    // Target and source are the same cell and the facing is the one written, so no belt is joined
    // to the one before it.
    expected.push_back("Add " + Name(cell) + " <- " + Name(cell) + " " + Name(belt->orientation) + " sound");
  }
  expected.push_back("SkipSnapping off");

  EXPECT_TRUE(LayDeveloperSolution());
  EXPECT_EQ(log, expected);
}

TEST_F(SeamsTest, NoStageOrNoSolutionLaysNothing) {
  auto gameplay = std::make_shared<FakeGameplay>(log);
  InputSeams::SetGameplay(gameplay);
  InputSeams::SetConveyorSnapping(std::make_shared<FakeSnapping>(log));
  EXPECT_FALSE(LayDeveloperSolution());
  gameplay->stage = std::make_shared<FakeStage>(log, "-----\n-I---\n-----\n", "NoSuchStage");
  EXPECT_FALSE(LayDeveloperSolution());
  // Not even ResetGrid may appear: a board without a solution keeps the belts it has.
  EXPECT_TRUE(log.empty());
}

TEST_F(SeamsTest, ASolutionThatDoesNotParseIsLoggedAndLaysNothing) {
  testing_support::TempDir content;
  std::filesystem::create_directories(content / "Data/StageSolutions");
  {
    // Far more rows than any board may have: the parser refuses it.
    std::ofstream text(content.path() / "Data/StageSolutions/Huge.txt");
    // The block around this closes the stream, so the text is on disk before the parser reads it.
    for (std::size_t i = 0; i < StageParser::MaxGridExtent + 2; ++i) text << "-\n";
  }
  // The content root is shared by the whole process and is put back below. The check in between is
  // an EXPECT, because an ASSERT would return early and leave later tests with the temporary
  // directory.
  const std::filesystem::path shipped = engine::Resources::ContentRoot();
  engine::Resources::SetContentRoot(content.path());
  auto gameplay = std::make_shared<FakeGameplay>(log);
  InputSeams::SetGameplay(gameplay);
  InputSeams::SetConveyorSnapping(std::make_shared<FakeSnapping>(log));
  gameplay->stage = std::make_shared<FakeStage>(log, "-----\n-I---\n-----\n", "Huge");
  engine::LogCapture capture;
  EXPECT_FALSE(LayDeveloperSolution());
  engine::Resources::SetContentRoot(shipped);
  EXPECT_TRUE(log.empty());
  // One error separates a solution that is there but refused from plain silence.
  EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
}

}  // namespace
}  // namespace GameInput::input_test
