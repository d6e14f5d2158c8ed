// Each shipped look drawn offscreen in the 540 x 960 phone window: the title
// stage and the last stage of every world with its solution laid, donuts of
// every topping on its belts. The pictures are kept (GLAZEWORKS_SCREENSHOT_DIR,
// else the build's artefacts folder) for a person to compare; the test holds
// that no two looks give the same picture and that floor, walls, belts, ovens
// and exits keep apart where they are drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "board/conveyor_belt.h"
#include "board/donut.h"
#include "board/end_point.h"
#include "board/fixed_wall.h"
#include "board/stage_data.h"
#include "board/start_point.h"
#include "board/station.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"
#include "events/event_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/offending_point_manager.h"
#include "gameplay/stage_manager.h"
#include "presentation/board_light.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/board_piece_views.h"
#include "presentation/donut_view.h"
#include "presentation/material_manager.h"
#include "presentation/music_manager.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/templates/board_templates.h"
#include "presentation/world_view_data_manager.h"
#include "tools/content_play.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;

// Draws each look in an engine and window of its own and compares the results. Draw loads the
// look, the stage and its solution, has ShownBoard place the pieces straight from their templates,
// frames the board with a camera, steps a few frames and returns the pixels with a colour sample
// per kind of piece. The test draws every look first, then compares the samples within each
// picture and the pixels between pictures. Templates must be registered before the board is built,
// and the cells to sample are known only after it.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
// World 0, the title, and worlds 1 to 12.
constexpr int kLooks = 13;

// The pixels are four bytes each. A piece the board lacks has no entry in samples, so the lists
// can differ in length between worlds.
struct Picture {
  std::vector<std::uint8_t> rgba;
  // Screen samples of the pieces, by name.
  std::vector<std::pair<std::string, Color>> samples;
};

// Stands in for the stage builder: it makes the views of a parsed stage without running the game,
// and picks the cells that Draw samples. It keeps a reference to the look, which must outlive it.
class ShownBoard {
 public:
  ShownBoard(engine::Scene& scene, const WorldViewData& look) : scene_(scene), look_(look) {
    board_ = &scene.CreateGameObject("Board");
  }

  // Find's result is dereferenced unchecked, so the name must already be registered. The cell
  // becomes the position local to the board, one unit per cell.
  engine::GameObject& Put(const char* name, GridCell cell) {
    engine::GameObject& go = engine::Instantiate(*engine::Templates::Find(name), &board_->transform());
    go.transform().localPosition = {cell.x, cell.y, 0};
    return go;
  }
  // Gives the piece to its controller with the look, and turns it only if the template has a
  // RotatableObject. Recording the cell here keeps the floor and wall samples off the piece.
  template <typename Controller, typename P>
  void Add(const char* name, std::shared_ptr<P> piece, Orientation facing) {
    engine::GameObject& go = Put(name, {piece->X(), piece->Y()});
    go.template GetComponent<Controller>()->Initialize(look_, piece);
    if (auto* r = go.template GetComponent<RotatableObject>()) r->RotateObject(facing);
    occupied_.push_back({piece->X(), piece->Y()});
    keep_.push_back(piece);
  }

