// Every board template: built, set up and given back; and drawn offscreen in a
// small board, kept as a screenshot for a person to look at.
#include <cstdlib>
#include <filesystem>

#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/window/window.h"
#include "board/conveyor_belt.h"
#include "board/utilities.h"
#include "presentation/board_light.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/board_piece_views.h"
#include "presentation/donut_view.h"
#include "events/event_manager.h"
#include "presentation/material_manager.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/station_views.h"
#include "presentation/templates/board_meshes.h"
#include "presentation/templates/board_templates.h"
#include "tests/presentation/board_view_fixture.h"

namespace {

using engine::Color;

// A pastel look to draw with.
WorldViewData PastelLook() {
  WorldViewData w;
  w.worldNumber = 1;
  auto rgb = [](int r, int g, int b) { return Color::FromBytes(r, g, b); };
  const Color none(0, 0, 0, 0);
  w.colorWalls = rgb(120, 140, 200);
  w.colorConveyorBelt = rgb(70, 70, 90);
  w.colorMetal = rgb(190, 195, 210);
  w.colorFloorGeneric = rgb(240, 228, 214);
  w.colorGrout = rgb(200, 186, 172);
  w.colorCake = rgb(222, 170, 100);
  w.colorFrosting = rgb(250, 130, 180);
  w.colorFrostingLight = rgb(252, 200, 220);
  w.colorSprinkles = rgb(90, 200, 240);
  w.colorSprinklesLight = rgb(190, 235, 250);
  w.colorWhippedCream = rgb(255, 250, 240);
  w.colorWhippedCreamLight = rgb(250, 244, 230);
  w.colorCherryLight = rgb(230, 40, 60);
  w.colorCherryDark = rgb(120, 60, 30);
  w.colorToggleStation = rgb(255, 200, 60);
  w.colorIntersectionStation = rgb(140, 220, 140);
  w.colorIntersectionStationStripe1 = rgb(255, 255, 255);
  w.colorIntersectionStationStripe2 = rgb(60, 140, 60);
  w.colorFixedConveyorStation = rgb(110, 90, 140);
  w.colorStartStationConveyor = rgb(70, 70, 90);
  w.colorStartStationBase = rgb(240, 120, 80);
  w.colorEndStationLight = rgb(120, 200, 250);
  w.colorEndStationDark = rgb(40, 90, 160);
  w.colorsTeleportStationBase = {rgb(170, 90, 230), rgb(60, 200, 180)};
  w.colorsTeleportStationPortal = {rgb(230, 200, 255), rgb(200, 255, 240)};
  w.colorsTeleportStationConveyor = {rgb(120, 60, 170), rgb(30, 140, 120)};
  w.emissivesTeleportStationBase = w.emissivesTeleportStationPortal = w.emissivesTeleportStationConveyor = {none, none};
  return w;
}

// Builds a small board of every piece under `board`, set up as the stage builder does.
struct SmallBoard {
  static constexpr int kWidth = 6, kHeight = 5;
  std::vector<std::shared_ptr<void>> pieces;

  engine::GameObject& Put(engine::GameObject& board, const char* name, int x, int y) {
    engine::GameObject& go = engine::Instantiate(*engine::Templates::Find(name), &board.transform());
    go.transform().localPosition = {x, y, 0};
    return go;
  }
  template <typename Controller, typename P>
  void Add(engine::GameObject& board, const WorldViewData& look, const char* name, std::shared_ptr<P> p,
             Orientation facing) {
    engine::GameObject& go = Put(board, name, p->X(), p->Y());
    go.template GetComponent<Controller>()->Initialize(look, p);
    go.template GetComponent<RotatableObject>()->RotateObject(facing);
    pieces.push_back(p);
  }

