// Every board template: built, set up and given back; and drawn offscreen in a
// small board, kept as a screenshot for a person to look at.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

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
  // Fields not set here keep their WorldViewData defaults.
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
  // Two entries in each list, because the small board has teleporters with ids 1 and 2: the
  // entrance takes the first entry and the exit the second, so both are drawn.
  w.colorsTeleportStationBase = {rgb(170, 90, 230), rgb(60, 200, 180)};
  w.colorsTeleportStationPortal = {rgb(230, 200, 255), rgb(200, 255, 240)};
  w.colorsTeleportStationConveyor = {rgb(120, 60, 170), rgb(30, 140, 120)};
  // The emission lists get the same length as the colour lists, so an entry valid for one is valid
  // for the other.
  w.emissivesTeleportStationBase = w.emissivesTeleportStationPortal = w.emissivesTeleportStationConveyor = {none, none};
  return w;
}

// Builds a small board of every piece under `board`, set up as the stage builder does.
struct SmallBoard {
  // The size in cells without the walls, which stand one cell outside on every side.
  static constexpr int kWidth = 6, kHeight = 5;
  // Keeps the pieces alive as long as this object lives. A shared_ptr<void> still destroys the
  // real type, so pieces of different classes can share one list.
  std::vector<std::shared_ptr<void>> pieces;

  // Makes a view as a child of the board, with the cell as its local position. The template is
  // dereferenced without a check, so its name must have been registered first, as
  // BoardTemplatesTest::SetUp does.
  engine::GameObject& Put(engine::GameObject& board, const char* name, int x, int y) {
    engine::GameObject& go = engine::Instantiate(*engine::Templates::Find(name), &board.transform());
    go.transform().localPosition = {x, y, 0};
    return go;
  }
  // Places the view on the piece's own cell, so the two cannot disagree, then paints it and turns
  // it. The template named must carry both the Controller and a RotatableObject, since neither
  // lookup is checked for null.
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
    // Walls have no controller here, so their colours are written directly. One block filled once
    // serves all of them.
    engine::MaterialPropertyBlock wallColors;
    wallColors.SetColor(engine::ShaderProperty::Color(), look.colorWalls);
    wallColors.SetColor(engine::ShaderProperty::EmissionColor(), look.emissiveWalls);
    auto wall = [&](int x, int y) {
      Put(board, BoardTemplates::WallSide, x, y).GetComponentsInChildren<engine::Renderer>().front()->SetPropertyBlock(
          wallColors, 0);
    };
    // The top and bottom rows run from -1 to kWidth and so include the corners: 8 cells twice
    // makes 16. The side columns below cover rows 0 to 4 and add 10, so no wall cell is filled
    // twice.
    for (int x = -1; x <= kWidth; ++x) {
      for (int y : {-1, kHeight}) wall(x, y);
    }
    for (int y = 0; y < kHeight; ++y) {
      for (int x : {-1, kWidth}) wall(x, y);
    }
    // Separate from Add because a belt also needs its edge state, which is set on the BeltView
    // after the turn.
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
    // The splitter stands in the column between the belt at (5, 1) and the exit at (5, 3), so the
    // path has no gap.
    Add<ToggleMaterialController>(board, look, BoardTemplates::Splitter,
                                    std::make_shared<TogglingConveyorBelt>(Orientation::Up, 5, 2), Orientation::Up);
    Add<EndStationMaterialController>(board, look, BoardTemplates::Exit,
                                        std::make_shared<EndPoint>(Orientation::Up, 5, 3, StationType::Frosting, 0),
                                        Orientation::Up);
    // From here on the pieces stand off the path. They are present so that each kind of view is
    // drawn at least once.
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
    // A second oven, facing down. Its cell (1, 4) is nearer the middle of the picture than (0, 0),
    // so this is the oven whose slots the drawing test measures.
    Add<StartStationMaterialController>(board, look, BoardTemplates::Oven,
                                          std::make_shared<StartPoint>(Orientation::Down, 1, 4, 0), Orientation::Down);
    std::int32_t counter = 0;
    // Bit masks that each add the next higher bit, so the five donuts carry from one to five
    // toppings.
    const std::uint8_t toppings[] = {1, 3, 7, 15, 31};
    for (int i = 0; i < 5; ++i) {
      engine::GameObject& go = Put(board, BoardTemplates::Donut, 0, 0);
      auto* donut = go.GetComponent<DonutView>();
      // Donuts 0 to 2 go to (1, 0), (2, 0) and (3, 0), and donut 3 to (5, 0). The last one is
      // placed at (1, 3) by the line below.
      auto d = std::make_shared<Donut>(i < 3 ? 1 + i : 5, i < 3 ? 0 : i - 3 + 0, false, 0, counter);
      if (i == 4) d = std::make_shared<Donut>(1, 3, false, 0, counter);
      // Moves the view from the starting cell given to Put to the donut's own position.
      donut->SetDonutPosition(*d);
      donut->ShowDonutWithToppings(toppings[i]);
      pieces.push_back(d);
    }
  }
};

