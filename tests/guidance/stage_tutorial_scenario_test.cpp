// Each tutorial stage of the shipped catalogue played as a new player meets
// it: the world's story first on its first stage, then the stage's tutorial
// on screen before the first belt; the developer solution laid belt by belt
// as the stored layouts are; the factory started the way the tutorial asks
// (the start press, and the speed-up press on 1-5); the tutorial gone, and no
// other stage's tutorial seen on the way.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/stage_parser.h"
#include "board/text_resource.h"
#include "tests/guidance/stage_guidance_fixture.h"

namespace guidance_test {
namespace {

using engine::Key;

struct TutorialStage {
  int world, stage;
  const char* tutorial;
  // Every narrative this stage may show besides the story.
  std::set<std::string> allowed;
  bool speedUp = false;
};

std::ostream& operator<<(std::ostream& out, const TutorialStage& s) { return out << s.world << "-" << s.stage; }

class TutorialStageScenario : public ::testing::TestWithParam<TutorialStage> {
 protected:
  void Boot() {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepFrames(2);
  }
  // Steps one frame, noting what the text box holds.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      game.StepFrame();
      if (NarrativeBase* n = NarrativeManager::currentNarrative()) seen.push_back(NarrativeClassOf(n));
    }
  }
  bool StepUntilShown(const std::string& name, int frameLimit) {
    for (int i = 0; i < frameLimit; ++i) {
      if (!seen.empty() && seen.back() == name) return true;
      Step();
    }
    return false;
  }
  void Tap(Key key) {
    game.input.PressKey(key);
    Step();
    game.input.ReleaseKey(key);
    Step();
  }
  StageManager& stage() { return *GameplayManager::currentStage; }

  testing_support::SceneHarness game;
  std::vector<std::string> seen;
};

TEST_P(TutorialStageScenario, TheTutorialShowsBeforeTheFirstBeltAndIsGoneOnceTheFactoryRuns) {
  const TutorialStage& s = GetParam();
  Boot();
  EnterStage(game, s.world, s.stage);
  ASSERT_TRUE(StepUntilShown(s.tutorial, 60 * 60)) << "seen: " << ::testing::PrintToString(seen);
  if (s.stage == 1) {
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "BasicStageNarrative") << "the world's story comes first";
  } else {
    EXPECT_EQ(seen.front(), s.tutorial);
  }
  EXPECT_FALSE(stage().HasPlayerPlacedConveyorBeltOnStage());

  const TextResource solution = TextResource::Load("Data/StageSolutions/" + stage().stageData()->stageName);
  ASSERT_FALSE(solution.text.empty());
  auto parsed = StageParser::ParseLevelData(solution);
  ASSERT_FALSE(parsed->startingConveyorBelts.empty());
  ConveyorManager::SkipEndPointConveyorSnapping = true;
  for (const auto& belt : parsed->startingConveyorBelts) {
    const GridCell cell{belt->X(), belt->Y()};
    stage().AddConveyorBelt(cell, cell, belt->orientation, false, true);
    Step(3);
  }
  ConveyorManager::SkipEndPointConveyorSnapping = false;
  Step(3);
  ASSERT_TRUE(stage().WillResultInWin()) << "the developer solution wins";

  // Speed-up starts a stopped factory at full speed; elsewhere the start press.
  if (s.speedUp) {
    ASSERT_TRUE(StepUntilShown(s.tutorial, 60));
    Tap(Key::F);
  } else {
    Tap(Key::Return);
  }
  ASSERT_TRUE(game.StepUntil([&] { return stage().activeSimulationState() != SimulationState::Stopped; }, 60 * 5));
  Step(60);
  EXPECT_NE(NarrativeClassOf(NarrativeManager::currentNarrative()), s.tutorial);

  std::set<std::string> allowed = s.allowed;
  allowed.insert({"BasicStageNarrative", s.tutorial});
  for (const std::string& name : std::set<std::string>(seen.begin(), seen.end())) {
    EXPECT_TRUE(allowed.contains(name)) << name << " on " << s.world << "-" << s.stage;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ShippedStages, TutorialStageScenario,
    ::testing::Values(
        TutorialStage{1, 1, "CreationTutorial",
                      {"MovementTutorial", "MakeAPathTutorial", "StartFactoryTutorial", "CreationReminder"}},
        TutorialStage{1, 2, "FrostingTutorial", {"AroundFrostingStationReminder", "ThroughFrostingStationReminder"}},
        TutorialStage{1, 3, "SprinklesTutorial", {"FrostingReminder"}},
        TutorialStage{1, 5, "SpeedUpTutorial", {}, true},
        TutorialStage{1, 6, "WhippedCreamTutorial", {"FrostingReminder"}},
        TutorialStage{1, 8, "CherriesTutorial", {}},
        TutorialStage{2, 1, "MultiOvenTutorial", {}},
        TutorialStage{3, 1, "GenericExitTutorial", {}},
        TutorialStage{7, 1, "PusherTutorial", {}},
        TutorialStage{10, 1, "TogglerTutorial", {}}),
    [](const ::testing::TestParamInfo<TutorialStage>& info) {
      return "Stage" + std::to_string(info.param.world) + "_" + std::to_string(info.param.stage);
    });

}  // namespace
}  // namespace guidance_test