  void Build(const StageData& stage, const std::vector<LayoutBelt>& solution) {
    // A station that is not frosting, sprinkles or whipped cream falls through to the cherry
    // template, and the controller chain below must follow the same order.
    for (const auto& s : stage.stations) {
      const char* name = s->stationType() == StationType::Frosting       ? BoardTemplates::FrostingStation
                         : s->stationType() == StationType::Sprinkles    ? BoardTemplates::SprinkleStation
                         : s->stationType() == StationType::WhippedCream ? BoardTemplates::WhippedCreamStation
                                                                         : BoardTemplates::CherryStation;
      if (s->stationType() == StationType::Frosting) Add<FrostingStationMaterialController>(name, s, s->orientation());
      else if (s->stationType() == StationType::Sprinkles) Add<SprinkleStationMaterialController>(name, s, s->orientation());
      else if (s->stationType() == StationType::WhippedCream)
        Add<WhippedCreamStationMaterialController>(name, s, s->orientation());
      else Add<CherryStationMaterialController>(name, s, s->orientation());
    }
    for (const auto& p : stage.pushers) Add<PusherStationMaterialController>(BoardTemplates::Pusher, p, p->orientation());
    for (const auto& w : stage.fixedWalls) Add<FixedWallStationMaterialController>(BoardTemplates::FixedWall, w, Orientation::None);
    for (const auto& t : stage.togglingConveyorBelts) Add<ToggleMaterialController>(BoardTemplates::Splitter, t, t->orientation);
    for (const auto& t : stage.turntableConveyorBelts)
      Add<TurntableStationMaterialController>(BoardTemplates::Turntable, t, Orientation::Right);
    for (const auto& s : stage.startPoints) {
      // The id decides the kind: 0 is an oven, anything else the exit of a teleporter. The end
      // points below split the same way.
      if (s->TeleportId == 0) Add<StartStationMaterialController>(BoardTemplates::Oven, s, s->orientation());
      else Add<TeleportExitMaterialController>(BoardTemplates::TeleportExit, s, s->orientation());
    }
    for (const auto& e : stage.endPoints) {
      if (e->TeleportId == 0) Add<EndStationMaterialController>(BoardTemplates::Exit, e, e->orientation());
      else Add<TeleportEntranceMaterialController>(BoardTemplates::TeleportEntrance, e, e->orientation());
    }
    // A copy, so the solution's belts are appended without changing the stage's own list. Both
    // kinds are then drawn alike.
    std::vector<std::shared_ptr<ConveyorBelt>> belts = stage.startingConveyorBelts;
    for (const LayoutBelt& b : solution) belts.push_back(std::make_shared<ConveyorBelt>(b.orientation, b.cell.x, b.cell.y, false));
    for (const auto& b : belts) {
      engine::GameObject& go = Put(BoardTemplates::Belt, {b->X(), b->Y()});
      go.GetComponent<ConveyorMaterialController>()->Initialize(look_, b);
      go.GetComponent<RotatableObject>()->RotateObject(b->orientation);
      go.GetComponent<BeltView>()->SetEdgeState({true, true, true, true});
      occupied_.push_back({b->X(), b->Y()});
      keep_.push_back(b);
    }
    engine::MaterialPropertyBlock wallColors;
    wallColors.SetColor(engine::ShaderProperty::Color(), look_.colorWalls);
    wallColors.SetColor(engine::ShaderProperty::EmissionColor(), look_.emissiveWalls);
    // As the stage builder lays them: a floor cell everywhere, the wall kerbs
    // on the outer ring, the left side's along each cell's left edge.
    const int w = stage.boardWidth, h = stage.boardHeight;
    // Runs after all pieces are placed, because Occupied must know every taken cell before a
    // sample cell is chosen. On a 5 by 5 board the ring is 16 cells and the inside 9.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        Put(BoardTemplates::Floor, {x, y}).GetComponent<FloorTileView>()->SetColors(
            look_.colorFloorGeneric, look_.emissiveFloorGeneric, look_.colorGrout, look_.emissiveGrout);
        if (!ring) {
          // Each free inner cell overwrites the last, so the sample ends on the free cell with the
          // highest y and, in that row, the highest x.
          if (!Occupied({x, y})) floorCell = {x, y};
          continue;
        }
        const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
        engine::GameObject& wall = Put(corner ? BoardTemplates::WallCorner : BoardTemplates::WallSide, {x, y});
        wall.GetComponentsInChildren<engine::Renderer>().front()->SetPropertyBlock(wallColors, 0);
        auto* turn = wall.GetComponent<RotatableObject>();
        if (corner) {
          turn->RotateObject(x == 0 ? (y == 0 ? CornerWallOrientations::BottomLeft : CornerWallOrientations::TopLeft)
                                    : (y == 0 ? CornerWallOrientations::BottomRight : CornerWallOrientations::TopRight));
        } else {
          // Corners are gone by now, so each cell here lies on exactly one side and the order of
          // these tests does not matter.
          turn->RotateObject(x == 0       ? SideWallOrientations::Left
                             : x == w - 1 ? SideWallOrientations::Right
                             : y == 0     ? SideWallOrientations::Bottom
                                          : SideWallOrientations::Top);
          // Only the left side is remembered, because the wall sample is taken near the cell's
          // left edge, where that side's kerb runs.
          if (x == 0 && !Occupied({x, y})) wallCell = {x, y};
        }
      }
    }
    // One donut of each topping alone, then one of all four, on the first belts of the solution.
    const std::uint8_t toppings[] = {1 | 2, 1 | 4, 1 | 8, 1 | 16, 31};
    std::int32_t counter = 0;
    // Donuts go on the belts from the end of the solution backwards: with 8 belts they take
    // indices 7, 6, 5, 4 and 3. A shorter solution gets fewer donuts, and an empty one none.
    for (std::size_t i = 0; i < std::size(toppings) && i < solution.size(); ++i) {
      const GridCell cell = solution[solution.size() - 1 - i].cell;
      auto donut = std::make_shared<Donut>(cell.x, cell.y, false, 0, counter);
      auto* view = Put(BoardTemplates::Donut, {0, 0}).GetComponent<DonutView>();
      view->SetDonutPosition(*donut);
      view->ShowDonutWithToppings(toppings[i]);
      keep_.push_back(donut);
    }
    // The first belt is the farthest from the donuts in the list. With more than five belts it
    // carries none of them, so the sample shows the belt itself.
    if (!solution.empty()) beltCell = solution.front().cell;
    for (const auto& s : stage.startPoints) {
      if (s->TeleportId == 0) ovenCell = {s->X(), s->Y()};
    }
    for (const auto& e : stage.endPoints) {
      if (e->TeleportId == 0) exitCell = {e->X(), e->Y()};
    }
  }

  bool Occupied(GridCell c) const { return std::find(occupied_.begin(), occupied_.end(), c) != occupied_.end(); }

  // A negative x means no such cell was found, and Draw then skips the sample.
  GridCell floorCell{-1, -1}, wallCell{-1, -1}, beltCell{-1, -1}, ovenCell{-1, -1}, exitCell{-1, -1};

 private:
  engine::Scene& scene_;
  const WorldViewData& look_;
  engine::GameObject* board_ = nullptr;
  std::vector<GridCell> occupied_;
  // Shared ownership of pieces of any type, so they live as long as this board even after the
  // stage's lists are gone.
  std::vector<std::shared_ptr<void>> keep_;
};