  void Build(engine::GameObject& board, const WorldViewData& look) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        Put(board, BoardTemplates::Floor, x, y).GetComponent<FloorTileView>()->SetColors(
            look.colorFloorGeneric, look.emissiveFloorGeneric, look.colorGrout, look.emissiveGrout);
      }
    }
    engine::MaterialPropertyBlock wallColors;
    wallColors.SetColor(engine::ShaderProperty::Color(), look.colorWalls);
    wallColors.SetColor(engine::ShaderProperty::EmissionColor(), look.emissiveWalls);
    auto wall = [&](int x, int y) {
      Put(board, BoardTemplates::WallSide, x, y).GetComponentsInChildren<engine::Renderer>().front()->SetPropertyBlock(
          wallColors, 0);
    };
    for (int x = -1; x <= kWidth; ++x) {
      for (int y : {-1, kHeight}) wall(x, y);
    }
    for (int y = 0; y < kHeight; ++y) {
      for (int x : {-1, kWidth}) wall(x, y);
    }
    auto belt = [&](int x, int y, Orientation o, ConveyorEdgeState edges) {
      auto p = std::make_shared<ConveyorBelt>(o, x, y, false);
      engine::GameObject& go = Put(board, BoardTemplates::Belt, x, y);
      go.GetComponent<ConveyorMaterialController>()->Initialize(look, p);
      go.GetComponent<RotatableObject>()->RotateObject(o);
      go.GetComponent<BeltView>()->SetEdgeState(edges);
      pieces.push_back(p);
    };
    // Oven (0,0) -> belts along row 0 -> turntable -> up column 5 -> exit.
    Add<StartStationMaterialController>(board, look, BoardTemplates::Oven,
                                          std::make_shared<StartPoint>(Orientation::Right, 0, 0, 0), Orientation::Right);
    for (int x = 1; x <= 3; ++x) belt(x, 0, Orientation::Right, {true, true, true, true});
    Add<FrostingStationMaterialController>(board, look, BoardTemplates::FrostingStation,
                                             std::make_shared<Station>(StationType::Frosting, Orientation::Down, 2, 1),
                                             Orientation::Down);
    Add<TurntableStationMaterialController>(board, look, BoardTemplates::Turntable,
                                              std::make_shared<TurntableConveyorBelt>(4, 0),
                                              Orientation::Right);
    belt(5, 0, Orientation::Up, {true, true, false, true});
    belt(5, 1, Orientation::Up, {true, true, true, true});
    Add<SprinkleStationMaterialController>(board, look, BoardTemplates::SprinkleStation,
                                             std::make_shared<Station>(StationType::Sprinkles, Orientation::Right, 4, 1),
                                             Orientation::Right);
    Add<ToggleMaterialController>(board, look, BoardTemplates::Splitter,
                                    std::make_shared<TogglingConveyorBelt>(Orientation::Up, 5, 2), Orientation::Up);
    Add<EndStationMaterialController>(board, look, BoardTemplates::Exit,
                                        std::make_shared<EndPoint>(Orientation::Up, 5, 3, StationType::Frosting, 0),
                                        Orientation::Up);
    Add<WhippedCreamStationMaterialController>(
        board, look, BoardTemplates::WhippedCreamStation,
        std::make_shared<Station>(StationType::WhippedCream, Orientation::Up, 0, 2), Orientation::Up);
    Add<CherryStationMaterialController>(board, look, BoardTemplates::CherryStation,
                                           std::make_shared<Station>(StationType::Cherries, Orientation::Up, 1, 2),
                                           Orientation::Up);
    Add<PusherStationMaterialController>(board, look, BoardTemplates::Pusher,
                                           std::make_shared<Pusher>(StationType::Frosting, Orientation::Right, 2, 2),
                                           Orientation::Right);
    Add<FixedWallStationMaterialController>(board, look, BoardTemplates::FixedWall,
                                              std::make_shared<FixedWall>(3, 2), Orientation::None);
    Add<TeleportEntranceMaterialController>(
        board, look, BoardTemplates::TeleportEntrance,
        std::make_shared<EndPoint>(Orientation::Up, 0, 4, StationType::Plain, 1), Orientation::Up);
    Add<TeleportExitMaterialController>(board, look, BoardTemplates::TeleportExit,
                                          std::make_shared<StartPoint>(Orientation::Up, 3, 4, 2), Orientation::Up);
    Add<StartStationMaterialController>(board, look, BoardTemplates::Oven,
                                          std::make_shared<StartPoint>(Orientation::Down, 1, 4, 0), Orientation::Down);
    std::int32_t counter = 0;
    const std::uint8_t toppings[] = {1, 3, 7, 15, 31};
    for (int i = 0; i < 5; ++i) {
      engine::GameObject& go = Put(board, BoardTemplates::Donut, 0, 0);
      auto* donut = go.GetComponent<DonutView>();
      auto d = std::make_shared<Donut>(i < 3 ? 1 + i : 5, i < 3 ? 0 : i - 3 + 0, false, 0, counter);
      if (i == 4) d = std::make_shared<Donut>(1, 3, false, 0, counter);
      donut->SetDonutPosition(*d);
      donut->ShowDonutWithToppings(toppings[i]);
      pieces.push_back(d);
    }
  }
};

class BoardTemplatesTest : public BoardViewTest {
 protected:
  void SetUp() override {
    BoardViewTest::SetUp();
    BoardTemplates::RegisterAll();
  }
  void TearDown() override {
    Pooling::InstancePool::ResetForTests();
    BoardViewTest::TearDown();
  }
};

