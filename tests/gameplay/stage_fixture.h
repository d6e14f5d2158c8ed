#pragma once
// The stage object on the scene harness: a scene with a main camera, the
// platform started (so the save answers), and a stage built from a tiny stage
// text named with a leading "_" (the parser leaves it as drawn; the top row
// of the text is the board's top row). The editor's sounds are recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/stage_parser.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/station_manager.h"
#include "gameplay/templates/stage_template.h"
#include "input/input_manager.h"
#include "presentation/board_piece_views.h"
#include "presentation/pool_poolable_instance.h"
#include "presentation/templates/board_templates.h"
#include "presentation/world_view_data.h"
#include "tests/gameplay/gameplay_fixture.h"

namespace gameplay_test {

// An empty 6 x 4 board with an oven and an exit on the left and right edges.
inline const std::string kOpenBoard =
    "WinOrder: 1; Plain\n"
    "------\n"
    "------\n"
    "'----\"\n"
    "------\n";

class StageTest : public GameplayTest {
 protected:
  StageTest() {
    StartPlatform();
    scene = &engine::SceneManager::CreateScene("StageTest");
    engine::GameObject& cameraObject = scene->CreateGameObject("Main Camera");
    cameraObject.transform().localPosition = glm::vec3(0.0f, 0.0f, -20.0f);
    cameraObject.AddComponent<engine::Camera>();
    GameInput::InputManager::instance();
    ConveyorManager::SetSoundSinkForTests([this](SoundEffectType t) { sounds.push_back(t); });
  }
  ~StageTest() override {
    ConveyorManager::SetSoundSinkForTests({});
    ConveyorManager::SkipEndPointConveyorSnapping = false;
    ConveyorManager::SkipStatePushing = false;
  }

  static std::shared_ptr<StageData> Parse(const std::string& text, std::int32_t world = 1) {
    return StageParser::ParseLevelData(text, "_t", world, 1);
  }
  // Builds `text` as stage "_t" of `world` and steps until it is loaded.
  StageManager& Build(const std::string& text, std::int32_t world = 1, bool transition = false,
                      const char* templateName = StageTemplates::Stage) {
    return Build(Parse(text, world), transition, templateName);
  }
  StageManager& Build(std::shared_ptr<StageData> data, bool transition = false,
                      const char* templateName = StageTemplates::Stage) {
    StageManager& stage = Make(templateName);
    stage.InitializeStage(std::move(data), transition);
    EXPECT_TRUE(game.StepUntil([&] { return !stage.stageLoading(); }, 200));
    return stage;
  }
  StageManager& Make(const char* templateName = StageTemplates::Stage) {
    engine::GameObject& go = engine::Instantiate(*engine::Templates::Find(templateName));
    return *go.GetComponent<StageManager>();
  }

  static ConveyorManager& Editor(StageManager& stage) { return *stage.conveyorManager(); }
  static std::int32_t Handed(const char* name) {
    return PoolingInternal::TemplatePool::For(*engine::Templates::Find(name)).numOfActiveObjs();
  }
  // One belt at a cell, as a tap lays it.
  static void Lay(StageManager& stage, GridCell cell, Orientation o) { stage.AddConveyorBelt(cell, cell, o, false, true); }
  static Orientation Facing(StageManager& stage, GridCell cell) {
    auto belt = stage.GetConveyorBelt(cell);
    return belt ? belt->orientation : Orientation::None;
  }

  engine::Scene* scene = nullptr;
  std::vector<SoundEffectType> sounds;
};

}  // namespace gameplay_test