// World 3 gives "Stage_3_12". The same name serves for the stage and its solution.
std::string StageOfLook(int world) { return world == 0 ? "Title" : fmt::format("Stage_{}_12", world); }

// Straight-line distance in RGB; alpha is left out.
float Distance(const Color& a, const Color& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class LookPictures : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already set in the environment. It has to be set before the
  // first window opens.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
  // These are process-wide states that would otherwise carry over into the next test. It runs once
  // after all the looks, not between them.
  void TearDown() override {
    Pooling::InstancePool::ResetForTests();
    MusicManager::ResetClockForTests();
    GameplayManager::ResetForTests();
    WorldViewDataManager::ResetForTests();
    engine::QualitySettings::Reset();
  }

  // Uses EXPECT and early returns because ASSERT cannot be used in a function that returns a
  // value. A look that cannot be drawn comes back with empty pixels.
  Picture Draw(int world, const fs::path& folder) {
    Picture picture;
    engine::Engine engine;
    // All looks are drawn in one process, so each starts from the same quality settings.
    engine::QualitySettings::Reset();
    auto window = engine::Window::Open(engine, {"looks", kWidth, kHeight, false, false});
    EXPECT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
    if (!window) return picture;
    engine::Scene& scene = engine::SceneManager::CreateScene(fmt::format("Look{}", world));
    engine::SceneManager::SetActiveScene(scene);
    GameplayManager::SetCurrentWorldNumber(world);
    const WorldViewData* look = WorldViewDataManager::GetWorldViewData(world);
    EXPECT_NE(look, nullptr) << world;
    if (!look) return picture;
    scene.CreateGameObject("Markers").AddComponent<OffendingPointManager>();
    GameplayManager::currentStage = &scene.CreateGameObject("Stage").AddComponent<StageManager>();
    scene.CreateGameObject("Materials").AddComponent<MaterialManager>();
    EventBus::EventManager::SendEvent(EvWorldColorsSet(world));

    const std::string name = StageOfLook(world);
    std::string error;
    auto stage = ParseStageText(engine::Resources::LoadText("Data/Stages/" + name), name, &error);
    EXPECT_NE(stage, nullptr) << name << ": " << error;
    if (!stage) return picture;
    std::vector<LayoutBelt> solution;
    // The title gets no solution, hence no donuts and no belt sample; belts in its stage data are
    // still drawn.
    if (world != 0) {
      auto layout = ParseStageText(engine::Resources::LoadText("Data/StageSolutions/" + name), name, &error);
      EXPECT_NE(layout, nullptr) << name << ": " << error;
      if (layout) solution = BeltsOf(*layout);
    }
    BoardTemplates::RegisterAll();
    ShownBoard board(scene, *look);
    board.Build(*stage, solution);

    const float w = static_cast<float>(stage->boardWidth), h = static_cast<float>(stage->boardHeight);
    const float fov = 50.0f;
    const float aspect = static_cast<float>(kWidth) / kHeight;
    const float halfTan = std::tan(glm::radians(fov / 2));
    // The distance at which the board plus half a cell on each side fits both ways; the larger
    // need wins. For a board 9 wide and 12 high, height needs 6.5 / 0.466 = 13.9 and width 5 /
    // 0.262 = 19.1, so the camera stands 19.1 away.
    const float distance = std::max((h + 1) / 2 / halfTan, (w + 1) / 2 / (halfTan * aspect));
    engine::GameObject& cam = scene.CreateGameObject("Camera");
    cam.transform().localPosition = {w / 2, h / 2, -distance};
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.fieldOfView = fov;
    const Color& top = look->colorBackgroundGradientTop;
    const Color& bottom = look->colorBackgroundGradientBottom;
    camera.backgroundColor = Color((top.r + bottom.r) / 2, (top.g + bottom.g) / 2, (top.b + bottom.b) / 2, 1);
    EXPECT_TRUE(BoardLight::Apply(BoardLight::ForFramedBoard(w, h, distance)));
    for (int i = 0; i < 3; ++i) engine.StepFrame(1.0 / 60.0);

    fs::create_directories(folder);
    EXPECT_TRUE(window->Screenshot((folder / fmt::format("World{:02}.png", world)).string()));
    int pw = 0, ph = 0;
    EXPECT_TRUE(window->renderer().ReadPixels(pw, ph, picture.rgba));
    // Projects a point of the cell to the screen and reads that pixel. The height is negated
    // because the camera sits at negative z, so raised points are nearer to it. Screen y counts up
    // while the rows are stored from the top: at 540 by 960, x 270 and y 0 read row 959, byte (959
    // * 540 + 270) * 4 = 2072520. The clamp keeps a point at the very edge inside the picture.
    auto sample = [&](const char* what, GridCell cell, float across = 0.5f, float height = 0.0f) {
      if (cell.x < 0) return;
      glm::vec3 s = camera.WorldToScreenPoint({cell.x + across, cell.y + 0.5f, -height});
      int x = std::clamp(static_cast<int>(s.x), 0, pw - 1), y = std::clamp(static_cast<int>(s.y), 0, ph - 1);
      std::size_t i = (static_cast<std::size_t>(ph - 1 - y) * pw + x) * 4;
      picture.samples.emplace_back(what, Color::FromBytes(picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]));
    };
    sample("floor", board.floorCell);
    // On the kerb's cap (half a cell high), along the cell's left edge.
    sample("walls", board.wallCell, 0.15f, 0.5f);
    sample("belt", board.beltCell);
    sample("oven", board.ovenCell);
    sample("exit", board.exitCell);
    // Cleared while the scene that owns the stage manager still exists, so the static does not
    // outlive this look's engine.
    GameplayManager::currentStage = nullptr;
    window.reset();
    return picture;
  }
};