class BoardTemplatesTest : public BoardViewTest {
 protected:
  // The base fixture comes first, and registration follows before any test body asks for a
  // template by name.
  void SetUp() override {
    BoardViewTest::SetUp();
    BoardTemplates::RegisterAll();
  }
  // Undoes the set-up in reverse: the pool is reset while the base fixture still stands.
  void TearDown() override {
    Pooling::InstancePool::ResetForTests();
    BoardViewTest::TearDown();
  }
};

TEST_F(BoardTemplatesTest, EveryTemplateIsBuiltSetUpAndGivenBackCleanly) {
  look = PastelLook();
  engine::GameObject& board = scene.CreateGameObject("Board");
  // The second round repeats everything after the first board was destroyed, so leftovers in the
  // pool or in the floor surface would show up there.
  for (int round = 0; round < 2; ++round) {
    SmallBoard small;
    small.Build(board, look);
    for (const char* name : BoardTemplates::Names()) {
      const engine::Template* t = engine::Templates::Find(name);
      engine::GameObject* go = Pooling::InstancePool::GetObj(t);
      ASSERT_NE(go, nullptr) << name;
      // With false the view keeps its local pose under the new parent instead of its place in the
      // world; the cell is then set explicitly.
      go->transform().SetParent(&board.transform(), false);
      go->transform().localPosition = {2, 2, 0};
      // Not every template can be turned, so the component is optional here, unlike in
      // SmallBoard::Add.
      if (auto* r = go->GetComponent<RotatableObject>()) r->RotateObject(Orientation::Left);
      Pooling::InstancePool::ReleaseObj(go);
      EXPECT_FALSE(go->activeSelf()) << name;
      // Taken again, the same view comes back: nothing new is made.
      EXPECT_EQ(Pooling::InstancePool::GetObj(t), go) << name;
      // Hands the view back a second time, so the round ends with nothing still taken from the
      // pool.
      Pooling::InstancePool::ReleaseObj(go);
    }
    Step(3);
    EXPECT_GT(board.GetComponent<BoardFloorSurface>()->cellCount(), 0);
    // Walks a copy of the child list, because destroying children can change the board's own list
    // during the loop.
    for (engine::Transform* child : std::vector<engine::Transform*>(board.transform().children())) {
      engine::Destroy(child->gameObject());
    }
    Step(2);
  }
  // The board itself outlives both rounds. A count of 0 means that every destroyed or released
  // tile took its cell out of the surface.
  EXPECT_EQ(board.GetComponent<BoardFloorSurface>()->cellCount(), 0);
}

TEST_F(BoardTemplatesTest, TheFloorWritesEachCellIntoOneSurface) {
  engine::GameObject& board = scene.CreateGameObject("Board");
  // Serves only for its Put helper; no small board is built.
  SmallBoard small;
  std::vector<FloorTileView*> tiles;
  for (int x = 0; x < 3; ++x) {
    tiles.push_back(small.Put(board, BoardTemplates::Floor, x, 1).GetComponent<FloorTileView>());
    tiles.back()->SetColors(Color(1, 1, 1, 1), {}, Color(0.5f, 0.5f, 0.5f, 1), {});
  }
  // The test never adds this component to the board, so it must have come with the floor tiles.
  auto* surface = board.GetComponent<BoardFloorSurface>();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->cellCount(), 3);
  // Recolours the tile at x 1, y 1. The new colour has to arrive in that cell of the shared
  // surface, not in a renderer of the tile.
  tiles[1]->SetFloorColor(Color(1, 0, 0, 1), {});
  EXPECT_EQ(surface->TileColor({1, 1}), Color(1, 0, 0, 1));
  // Switching a tile off is enough to remove its cell, without destroying it: the count goes from
  // 3 to 2.
  tiles[2]->gameObject().SetActive(false);
  EXPECT_EQ(surface->cellCount(), 2);
}