TEST_F(BoardTemplatesTest, EveryTemplateIsBuiltSetUpAndGivenBackCleanly) {
  look = PastelLook();
  engine::GameObject& board = scene.CreateGameObject("Board");
  for (int round = 0; round < 2; ++round) {
    SmallBoard small;
    small.Build(board, look);
    for (const char* name : BoardTemplates::Names()) {
      const engine::Template* t = engine::Templates::Find(name);
      engine::GameObject* go = Pooling::InstancePool::GetObj(t);
      ASSERT_NE(go, nullptr) << name;
      go->transform().SetParent(&board.transform(), false);
      go->transform().localPosition = {2, 2, 0};
      if (auto* r = go->GetComponent<RotatableObject>()) r->RotateObject(Orientation::Left);
      Pooling::InstancePool::ReleaseObj(go);
      EXPECT_FALSE(go->activeSelf()) << name;
      // Taken again, the same view comes back: nothing new is made.
      EXPECT_EQ(Pooling::InstancePool::GetObj(t), go) << name;
      Pooling::InstancePool::ReleaseObj(go);
    }
    Step(3);
    EXPECT_GT(board.GetComponent<BoardFloorSurface>()->cellCount(), 0);
    for (engine::Transform* child : std::vector<engine::Transform*>(board.transform().children())) {
      engine::Destroy(child->gameObject());
    }
    Step(2);
  }
  EXPECT_EQ(board.GetComponent<BoardFloorSurface>()->cellCount(), 0);
}

TEST_F(BoardTemplatesTest, TheFloorWritesEachCellIntoOneSurface) {
  engine::GameObject& board = scene.CreateGameObject("Board");
  SmallBoard small;
  std::vector<FloorTileView*> tiles;
  for (int x = 0; x < 3; ++x) {
    tiles.push_back(small.Put(board, BoardTemplates::Floor, x, 1).GetComponent<FloorTileView>());
    tiles.back()->SetColors(Color(1, 1, 1, 1), {}, Color(0.5f, 0.5f, 0.5f, 1), {});
  }
  auto* surface = board.GetComponent<BoardFloorSurface>();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->cellCount(), 3);
  tiles[1]->SetFloorColor(Color(1, 0, 0, 1), {});
  EXPECT_EQ(surface->TileColor({1, 1}), Color(1, 0, 0, 1));
  tiles[2]->gameObject().SetActive(false);
  EXPECT_EQ(surface->cellCount(), 2);
}

// Offscreen: the small board in world 1's look, kept as a PNG beside the test binary.
TEST_F(BoardTemplatesTest, TheSmallBoardDrawsEveryPieceInItsPalette) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::QualitySettings::Reset();
  auto window = engine::Window::Open(engine, {"board", 360, 360, false, false});
  ASSERT_NE(window, nullptr) << "no GL context";
  WorldViewDataManager::SetLoaderForTests(nullptr);  // the shipped records
  const WorldViewData* world1 = WorldViewDataManager::GetWorldViewData(1);
  ASSERT_NE(world1, nullptr);
  look = *world1;
  scene.CreateGameObject("Materials").AddComponent<MaterialManager>();
  EventBus::EventManager::SendEvent(EvWorldColorsSet(1));
  engine::GameObject& cam = scene.CreateGameObject("Camera");
  cam.transform().localPosition = {3.0f, 1.2f, -9.0f};
  cam.transform().localRotation = glm::angleAxis(glm::radians(-18.0f), glm::vec3(1, 0, 0));
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.fieldOfView = 50;
  camera.backgroundColor = Color(0.2f, 0.2f, 0.3f, 1);
  ASSERT_TRUE(BoardLight::Apply(BoardLight::ForFramedBoard(6, 5, 9)));
  engine::GameObject& board = scene.CreateGameObject("Board");
  SmallBoard small;
  small.Build(board, look);
  Step(3);
  const std::string path = (std::filesystem::current_path() / "board_templates.png").string();
  ASSERT_TRUE(window->renderSystem().Screenshot(path));
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(window->renderer().ReadPixels(w, h, rgba));
  int background = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    background += std::abs(rgba[i] - 51) < 3 && std::abs(rgba[i + 1] - 51) < 3 && std::abs(rgba[i + 2] - 77) < 3;
  }
  EXPECT_LT(background, w * h / 2) << "the board should fill most of the view";
  window.reset();
  engine::QualitySettings::Reset();
}

}  // namespace