TEST_F(LookPictures, EveryLookGivesItsOwnPictureWithThePiecesApart) {
  const char* dir = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
  const fs::path folder = dir ? fs::path(dir) : fs::path(GLAZE_TEST_ARTEFACT_DIR);
  std::vector<Picture> pictures;
  // Everything is drawn before anything is compared, so a failed comparison still leaves the whole
  // set of pictures on disk.
  for (int world = 0; world < kLooks; ++world) pictures.push_back(Draw(world, folder));
  for (int a = 0; a < kLooks; ++a) {
    ASSERT_EQ(pictures[a].rgba.size(), static_cast<std::size_t>(kWidth * kHeight * 4)) << a;
    const auto& s = pictures[a].samples;
    for (std::size_t i = 0; i < s.size(); ++i) {
      for (std::size_t j = i + 1; j < s.size(); ++j) {
        // A difference in one channel alone must reach 0.08, while 0.06 in each of two channels is
        // enough, since their distance is 0.085.
        EXPECT_GE(Distance(s[i].second, s[j].second), 0.08f) << "world " << a << ": " << s[i].first << " and " << s[j].first;
      }
    }
    for (int b = a + 1; b < kLooks; ++b) {
      double difference = 0;
      for (std::size_t i = 0; i < pictures[a].rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) difference += std::abs(pictures[a].rgba[i + c] - pictures[b].rgba[i + c]);
      }
      // The mean over 1555200 colour values, on a scale of 0 to 255. Two pictures that differ by
      // 60 over a tenth of their area average 6 and just pass.
      difference /= kWidth * kHeight * 3.0;
      EXPECT_GE(difference, 6.0) << "worlds " << a << " and " << b << " look alike";
    }
  }
}

}  // namespace