// A stage rebuilt within one frame: the old board is still alive when its
// pooled tiles are taken for the new one, and they must paint the new board.
TEST_F(BoardTemplatesTest, APooledFloorTilePaintsTheBoardItIsTakenFor) {
  const engine::Template* floor = engine::Templates::Find(BoardTemplates::Floor);
  engine::GameObject& oldBoard = scene.CreateGameObject("Old");
  engine::GameObject& newBoard = scene.CreateGameObject("New");
  // The order is that of a stage being built: parent and position first, colours last. SetColors
  // needs both in place, since they decide which board and which cell are painted.
  auto take = [&](engine::GameObject& board) {
    engine::GameObject* tile = Pooling::InstancePool::GetObj(floor);
    tile->transform().SetParent(&board.transform(), false);
    tile->transform().localPosition = {1, 1, 0};
    tile->GetComponent<FloorTileView>()->SetColors(Color(1, 1, 1, 1), {}, Color(0.5f, 0.5f, 0.5f, 1), {});
    return tile;
  };
  engine::GameObject* tile = take(oldBoard);
  Pooling::InstancePool::ReleaseObj(tile);
  // The pool must return the same object, otherwise the checks below would say nothing about a
  // tile that is used again.
  ASSERT_EQ(take(newBoard), tile);
  ASSERT_NE(newBoard.GetComponent<BoardFloorSurface>(), nullptr);
  // The cell has to move: one on the new board and none on the old, although the old board was
  // never destroyed.
  EXPECT_EQ(newBoard.GetComponent<BoardFloorSurface>()->cellCount(), 1);
  EXPECT_EQ(oldBoard.GetComponent<BoardFloorSurface>()->cellCount(), 0);
}

// The offscreen window and world 1's shipped look, for the drawn checks.
class BoardTemplatesGlTest : public BoardTemplatesTest {
 protected:
  void SetUp() override {
    BoardTemplatesTest::SetUp();
    // The final 0 keeps a driver already set in the environment. It has to be set before Open
    // creates the window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Quality settings are global and the shadow test changes them, so they are reset both before
    // and after each test.
    engine::QualitySettings::Reset();
  }
  void TearDown() override {
    // The window was opened on the fixture's engine, so it is closed before the base class takes
    // the rest down.
    window.reset();
    engine::QualitySettings::Reset();
    BoardTemplatesTest::TearDown();
  }

  // False without a GL context.
  bool Open(int width, int height) {
    window = engine::Window::Open(engine, {"board", width, height, false, false});
    if (!window) return false;
    WorldViewDataManager::SetLoaderForTests(nullptr);  // the shipped records
    const WorldViewData* world1 = WorldViewDataManager::GetWorldViewData(1);
    // A missing record for world 1 also gives false, so a caller cannot tell it from a missing
    // context.
    if (!world1) return false;
    look = *world1;
    // The manager is created before the event is sent, so that it is there to receive the world's
    // colours.
    scene.CreateGameObject("Materials").AddComponent<MaterialManager>();
    EventBus::EventManager::SendEvent(EvWorldColorsSet(1));
    return true;
  }

  // The camera stands at negative z and looks towards the board at z 0; the tilt turns it about
  // the x axis. The background set here reads back as about 51, 51, 77 in bytes, the values the
  // small-board test uses to recognise empty pixels, so the two must change together.
  engine::Camera& AddCamera(const glm::vec3& at, float tiltDegrees, float fieldOfView) {
    engine::GameObject& cam = scene.CreateGameObject("Camera");
    cam.transform().localPosition = at;
    cam.transform().localRotation = glm::angleAxis(glm::radians(tiltDegrees), glm::vec3(1, 0, 0));
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.fieldOfView = fieldOfView;
    camera.backgroundColor = Color(0.2f, 0.2f, 0.3f, 1);
    return camera;
  }

