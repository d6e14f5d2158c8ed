// Building a board: events and slide-in, walls, floor, clouds, floor tint,
// the visited mark and giving everything back.
#include <gtest/gtest.h>

#include <cmath>

#include "board/utilities.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"
#include "save/save_manager.h"
#include "tests/gameplay/stage_fixture.h"

namespace gameplay_test {
namespace {

// A 4 x 3 board: an oven at the lower left, an exit at the right.
const std::string kBoard =
    "WinOrder: 1; Plain\n"
    "----\n"
    "'--\"\n"
    "----\n";

// Records presses while on top of the input stack.
class RecordingOwner final : public engine::Component, public GameInput::IInputHandler {
 public:
  int presses = 0;
  // Counts press edges: a key held over two frames still adds one, which the slide-in test relies
  // on.
  void OnInputButtonDown(const GameInput::InputButtonEvent&) override { ++presses; }
  void OnInputButtonUp(const GameInput::InputButtonEvent&) override {}
  void OnControlLost() override {}
  void OnControlGained() override {}
};

using StageBuildTest = StageTest;

// InitializeStage sends EvLoadStage before it returns, while EvStageLoaded waits for the next
// frame even without a slide. Build steps past that gap, so the test calls Make and
// InitializeStage itself.
TEST_F(StageBuildTest, LoadStageIsSentInsideInitializeAndLoadedOneFrameLater) {
  StageManager& stage = Make();
  const int frame = engine::Time::frameCount();
  stage.InitializeStage(StageParser::ParseLevelData(kBoard, "_t", 1, 1), false);
  ASSERT_EQ(game.events.Count("EvLoadStage"), 1u);
  EXPECT_EQ(game.events.Count("EvStageLoaded"), 0u);
  EXPECT_TRUE(stage.stageLoading());
  EXPECT_EQ(stage.transform().localPosition, glm::vec3(0.0f));
  game.StepFrame();
  ASSERT_EQ(game.events.Count("EvStageLoaded"), 1u);
  EXPECT_EQ(game.events.Of("EvStageLoaded")[0].frame, frame + 1);
  EXPECT_FALSE(stage.stageLoading());
  EXPECT_EQ(stage.gameObject().name(), "_t");
  // Half the board's size, negated, puts its middle on the stage's origin: -4 / 2 = -2 and -3 / 2
  // = -1.5.
  EXPECT_EQ(stage.gridObjectsContainer->transform().localPosition, glm::vec3(-2.0f, -1.5f, 0.0f));
  EXPECT_NEAR(stage.stagePlane().distance, -0.5f, 1e-6f);
}

// While it slides, the stage sits above the owner on the input stack and takes its presses. The
// owner hears Escape again once the stage has let go.
TEST_F(StageBuildTest, TheSlideInHoldsInputForItsTimeThenSendsLoaded) {
  auto& owner = scene->CreateGameObject("Owner").AddComponent<RecordingOwner>();
  auto& input = GameInput::InputManager::instance();
  input.TakeControl(owner);
  game.StepFrames(2);
  StageManager& stage = Make();
  stage.InitializeStage(StageParser::ParseLevelData(kBoard, "_t", 1, 1), true);
  EXPECT_GT(stage.transform().localPosition.x, 0.0f);  // off the right edge
  const double start = engine::Time::time();
  // Forty rounds of two frames are 80 frames, about 1.33 s at 60 frames a second, so the presses
  // stop before the 1.5 s slide does. The break covers a slide that ends sooner, since further
  // presses would then reach the owner.
  for (int i = 0; i < 40; ++i) {
    game.input.PressKey(engine::Key::Escape);
    game.StepFrame();
    game.input.ReleaseKey(engine::Key::Escape);
    game.StepFrame();
    if (!stage.stageLoading()) break;
  }
  EXPECT_EQ(owner.presses, 0);
  ASSERT_TRUE(game.StepUntil([&] { return !stage.stageLoading(); }, 200));
  // The tolerance of 0.05 s is three frames, because the end can only be noticed on a frame
  // boundary.
  EXPECT_NEAR(engine::Time::time() - start, 1.5, 0.05);
  EXPECT_EQ(game.events.Count("EvStageLoaded"), 1u);
  EXPECT_EQ(stage.transform().localPosition, glm::vec3(0.0f));
  EXPECT_FALSE(input.HasControl(stage));
  game.StepFrames(2);
  game.input.PressKey(engine::Key::Escape);
  game.StepFrames(2);
  EXPECT_EQ(owner.presses, 1);
}

// Ten frames are about 0.17 s of the 1.5 s slide, so the stage still holds input when it is
// destroyed.
TEST_F(StageBuildTest, AStageDestroyedMidSlideLeavesNothingOnTheInputStack) {
  auto& input = GameInput::InputManager::instance();
  StageManager& stage = Make();
  stage.InitializeStage(StageParser::ParseLevelData(kBoard, "_t", 1, 1), true);
  game.StepFrames(10);
  ASSERT_EQ(input.GetCurrentController(), static_cast<GameInput::IInputHandler*>(&stage));
  stage.DestroyInternal();
  // Checked before any frame is stepped: control has to be released inside DestroyInternal, not
  // later when the object goes. The check after two more frames shows that the broken-off slide
  // neither takes control again nor sends EvStageLoaded.
  EXPECT_EQ(input.GetCurrentController(), nullptr);
  game.StepFrames(2);
  EXPECT_EQ(input.GetCurrentController(), nullptr);
  EXPECT_EQ(game.events.Count("EvStageLoaded"), 0u);
}

TEST_F(StageBuildTest, WallsRingTheBoardAndTheFloorCoversIt) {
  StageManager& stage = Build(kBoard);
  const auto& objects = stage.stageObjects();
  const int w = 4, h = 3;
  // The ring counts its four corners once: 2 * 4 + 2 * 3 - 4 = 10 walls. With 4 * 3 = 12 floor
  // tiles that makes 22 objects.
  ASSERT_EQ(static_cast<int>(objects.size()), (2 * w + 2 * h - 4) + w * h);
  struct Piece {
    GridCell cell;
    float angle;
  };
  // The order is part of the check, because entry i is compared with stageObjects()[i]: the
  // corners first, then top and bottom for each inner column, then left and right for each inner
  // row.
  const std::vector<Piece> walls = {
      {{0, 0}, Utilities::GetZRotationForCornerOrientation(CornerWallOrientations::BottomLeft)},
      {{3, 0}, Utilities::GetZRotationForCornerOrientation(CornerWallOrientations::BottomRight)},
      {{3, 2}, Utilities::GetZRotationForCornerOrientation(CornerWallOrientations::TopRight)},
      {{0, 2}, Utilities::GetZRotationForCornerOrientation(CornerWallOrientations::TopLeft)},
      {{1, 2}, Utilities::GetZRotationForWallOrientation(SideWallOrientations::Top)},
      {{1, 0}, Utilities::GetZRotationForWallOrientation(SideWallOrientations::Bottom)},
      {{2, 2}, Utilities::GetZRotationForWallOrientation(SideWallOrientations::Top)},
      {{2, 0}, Utilities::GetZRotationForWallOrientation(SideWallOrientations::Bottom)},
      {{0, 1}, Utilities::GetZRotationForWallOrientation(SideWallOrientations::Left)},
      {{3, 1}, Utilities::GetZRotationForWallOrientation(SideWallOrientations::Right)},
  };
  for (std::size_t i = 0; i < walls.size(); ++i) {
    SCOPED_TRACE(i);
    const engine::GameObject& wall = *objects[i];
    EXPECT_EQ(wall.transform().localPosition, glm::vec3(walls[i].cell.x, walls[i].cell.y, 0));
    const auto* rotatable = wall.GetComponent<RotatableObject>();
    ASSERT_NE(rotatable, nullptr);
    // The angle is read from the view object, because the wall's orientation shows there while the
    // root gives the cell.
    const float z = glm::degrees(glm::eulerAngles(rotatable->_viewObject->transform().rotation())).z;
    // The remainder treats equal turns as equal: -90 against 270 differs by -360, which folds to
    // 0.
    EXPECT_NEAR(std::remainder(z - walls[i].angle, 360.0f), 0.0f, 0.01f);
  }
  // Rows from the bottom, cells left to right.
  for (int i = 0; i < w * h; ++i) {
    // Tiles follow the walls in the list. For i = 5 the object is number 15 and its cell is (5 %
    // 4, 5 / 4) = (1, 1).
    const engine::GameObject& tile = *objects[walls.size() + static_cast<std::size_t>(i)];
    EXPECT_EQ(tile.transform().localPosition, glm::vec3(i % w, i / w, 0));
    EXPECT_EQ(stage.FloorTile({i % w, i / w}), &tile);
  }
}

TEST_F(StageBuildTest, CloudsStandAtTheirPlacesWithTheirSizesAndRates) {
  StageManager& stage = Build(kBoard);
  const float w = 4, h = 3;
  struct Expected {
    glm::vec3 position, scale;
    float rate;
  };
  // For this board the first two clouds centre on (2, 2.25, 1.75) with rates 12 * 0.125 = 1.5 and
  // 12 * 0.5 = 6. The third lies below the board and its rate follows the width alone: 4 + 1 = 5.
  const Expected expected[] = {{{w / 2, h / 2 + 0.75f, 1.75f}, {w + 4, h + 4, 0}, w * h * 0.125f},
                               {{w / 2, h / 2 + 0.75f, 1.75f}, {w + 2, h + 2, 0}, w * h * 0.5f},
                               {{w / 2, -1.4f, -0.9f}, {w + 1, 0.5f, 0}, w + 1}};
  ASSERT_EQ(stage.cloudSystems().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const engine::GameObject& cloud = *stage.cloudSystems()[static_cast<std::size_t>(i)];
    EXPECT_EQ(&cloud.transform().parent()->gameObject(), stage.gridObjectsContainer.get());
    EXPECT_EQ(cloud.transform().localPosition, expected[i].position);
    auto* ps = const_cast<engine::GameObject&>(cloud).GetComponentInChildren<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->shape.scale, expected[i].scale);
    EXPECT_FLOAT_EQ(ps->emission.rateOverTime, expected[i].rate);
    EXPECT_EQ(ps->main.startColor, stage.viewData()->colorClouds);
  }
}

// The first text row is the board's top row, y = 2. The frosting station at (1, 1) therefore faces
// (1, 0), while the sprinkle station at (1, 2) faces (1, 3), which is off the board.
TEST_F(StageBuildTest, AToppingStationTintsTheFloorItFacesClampedAtTheEdge) {
  // A frosting station in the middle facing down, a sprinkle station on the top row facing up.
  StageManager& stage = Build(
      "WinOrder: 1; Plain\n"
      "-@--\n"
      "'s-\"\n"
      "----\n");
  auto* floor = stage.gridObjectsContainer->GetComponent<BoardFloorSurface>();
  ASSERT_NE(floor, nullptr);
  const WorldViewData& look = *stage.viewData();
  EXPECT_EQ(floor->TileColor({1, 0}), look.colorFrostingLight);
  EXPECT_EQ(floor->TileColor({1, 2}), look.colorSprinklesLight);  // clamped: its own cell
  EXPECT_EQ(floor->TileColor({2, 1}), look.colorFloorGeneric);
}

// At a time scale of 100 the two steps reach 175 s and then 185 s, on either side of the 180 s
// limit.
TEST_F(StageBuildTest, OnlyAGameStageIsMarkedVisitedOnceAfterThreeMinutes) {
  engine::Time::SetTimeScale(100.0f);
  StageManager& title = Build(kBoard, 0);
  // Both stages are built as "_t", so the title is renamed to keep the two apart.
  title.gameObject().SetName("_title");
  StageManager& stage = Build(kBoard, 1);
  game.StepSeconds(1.75);  // 175 s of scaled time
  EXPECT_FALSE(SaveManager::GetStageVisited("_t"));
  game.StepSeconds(0.1);
  EXPECT_TRUE(SaveManager::GetStageVisited("_t"));
  // Clearing the save removes the mark while the stage lives on past its limit, so a second
  // marking would show in the next half second.
  SaveManager::ClearSaveData();
  game.StepSeconds(0.5);
  EXPECT_FALSE(SaveManager::GetStageVisited("_t"));  // once per build
  stage.Sleep();
  engine::Time::SetTimeScale(1.0f);
}

// Two seconds at scale 100 are 200 s, past the limit, yet nothing is marked during sleep. One
// frame after waking is enough, so the time spent asleep counts.
TEST_F(StageBuildTest, AnAsleepStageIsMarkedInItsFirstAwakeFrame) {
  engine::Time::SetTimeScale(100.0f);
  StageManager& stage = Build(kBoard, 1);
  stage.Sleep();
  game.StepSeconds(2.0);
  EXPECT_FALSE(SaveManager::GetStageVisited("_t"));
  stage.Wake();
  game.StepFrame();
  EXPECT_TRUE(SaveManager::GetStageVisited("_t"));
  // The time scale is shared by the whole process, so it is put back for the tests that follow.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(StageBuildTest, DestroyInternalTwiceGivesEveryViewBackOnce) {
  StageTemplates::RegisterAll();
  // The counts are compared with this baseline and not with zero, because the pools are shared by
  // template name. RegisterAll comes first so that Handed can find the templates.
  std::vector<std::int32_t> before;
  for (const char* name : BoardTemplates::Names()) before.push_back(Handed(name));
  StageManager& stage = Build(
      "WinOrder: 1; Plain\n"
      "-@+-\n"
      "'*-\"\n"
      "-1#-\n");
  Lay(stage, {2, 1}, Orientation::Right);
  // Index 0 is read as the belt's count, so the belt has to stay first in BoardTemplates::Names().
  EXPECT_GT(Handed(BoardTemplates::Belt), before[0]);
  engine::Ref<StageManager> ref = &stage;
  stage.DestroyInternal();
  // A second return of the same views would push the counts below the baseline.
  stage.DestroyInternal();
  game.StepFrames(2);
  EXPECT_EQ(ref, nullptr);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(Handed(BoardTemplates::Names()[i]), before[i]) << BoardTemplates::Names()[i];
  }
}

