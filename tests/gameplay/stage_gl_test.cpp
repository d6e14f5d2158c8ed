// A board being edited, drawn by the GL backend on the offscreen driver: the
// stage slides in, belts are laid through the facade with an undo and a redo,
// a developer edit rebuilds the station views, and the frame is kept in the
// build's artefacts folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <glm/gtc/quaternion.hpp>

#include "board/stage_parser.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/window/window.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/station_manager.h"
#include "gameplay/templates/stage_template.h"
#include "presentation/board_light.h"
#include "presentation/board_piece_views.h"
#include "presentation/material_manager.h"
#include "presentation/station_views.h"
#include "presentation/world_view_data_manager.h"

namespace {

TEST(StageGlTest, ABoardBeingEditedShowsItsStationsBeltsRailsAndCorners) {
  // The last argument, 0, keeps a driver already set in the environment. The call has to come
  // before the window opens, because SDL picks its video driver when video starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::QualitySettings::Reset();
  engine::Engine engine;
  auto window = engine::Window::Open(engine, {"stage", 480, 400, false, false});
  ASSERT_NE(window, nullptr) << "no GL context";
  // The current world and other gameplay state are static, so they are reset here and again at the
  // end.
  GameplayManager::ResetForTests();
  GameplayManager::SetCurrentWorldNumber(1);
  engine::Scene& scene = engine::SceneManager::CreateScene("Stage");
  scene.CreateGameObject("Materials").AddComponent<MaterialManager>();
  EventBus::EventManager::SendEvent(EvWorldColorsSet(1));
  engine::GameObject& cam = scene.CreateGameObject("Main Camera");
  cam.transform().localPosition = {0.0f, -1.7f, -7.0f};
  cam.transform().localRotation = glm::angleAxis(glm::radians(-13.0f), glm::vec3(1, 0, 0));
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.fieldOfView = 50;
  camera.backgroundColor = engine::Color(0.2f, 0.2f, 0.3f, 1);
  ASSERT_TRUE(BoardLight::Apply(BoardLight::ForFramedBoard(7, 5, 7.0f)));
  StageTemplates::RegisterAll();

  // The top text row is y = 4, so the oven is at (1, 3), the turntable at (3, 2) and the exit at
  // (5, 3).
  auto data = StageParser::ParseLevelData(
      "WinOrder: 1; Frosting\n"
      "-------\n"
      "-'---P-\n"
      "---+s--\n"
      "-------\n"
      "-------\n",
      "_shot", 1, 1);
  auto& stage = *engine::Instantiate(*engine::Templates::Find(StageTemplates::Stage)).GetComponent<StageManager>();
  stage.InitializeStage(data, true);
  // The slide takes 1.5 s, or 90 frames at this step. The cap of 100 makes a stage that never
  // loads fail instead of hanging the test.
  for (int i = 0; i < 100 && stage.stageLoading(); ++i) engine.StepFrame(1.0 / 60.0);
  ASSERT_FALSE(stage.stageLoading());

  // A drag from the oven down through the turntable and up into the exit.
  struct Move {
    GridCell to;
    Orientation o;
  };
  // Each move starts from the cell the last one ended on, as a drag does. The first belt, at (2,
  // 3), has no earlier cell and is laid from itself.
  const Move drag[] = {{{3, 3}, Orientation::Right}, {{3, 2}, Orientation::Down}, {{3, 1}, Orientation::Down},
                       {{4, 1}, Orientation::Right}, {{5, 1}, Orientation::Right}, {{5, 2}, Orientation::Up}};
  GridCell at{2, 3};
  stage.AddConveyorBelt(at, at, Orientation::Right, false, true);
  for (const Move& m : drag) {
    stage.AddConveyorBelt(at, m.to, m.o, false, true);
    at = m.to;
  }
  stage.AddConveyorBelt({2, 2}, {2, 2}, Orientation::Right, false, true);  // into the turntable's side
  // Undo takes back just the belt at (2, 2), and redo lays it again, so it counts in the total
  // below.
  stage.Undo();
  EXPECT_FALSE(stage.SpaceOccupied({2, 2}));
  stage.Redo();
  stage.CreateStationAtPosition({2, 1}, {1, 1}, Orientation::Up, BoardPieceType::FixedWalls, StationType::Plain, 0,
                                false, false);
  // Eight cells were passed to AddConveyorBelt, but (3, 2) holds the turntable and adds no belt,
  // which leaves seven.
  EXPECT_EQ(stage.conveyorCount(), 7);
  EXPECT_TRUE(stage.WillResultInWin());
  // Looked up after the station is created, because that edit rebuilds the station views and a
  // pointer taken earlier could be stale.
  const StationViewBase* turntable = stage.stationManager()->_turntableViewMap.at({3, 2}).get();
  EXPECT_TRUE(turntable->exitLeftRoundyBit->activeSelf());
  EXPECT_TRUE(turntable->entranceLeftRoundyBit->activeSelf());
  EXPECT_FALSE(turntable->exitRightRoundyBit->activeSelf());
  for (int i = 0; i < 3; ++i) engine.StepFrame(1.0 / 60.0);

  const std::filesystem::path dir(GLAZE_TEST_ARTEFACT_DIR);
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(window->renderSystem().Screenshot((dir / "stage_editing.png").string()));
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(window->renderer().ReadPixels(w, h, rgba));
  int background = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // The camera's background of 0.2, 0.2, 0.3 is 51, 51 and 76.5, rounded to 77, in bytes. The
    // bytes widen to int before the subtraction, so a darker pixel gives a negative difference and
    // does not wrap.
    background += std::abs(rgba[i] - 51) < 3 && std::abs(rgba[i + 1] - 51) < 3 && std::abs(rgba[i + 2] - 77) < 3;
  }
  EXPECT_LT(background, w * h / 2) << "the board should fill most of the view";
  // The stage goes, and a frame runs its pending destruction, while the window and its GL context
  // still exist.
  stage.DestroyInternal();
  engine.StepFrame(1.0 / 60.0);
  window.reset();
  engine::QualitySettings::Reset();
  GameplayManager::ResetForTests();
}

}  // namespace