  // One frame drawn and read back, top row first.
  struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Four bytes per pixel, row after row: in a picture 360 wide, pixel (2, 1) starts at (360 + 2)
    // x 4 = 1448. There is no bounds check, so callers keep x and y inside the frame.
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  };
  // Steps one frame before reading, so property blocks set just before the call are in the
  // picture. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  Frame Draw() {
    Step();
    Frame f;
    EXPECT_TRUE(window->renderer().ReadPixels(f.width, f.height, f.rgba));
    return f;
  }

  std::unique_ptr<engine::Window> window;
};

// Offscreen: the small board in world 1's look, kept as a PNG beside the test
// binary. Each slot of the first view of each kind is found by drawing it
// again black and mid-grey (no emission); where it shows, the first frame must
// be its own colour under that light: base = black + colour x (grey - black) / 0.5
// + emission.
TEST_F(BoardTemplatesGlTest, EverySlotOfTheSmallBoardShowsItsPaletteColour) {
  ASSERT_TRUE(Open(360, 360)) << "no GL context";
  AddCamera({3.0f, 1.2f, -9.0f}, -18.0f, 50.0f);
  // Width and height are those of SmallBoard, and 9 is the camera's distance from the board plane.
  // All three have to follow any change to the board or the camera.
  ASSERT_TRUE(BoardLight::Apply(BoardLight::ForFramedBoard(6, 5, 9)));
  engine::GameObject& board = scene.CreateGameObject("Board");
  SmallBoard small;
  small.Build(board, look);
  Step(3);
  const std::string path = (std::filesystem::current_path() / "board_templates.png").string();
  ASSERT_TRUE(window->renderSystem().Screenshot(path));
  // The reference picture with every slot in its own colours. Later frames are compared with it
  // pixel by pixel, so nothing may move from here on.
  const Frame base = Draw();
  int background = 0;
  for (std::size_t i = 0; i + 3 < base.rgba.size(); i += 4) {
    background += std::abs(base.rgba[i] - 51) < 3 && std::abs(base.rgba[i + 1] - 51) < 3 &&
                  std::abs(base.rgba[i + 2] - 77) < 3;
  }
  EXPECT_LT(background, base.width * base.height / 2) << "the board should fill most of the view";

  // Of each kind, the view nearest the middle of the picture.
  std::map<std::string, engine::GameObject*> nearest;
  const glm::vec2 middle(3.0f, 3.0f);
  for (engine::Transform* child : board.transform().children()) {
    // The floor tiles draw through the board's one floor surface.
    const std::string& name = child->gameObject().name();
    // The rfind call with position 0 tests whether the name starts with the prefix, so other
    // children of the board are passed over.
    if (name == BoardTemplates::Floor || name.rfind("Board/", 0) != 0) continue;
    // A reference into the map: the first view of a kind finds a null entry here and fills it, and
    // later ones replace it only when they are strictly nearer.
    engine::GameObject*& best = nearest[child->gameObject().name()];
    auto away = [&](engine::GameObject* go) {
      // Half a cell is added to measure from the centre. The oven at (0, 0) is about 3.5 from the
      // middle and the one at (1, 4) about 2.1, so the second is kept.
      return glm::length(glm::vec2(go->transform().localPosition) + glm::vec2(0.5f) - middle);
    };
    if (!best || away(&child->gameObject()) < away(best)) best = &child->gameObject();
  }

  const int colorId = engine::ShaderProperty::Color(), emissionId = engine::ShaderProperty::EmissionColor();
  int checkedSlots = 0;
  for (const auto& [kind, view] : nearest) {
    int checkedOfKind = 0;
    for (engine::MeshRenderer* r : view->GetComponentsInChildren<engine::MeshRenderer>()) {
      for (int slot = 0; slot < r->materialCount(); ++slot) {
        // Puffs and teleporter rings glow unlit: the light does not scale them.
        if (r->sharedMaterials()[static_cast<std::size_t>(slot)]->shader()->name() == "Glaze/Unlit") continue;
        const std::string what = kind + "/" + r->gameObject().name() + " slot " + std::to_string(slot);
        const Color color = r->EffectiveColor(slot, colorId), emission = r->EffectiveColor(slot, emissionId);
        engine::MaterialPropertyBlock kept, probe;
        // Saved so that the slot can be given back exactly as it was after the two probe drawings.
        r->GetPropertyBlock(kept, slot);
        auto drawAs = [&](float grey) {
          // Starts from the slot's present block, so properties other than the two colours stay as
          // they are. The alpha is kept too, since changing it could alter what shows through.
          r->GetPropertyBlock(probe, slot);
          probe.SetColor(colorId, Color(grey, grey, grey, color.a));
          probe.SetColor(emissionId, Color(0, 0, 0, 0));
          r->SetPropertyBlock(probe, slot);
          return Draw();
        };
        const Frame black = drawAs(0.0f), grey = drawAs(0.5f);
        // Has to happen before the next slot is probed, or this one would still be grey in frames
        // that are compared with the coloured picture.
        r->SetPropertyBlock(kept, slot);
        const float want[3] = {color.r, color.g, color.b}, glow[3] = {emission.r, emission.g, emission.b};
        std::vector<float> errors;
        for (int y = 0; y < base.height; ++y) {
          for (int x = 0; x < base.width; ++x) {
            // The same pixel in the three pictures. Where the slot is hidden, black and grey agree
            // and the difference is near 0, so the test below also finds out where the slot is
            // visible.
            const std::uint8_t *b = base.at(x, y), *k = black.at(x, y), *g = grey.at(x, y);
            // Well-lit pixels of this slot only: the light there is known to two 8-bit steps.
            if (std::max({g[0] - k[0], g[1] - k[1], g[2] - k[2]}) < 40) continue;
            float worst = 0.0f;
            for (int c = 0; c < 3; ++c) {
              // The black frame holds the light that does not depend on the colour; the rest grows
              // in proportion to it. With black 10, grey 90, a colour of 0.8 and no emission this
              // gives 10 + 0.8 x 80 / 0.5 = 138.
              const float expected = k[c] + want[c] * (g[c] - k[c]) / 0.5f + glow[c] * 255.0f;
              // A byte cannot exceed 255, so the expected value is capped before comparing. The
              // worst of the three channels counts for the pixel.
              worst = std::max(worst, std::fabs(std::min(expected, 255.0f) - b[c]));
            }
            errors.push_back(worst);
          }
        }
        // Some parts lie under others by design (a stamp's stem, the belt bars under the rails).
        if (errors.size() < 6) continue;
        // Finds the median without sorting everything: with 101 pixels, the one at index 50. A few
        // odd pixels, such as those on edges, therefore cannot decide the result.
        std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
        EXPECT_LE(errors[errors.size() / 2], 8.0f) << what << " over " << errors.size() << " pixels";
        ++checkedOfKind;
      }
    }
    // Slots that show too little are skipped above, so this makes sure that a kind is not skipped
    // altogether.
    EXPECT_GT(checkedOfKind, 0) << kind << " shows none of its colours";
    checkedSlots += checkedOfKind;
  }
  // Fourteen kinds of piece and wall, plus the donut; the floor was left out above. A template
  // added to SmallBoard raises this number.
  EXPECT_EQ(nearest.size(), 15u);
  EXPECT_GE(checkedSlots, 30);
}

