#pragma once
// Board input on a test scene: the real dispatcher and scripted devices (from
// InputTest), a camera looking at a board whose grid container is laid out as
// the stage lays it, the board cursor, board input enabled, and recording
// fakes of the seams above input. The pointer is aimed at stage-local points
// through the camera, so picking runs the whole ray path.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "events/event_manager.h"
#include "input/board_input_seams.h"
#include "input/cursor_manager.h"
#include "input/game_input_manager.h"
#include "platform/phone_build.h"
#include "tests/input/board_input_fakes.h"
#include "tests/input/input_fixture.h"

namespace GameInput::input_test {

// A 5 x 6 board (x to the right, y up from the bottom row): a fixed wall at
// (2, 4), an oven at (1, 2), an exit at (3, 1).
inline constexpr const char* kBoard =
    "-----\n"
    "--1--\n"
    "-----\n"
    "-'---\n"
    "---P-\n"
    "-----\n";

class BoardInputTest : public InputTest {
 protected:
  explicit BoardInputTest(bool phone = true, bool toggleStyle = false) {
    KWB::SetPhoneBuildForTests(phone);
    if (toggleStyle) SetStoredInt(SettingsManager::KEY_BUILD_DELETE_BUTTON_STYLE, 0);
    GameInputManager::ResetForTests();
    gameplay = std::make_shared<FakeGameplay>(calls);
    InputSeams::SetGameplay(gameplay);
    InputSeams::SetConveyorSnapping(std::make_shared<FakeSnapping>(calls));
    InputSeams::SetCinematics(cinematics);
    InputSeams::SetWorldLook(look);

    engine::GameObject& cameraObject = scene->CreateGameObject("Main Camera");
    cameraObject.transform().localPosition = {0.0f, 0.0f, -12.0f};
    camera = &cameraObject.AddComponent<engine::Camera>();

    engine::GameObject& stageObject = scene->CreateGameObject("Stage");
    container = &scene->CreateGameObject("Grid", &stageObject.transform());
    cursor = &scene->CreateGameObject("Cursor").AddComponent<CursorManager>();
    board = &scene->CreateGameObject("Board Input").AddComponent<GameInputManager>();
    manager();  // the dispatcher, before board input takes control
  }
  ~BoardInputTest() override {
    InputSeams::ResetForTests();
    GameInputManager::ResetForTests();
    KWB::SetPhoneBuildForTests(std::nullopt);
    EventBus::EventManager::ResetAll();
  }

  // Puts the stage on screen as the stage does and announces it.
  FakeStage& LoadStage(std::string_view text = kBoard, std::string name = "Fake") {
    gameplay->stage = std::make_shared<FakeStage>(calls, text, std::move(name));
    FakeStage& stage = *gameplay->stage;
    const StageData& data = *stage.stageData();
    container->transform().localPosition = {-data.boardWidth / 2.0f, -data.boardHeight / 2.0f, 0.0f};
    stage.container = container;
    stage.plane = engine::Plane({0.0f, 0.0f, -1.0f}, container->transform().position() + glm::vec3(0, 0, -0.5f));
    EventBus::EventManager::SendEvent(EvStageLoaded(gameplay->stage ? std::make_shared<StageData>(data) : nullptr));
    return stage;
  }

  void EnableBoardInput() {
    board->Enable();
    Frame();
  }

  // The window point (top left origin) over a stage-local point of the grid.
  glm::vec2 WindowPointAt(float x, float y) const {
    const glm::vec3 world = container->transform().TransformPoint({x, y, -0.5f});
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    return {screen.x, static_cast<float>(engine::Screen::height()) - screen.y};
  }
  void PointAt(float x, float y) {
    const glm::vec2 p = WindowPointAt(x, y);
    devices->MovePointer(p.x, p.y);
  }
  void TouchAt(float x, float y) {
    const glm::vec2 p = WindowPointAt(x, y);
    devices->Touch(p.x, p.y);
  }
  // The centre of a cell.
  void PointAtCell(int x, int y) { PointAt(x + 0.5f, y + 0.5f); }
  void TouchCell(int x, int y) { TouchAt(x + 0.5f, y + 0.5f); }

  void StepSeconds(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0)); ++i) Frame();
  }

  std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }
  // Only the stage edits of the calls so far.
  std::vector<std::string> TakeEdits() {
    std::vector<std::string> edits;
    for (auto& c : TakeCalls()) {
      if (c.starts_with("Create") || c.starts_with("Destroy") || c.starts_with("Rotate")) edits.push_back(c);
    }
    return edits;
  }

  std::vector<std::string> calls;
  std::shared_ptr<FakeGameplay> gameplay;
  std::shared_ptr<FakeCinematics> cinematics = std::make_shared<FakeCinematics>();
  std::shared_ptr<FakeWorldLook> look = std::make_shared<FakeWorldLook>();
  engine::Camera* camera = nullptr;
  engine::GameObject* container = nullptr;
  CursorManager* cursor = nullptr;
  GameInputManager* board = nullptr;
};

}  // namespace GameInput::input_test
