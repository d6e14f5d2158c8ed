// Each tutorial stage of the shipped catalogue played on the phone build as a
// new player meets it: the world's story first on its first stage, then the
// stage's tutorial on screen before the first belt; the developer solution
// laid belt by belt with the finger, one drag along each run of belts; the
// factory started from the on-screen strip (play, and fast-forward on 1-5);
// the tutorial gone, and no other stage's tutorial seen on the way.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "board/stage_parser.h"
#include "board/text_resource.h"
#include "board/utilities.h"
#include "engine/render/camera.h"
#include "gameplay/board_cell_order.h"
#include "input/mouse_controls_controller.h"
#include "tests/guidance/stage_guidance_fixture.h"
#include "tests/support/player_finger.h"

namespace guidance_test {
namespace {

struct TutorialStage {
  int world, stage;
  const char* tutorial;
  // Every narrative this stage may show besides the story.
  std::set<std::string> allowed;
  bool speedUp = false;
  bool retiresOnStart = false;
};

std::ostream& operator<<(std::ostream& out, const TutorialStage& s) { return out << s.world << "-" << s.stage; }

// The belts of a layout in the order a finger lays them: runs that follow
// each belt into the next, each run starting at a belt nothing feeds (a ring
// starts anywhere), and each run's last belt aimed by dragging on into the
// cell it points at.
struct Stroke {
  std::vector<GridCell> cells;
  std::optional<GridCell> aimAt;
};

std::vector<Stroke> StrokesOf(const StageData& layout, const StageManager& board) {
  std::map<GridCell, Orientation, BoardCellOrder> belts;
  std::vector<GridCell> order;
  for (const auto& belt : layout.startingConveyorBelts) {
    const GridCell cell{belt->X(), belt->Y()};
    if (belts.emplace(cell, belt->orientation).second) order.push_back(cell);
  }
  auto next = [&](GridCell cell) {
    GridCell ahead;
    const bool onBoard = Utilities::TryGetNeighboringCell(*board.stageData(), cell, belts.at(cell), ahead);
    return onBoard ? std::optional<GridCell>(ahead) : std::nullopt;
  };
  std::set<GridCell, BoardCellOrder> fed;
  for (GridCell cell : order) {
    if (auto ahead = next(cell); ahead && belts.contains(*ahead)) fed.insert(*ahead);
  }
  std::vector<Stroke> strokes;
  std::set<GridCell, BoardCellOrder> laid;
  auto strokeFrom = [&](GridCell start) {
    Stroke stroke;
    std::optional<GridCell> cell = start;
    while (cell && belts.contains(*cell) && !laid.contains(*cell)) {
      stroke.cells.push_back(*cell);
      laid.insert(*cell);
      cell = next(*cell);
    }
    // Into a piece or a belt laid already; an empty cell would get a belt of its own.
    const bool piece = cell && board.CellOccupiedByStation(*cell);
    if (cell && (piece || laid.contains(*cell))) stroke.aimAt = cell;
    strokes.push_back(std::move(stroke));
  };
  for (GridCell cell : order) {
    if (!fed.contains(cell) && !laid.contains(cell)) strokeFrom(cell);
  }
  for (GridCell cell : order) {
    if (!laid.contains(cell)) strokeFrom(cell);
  }
  return strokes;
}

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
  void Touch(GridCell cell) {
    const glm::vec2 p = finger.PointAt(cell.x, cell.y);
    game.input.Touch(p.x, p.y);
    Step();
  }
  void Drag(GridCell cell) {
    const glm::vec2 p = finger.PointAt(cell.x, cell.y);
    game.input.MovePointer(p.x, p.y);
    Step();
  }
  void Lift() {
    game.input.Lift();
    Step();
  }
  void TouchButton(const engine::Ref<engine::RectTransform>& button) {
    ASSERT_TRUE(button);
    glm::vec3 corners[4];
    button->GetWorldCorners(corners);
    const glm::vec2 centre = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    game.input.Touch(centre.x, static_cast<float>(engine::Screen::height()) - centre.y);
    Step();
    game.input.Lift();
    Step();
  }
  // Waits for the strip to slide the button in, then touches it.
  void TouchStripButton(engine::Ref<engine::RectTransform> MouseControlsController::*button) {
    MouseControlsController* strip = MouseControlsController::instance();
    ASSERT_NE(strip, nullptr);
    for (int i = 0; i < 60 * 2 && !strip->IsShown(strip->*button); ++i) Step();
    ASSERT_TRUE(strip->IsShown(strip->*button));
    Step(30);  // the slide ends
    TouchButton(strip->*button);
  }
  StageManager& stage() { return *GameplayManager::currentStage; }

  testing_support::SceneHarness game;
  testing_support::PlayerFinger finger{game, [] { return engine::Camera::main(); },
                                       [] { return GameplayManager::currentStage->gridObjectsContainer.get(); }};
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
  const auto layout = StageParser::ParseLevelData(solution);
  ASSERT_FALSE(layout->startingConveyorBelts.empty());
  for (const Stroke& stroke : StrokesOf(*layout, stage())) {
    Touch(stroke.cells.front());
    for (std::size_t i = 1; i < stroke.cells.size(); ++i) Drag(stroke.cells[i]);
    if (stroke.aimAt) Drag(*stroke.aimAt);
    Lift();
    Step(2);
  }
  for (const auto& belt : layout->startingConveyorBelts) {
    const std::shared_ptr<ConveyorBelt> laid = stage().GetConveyorBelt({belt->X(), belt->Y()});
    ASSERT_NE(laid, nullptr) << "no belt at " << belt->X() << ", " << belt->Y();
    EXPECT_EQ(laid->orientation, belt->orientation) << "the belt at " << belt->X() << ", " << belt->Y();
  }
  EXPECT_EQ(stage().conveyorCount(), static_cast<std::int32_t>(layout->startingConveyorBelts.size()));
  Step(3);
  ASSERT_TRUE(stage().WillResultInWin()) << "the developer solution wins";

  ASSERT_NO_FATAL_FAILURE(TouchStripButton(&MouseControlsController::playButton));
  ASSERT_TRUE(GameplayManager::isPlaying) << "the play button starts the factory";
  if (s.speedUp) {
    ASSERT_NO_FATAL_FAILURE(TouchStripButton(&MouseControlsController::fastButton));
    EXPECT_TRUE(GameplayManager::isFastForwarding());
  }
  Step(60);
  EXPECT_NE(NarrativeClassOf(NarrativeManager::currentNarrative()), s.tutorial);
  // The play button is the phone's start press: a tutorial waiting for it retires.
  if (s.retiresOnStart) {
    ASSERT_NO_FATAL_FAILURE(TouchStripButton(&MouseControlsController::stopButton));
    ASSERT_FALSE(GameplayManager::isPlaying);
    Step(60 * 3);
    EXPECT_NE(NarrativeClassOf(NarrativeManager::currentNarrative()), s.tutorial) << "back after the stop";
  }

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
        TutorialStage{3, 1, "GenericExitTutorial", {}, false, true},
        TutorialStage{7, 1, "PusherTutorial", {}, false, true},
        TutorialStage{10, 1, "TogglerTutorial", {}}),
    [](const ::testing::TestParamInfo<TutorialStage>& info) {
      return "Stage" + std::to_string(info.param.world) + "_" + std::to_string(info.param.stage);
    });

}  // namespace
}  // namespace guidance_test