// Shadows on, the largest board framed whole as the game frames it: a tall
// test piece four cells in from each corner darkens the floor beside it on the
// side away from the light, and the floor on the lit side stays as it was.
TEST_F(BoardTemplatesGlTest, TheLargestBoardShowsShadowsAtAllFourCorners) {
  ASSERT_TRUE(Open(540, 960)) << "no GL context";
  constexpr int kWidth = 63, kHeight = 101;
  constexpr float kFov = 40.0f, kTall = 3.0f;
  // The width decides the framing: 63 cells and one spare on each side make 65, and at 960 by 540
  // that is about 115.6 cells of height, enough for the board's 101.
  const float visibleHeight = (kWidth + 2.0f) * 960.0f / 540.0f;
  // Half the visible height over the tangent of half the field of view: 57.8 / tan 20 degrees is
  // about 159. The same distance goes to the camera and to the light, so that both fit the same
  // view.
  const float distance = visibleHeight * 0.5f / std::tan(glm::radians(kFov * 0.5f));
  engine::Camera& camera = AddCamera({kWidth * 0.5f, kHeight * 0.5f, -distance}, 0.0f, kFov);
  const engine::LightSettings light = BoardLight::ForFramedBoard(kWidth, kHeight, distance);
  ASSERT_TRUE(BoardLight::Apply(light));
  engine::GameObject& board = scene.CreateGameObject("Board");
  SmallBoard floor;
  // The full floor of 63 x 101 = 6363 tiles, because the shadows are measured on the floor beside
  // the pieces.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      floor.Put(board, BoardTemplates::Floor, x, y).GetComponent<FloorTileView>()->SetColors(
          look.colorFloorGeneric, look.emissiveFloorGeneric, look.colorGrout, look.emissiveGrout);
    }
  }
  // Two by two cells, kTall high toward the camera.
  const glm::vec2 corners[] = {{5, 5}, {kWidth - 5, 5}, {5, kHeight - 5}, {kWidth - 5, kHeight - 5}};
  for (const glm::vec2& c : corners) {
    engine::GameObject& piece = scene.CreateGameObject("Test piece");
    // The box is centred on its position, so half its height towards the camera makes it stand on
    // the floor, from z 0 to z -3.
    piece.transform().localPosition = {c.x, c.y, -kTall * 0.5f};
    piece.AddComponent<engine::MeshRenderer>(engine::Meshes::Box({2.0f, 2.0f, kTall}),
                                             std::vector<std::shared_ptr<engine::Material>>{lit});
  }
  Step(2);
  // Drawn before shadows are switched on, with the scene otherwise the same, so a difference
  // between the two pictures at one spot comes from the shadows.
  const Frame unshadowed = Draw();
  engine::QualitySettings::SetShadows(engine::ShadowQuality::All);
  Step(2);
  const Frame shadowed = Draw();
  ASSERT_TRUE(window->renderSystem().Screenshot(
      (std::filesystem::current_path() / "board_largest_shadows.png").string()));

  // Where the light through the piece's top reaches the floor, half-way out.
  const glm::vec2 fall = glm::vec2(light.direction.x, light.direction.y) / light.direction.z * kTall * 0.75f;
  auto brightness = [&](const Frame& f, const glm::vec2& at) {
    const glm::vec3 s = camera.WorldToScreenPoint({at.x, at.y, 0.0f});
    // Screen y counts from the bottom and the frame's rows from the top, so y is turned over: in a
    // frame 960 high, y 0 becomes row 959.
    const int px = static_cast<int>(s.x), py = f.height - 1 - static_cast<int>(s.y);
    float sum = 0.0f;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        // Clamped because Frame::at does not check its range, and a spot near the border could
        // reach outside the picture.
        const std::uint8_t* p = f.at(std::clamp(px + dx, 0, f.width - 1), std::clamp(py + dy, 0, f.height - 1));
        sum += p[0] + p[1] + p[2];
      }
    }
    // Nine pixels of three channels each make 27 values, so the result is a mean on the scale 0 to
    // 255.
    return sum / 27.0f;
  };
  for (const glm::vec2& c : corners) {
    const std::string what = "piece at " + std::to_string(c.x) + ", " + std::to_string(c.y);
    // Both points lie on one line through the piece's centre at equal distances, one on the shadow
    // side and one on the lit side. The light must be slanted: with no sideways shift, normalize
    // would divide by zero.
    const glm::vec2 dark = c + fall + glm::normalize(fall) * 0.6f, bright = c - fall - glm::normalize(fall) * 0.6f;
    // The spot must lose more than 15 percent: a floor of 200 has to fall below 170.
    EXPECT_LT(brightness(shadowed, dark), brightness(unshadowed, dark) * 0.85f) << what << ": no shadow";
    // The lit side may differ by 6 of 255 levels, which leaves room for small drawing differences
    // but not for a floor that shadows itself.
    EXPECT_NEAR(brightness(shadowed, bright), brightness(unshadowed, bright), 6.0f) << what << ": the lit side darkened";
  }
}

}  // namespace