TEST_F(StageBuildTest, TheSlideOutEndsOffTheLeftEdgeAndDestroysTheStage) {
  StageManager& stage = Build(kBoard);
  engine::Ref<StageManager> ref = &stage;
  stage.DestroyStage(false);
  EXPECT_TRUE(stage.stageDestroying());
  // Half of the 1.5 s transition: the stage still exists and has moved left of its place. The next
  // second takes it to 1.75 s, past the end.
  game.StepSeconds(0.75);
  // Asserted before the stage is used again, since the plain reference would dangle once the
  // object is gone.
  ASSERT_NE(ref, nullptr);
  EXPECT_LT(stage.transform().localPosition.x, 0.0f);
  game.StepSeconds(1.0);
  EXPECT_EQ(ref, nullptr);
}

TEST_F(StageBuildTest, TheTitleTemplateLeavesStationAudioAloneAndTheDefaultsHold) {
  StageManager& title = Build(kBoard, 0, false, StageTemplates::TitleStage);
  EXPECT_FALSE(title._playStationAudio);
  StageManager& stage = Build(kBoard);
  EXPECT_TRUE(stage._playStationAudio);
  // The slide tests above count on this default for their timings.
  EXPECT_FLOAT_EQ(stage._transitionTime, 1.5f);
  EXPECT_TRUE(stage._generateClouds);
  EXPECT_FLOAT_EQ(StageManager::PLAYBACK_TRANSITION_TIME, 14.0f);
}

}  // namespace
}  // namespace gameplay_test
