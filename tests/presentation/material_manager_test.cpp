// The material manager on the scene harness: shared colours per world, the
// belt scroll, and the current look by view.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/scene.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/i_view.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "input/glyph_manager.h"
#include "menus/start_manager.h"
#include "presentation/material_manager.h"
#include "presentation/shared_materials.h"
#include "presentation/world_view_data_manager.h"
#include "tests/support/scene_harness.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::SceneManager;
using nlohmann::json;

// A palette that tells its world apart in every field the manager writes.
json Look(int world) {
  // The first channel tells the field and the next two tell the world. Frosting in world 2 becomes
  // {0.2, 0.2, 0.8, 1}, so a colour from the wrong field or the wrong world does not match.
  float w = static_cast<float>(world) / 10.0f;
  auto c = [w](float base) { return std::vector<float>{base, w, 1.0f - w, 1.0f}; };
  return json{{"worldNumber", world},        {"colorCake", c(0.1f)},          {"emissiveCake", c(0.15f)},
              {"colorFrosting", c(0.2f)},    {"emissiveFrosting", c(0.25f)},  {"colorSprinkles", c(0.3f)},
              {"emissiveSprinkles", c(0.35f)}, {"colorSprinklesLight", c(0.4f)}, {"emissiveSprinklesLight", c(0.45f)},
              {"colorWhippedCream", c(0.5f)}, {"emissiveWhippedCream", c(0.55f)}, {"colorCherryLight", c(0.6f)},
              {"emissiveCherryLight", c(0.65f)}, {"colorCherryDark", c(0.7f)}, {"emissiveCherryDark", c(0.75f)},
              {"fontOutline", c(0.8f)},      {"fontSpecular", c(0.85f)},      {"fontEnvironmentOutline", c(0.9f)},
              {"colorUIButton", c(0.95f)},   {"emissiveUIButton", c(0.97f)}};
}

// Opens the stage's running state to the tests, which can then start or pause it without
// simulating a board.
struct RunningStage : StageManager {
  void Set(bool simulating, int paused) {
    _isSimulating = simulating;
    _paused = paused;
  }
};

// A view that only reports which one it is. Hiding and showing do nothing, so GoToView changes the
// current view without any other effect.
struct GameView : engine::Component, IView {
  View view() const override { return View::Game; }
  void HideView(float) override {}
  void ShowView(float) override {}
};
struct StartView : engine::Component, IView {
  View view() const override { return View::StartScreen; }
  void HideView(float) override {}
  void ShowView(float) override {}
};

class MaterialManagerTest : public ::testing::Test {
 protected:
  MaterialManagerTest() {
    // Replaces the source of the looks before anything asks for one. Only worlds 0 to 2 exist
    // here, which makes 7 and 9 worlds without a look.
    WorldViewDataManager::SetLoaderForTests([] {
      return std::vector<std::pair<std::string, json>>{
          {"Data/WorldViewData/World00", Look(0)}, {"Data/WorldViewData/World01", Look(1)},
          {"Data/WorldViewData/World02", Look(2)}};
    });
    scene = &SceneManager::CreateScene("Look");
    SceneManager::SetActiveScene(*scene);
    // Created inactive and switched on once _viewObjects is filled, so the view manager does not
    // become active with an empty list.
    GameObject& views = scene->CreateGameObject("ViewManager", nullptr, false);
    viewManager = &views.AddComponent<ViewManager>();
    GameObject& start = scene->CreateGameObject("Start");
    start.AddComponent<StartView>();
    GameObject& game = scene->CreateGameObject("Game");
    game.AddComponent<GameView>();
    viewManager->_viewObjects = {&start, &game};
    views.SetActive(true);
    stage = &scene->CreateGameObject("Stage").AddComponent<RunningStage>();
  }

  // Called by the tests and not by the constructor, so a test can prepare the shared materials
  // before the manager starts. The button material is passed in, which lets the fixture keep its
  // own handle on it.
  MaterialManager& AddManager() {
    GameObject& object = scene->CreateGameObject("MaterialManager");
    return object.AddComponent<MaterialManager>(buttons);
  }

  // What the manager writes to, kept to look at after it is gone.
  struct Shared {
    std::shared_ptr<engine::Material> cakeMaterial, frostingMaterial, lightSprinklesMaterial, sprinklesMaterial,
        whippedCreamMaterial, cherryLightMaterial, cherryDarkMaterial;
    std::vector<std::shared_ptr<engine::UiMaterial>> fontMaterials;
  };
  // Copies the shared pointers, so the materials can still be inspected once the manager's object
  // is destroyed.
  static Shared SharedOf(const MaterialManager& m) {
    // The values fill Shared in the order its members are declared. The seven materials have the
    // same type, so a swapped pair would compile and only show up as wrong colours.
    return {m.cakeMaterial,         m.frostingMaterial,    m.lightSprinklesMaterial, m.sprinklesMaterial,
            m.whippedCreamMaterial, m.cherryLightMaterial, m.cherryDarkMaterial,     m.fontMaterials};
  }

  // The colours of one world on every shared material the manager writes.
  void ExpectWorldColors(const Shared& m, int world) {
    const WorldViewData& look = *WorldViewDataManager::GetWorldViewData(world);
    // Compares with a small tolerance on each channel; the font and button colours further down
    // are compared exactly.
    auto same = [](const Color& a, const Color& b) {
      return std::abs(a.r - b.r) < 1e-6f && std::abs(a.g - b.g) < 1e-6f && std::abs(a.b - b.b) < 1e-6f &&
             std::abs(a.a - b.a) < 1e-6f;
    };
    struct Row {
      const char* name;
      const engine::Material* material;
      Color color, emission;
    };
    const Row rows[] = {
        {"cake", m.cakeMaterial.get(), look.colorCake, look.emissiveCake},
        {"frosting", m.frostingMaterial.get(), look.colorFrosting, look.emissiveFrosting},
        {"light sprinkles", m.lightSprinklesMaterial.get(), look.colorSprinklesLight, look.emissiveSprinklesLight},
        {"sprinkles", m.sprinklesMaterial.get(), look.colorSprinkles, look.emissiveSprinkles},
        {"whipped cream", m.whippedCreamMaterial.get(), look.colorWhippedCream, look.emissiveWhippedCream},
        {"cherry light", m.cherryLightMaterial.get(), look.colorCherryLight, look.emissiveCherryLight},
        {"cherry dark", m.cherryDarkMaterial.get(), look.colorCherryDark, look.emissiveCherryDark},
    };
    for (const Row& row : rows) {
      // Stops before the null pointer is used. An ASSERT leaves only this helper, so the calling
      // test carries on.
      ASSERT_NE(row.material, nullptr) << row.name;
      EXPECT_TRUE(same(row.material->GetColor("_Color"), row.color)) << row.name << " of world " << world;
      EXPECT_TRUE(same(row.material->GetColor("_EmissionColor"), row.emission)) << row.name << " of world " << world;
    }
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(m.fontMaterials.empty());
    for (const auto& font : m.fontMaterials) {
      EXPECT_EQ(font->GetColor("_OutlineColor"), look.fontOutline.vec4()) << world;
      // The underlay takes the outline's colour; there is no palette field of its own for it.
      EXPECT_EQ(font->GetColor("_UnderlayColor"), look.fontOutline.vec4()) << world;
      EXPECT_EQ(font->GetColor("_SpecularColor"), look.fontSpecular.vec4()) << world;
      EXPECT_EQ(font->GetColor("_ReflectOutlineColor"), look.fontEnvironmentOutline.vec4()) << world;
    }
    // The button material is read from the fixture and not from `m`, since the manager was given
    // that same object.
    EXPECT_EQ(buttons->GetColor("_Color"), look.colorUIButton.vec4()) << world;
    EXPECT_EQ(buttons->GetColor("_EmissionColor"), look.emissiveUIButton.vec4()) << world;
  }

  float BeltOffset() { return SharedMaterials::Get(SharedMaterials::BELT_BED)->mainTextureOffset().y; }
  // How far the belts moved over `frames` frames (the offset wraps within [0, 1)).
  float ScrollOver(int frames) {
    float before = BeltOffset();
    game.StepFrames(frames);
    // The offset falls as the belts run, so the earlier value comes first. Going from 0.1 to 0.9
    // gives -0.8, and subtracting its floor of -1 leaves 0.2. This holds only for moves shorter
    // than one full wrap.
    float moved = before - BeltOffset();
    return moved - std::floor(moved);
  }

  // Declared first, so the harness is built before the other members and destroyed after them.
  testing_support::SceneHarness game;
  engine::Scene* scene = nullptr;
  ViewManager* viewManager = nullptr;
  RunningStage* stage = nullptr;
  std::shared_ptr<engine::UiMaterial> buttons = std::make_shared<engine::UiMaterial>();
};

TEST_F(MaterialManagerTest, SharedMaterialsFollowTheWorldColoursAndShowWorldZerosAfterTheManagerGoes) {
  auto bed = SharedMaterials::Get(SharedMaterials::BELT_BED);
  // Set before the manager exists, because this is the offset it has to put back when it goes.
  bed->SetMainTextureOffset({0.25f, 0.5f});
  MaterialManager& manager = AddManager();
  EXPECT_EQ(manager.cakeMaterial, SharedMaterials::Get(SharedMaterials::CAKE)) << "the views' own materials";
  const Shared shared = SharedOf(manager);
  ExpectWorldColors(shared, 0);

  // The world arrives only as an event; the test never calls the manager directly.
  EventBus::EventManager::SendEvent(EvWorldColorsSet(2));
  ExpectWorldColors(shared, 2);
  // World 7 has no look, so the manager writes world 0's colours. Coming from world 2, they prove
  // that it wrote something instead of keeping the old ones.
  EventBus::EventManager::SendEvent(EvWorldColorsSet(7));
  ExpectWorldColors(shared, 0);
  EXPECT_TRUE(game.log.Contains(engine::LogType::Error, "WORLD DEFINITION NOT FOUND FOR WORLD 7 "));
  // Leaves world 1 on the materials, so the return to world 0 after the destruction is a visible
  // change.
  EventBus::EventManager::SendEvent(EvWorldColorsSet(1));

  GameplayManager::currentStage = stage;
  stage->Set(true, 0);
  viewManager->GoToView(View::Game);
  game.StepFrames(10);
  // The belts have really moved; otherwise the restored offset below would prove nothing.
  EXPECT_NE(bed->mainTextureOffset(), glm::vec2(0.25f, 0.5f));

  engine::Destroy(manager.gameObject());
  // The manager's clean-up is looked at only after a frame has passed since the Destroy call.
  game.StepFrame();
  ExpectWorldColors(shared, 0);
  EXPECT_EQ(bed->mainTextureOffset(), glm::vec2(0.25f, 0.5f)) << "the offsets are back";
  // Nothing listens any more, so the materials keep world 0's colours.
  EventBus::EventManager::SendEvent(EvWorldColorsSet(2));
  ExpectWorldColors(shared, 0);
}

TEST_F(MaterialManagerTest, BeltsScrollAtTheirRateWhileTheStageThatMattersRuns) {
  AddManager();
  struct Case {
    const char* name;
    View view;
    bool simulating;
    int paused;
    float speed;
    bool playingBack;
    bool titleStage;
    float perSecond;
  };
  // The rate is 1.2 per second times the speed, up to 1.8. Speed 1.25 gives 1.5, while speed 4
  // would give 4.8 and is held at 1.8. Playback scrolls even though the stage is not simulating.
  const Case cases[] = {
      {"stopped", View::Game, false, 0, 1, false, false, 0.0f},
      {"paused", View::Game, true, 1, 1, false, false, 0.0f},
      {"speed 1", View::Game, true, 0, 1, false, false, 1.2f},
      {"speed 4 is capped", View::Game, true, 0, 4, false, false, 1.8f},
      {"speed 1.25", View::Game, true, 0, 1.25f, false, false, 1.5f},
      {"playback with no simulating stage", View::Game, false, 0, 1, true, false, 1.2f},
      {"start screen: the game stage does not count", View::StartScreen, true, 0, 1, false, false, 0.0f},
      {"start screen: the title stage runs", View::StartScreen, true, 0, 1, false, true, 1.2f},
  };
  for (const Case& c : cases) {
    // Every row sets the view, the stage and all the static state again, so nothing carries over
    // from the row before.
    viewManager->GoToView(c.view);
    stage->Set(c.simulating, c.paused);
    GameplayManager::speedModifier = c.speed;
    GameplayManager::isPlayingBack = c.playingBack;
    // There is one stage object; titleStage decides whether the game or the title owns it, and the
    // other pointer is null.
    GameplayManager::currentStage = c.titleStage ? nullptr : stage;
    StartManager::titleStageManager = c.titleStage ? stage : nullptr;
    // Thirty frames are half a second, so speed 1 moves the belts by 0.6. The fastest row moves
    // them by 0.9, still below the full wrap at which ScrollOver would lose count.
    EXPECT_NEAR(ScrollOver(30), c.perSecond * 0.5f, 1e-3f) << c.name;
  }
}

TEST_F(MaterialManagerTest, TheBeltOffsetStaysWithinZeroAndOneOverALongRun) {
  AddManager();
  viewManager->GoToView(View::Game);
  GameplayManager::currentStage = stage;
  stage->Set(true, 0);
  GameplayManager::speedModifier = 4;
  // 3000 frames are 50 s, and at 1.8 per second the offset wraps about 90 times. It is checked on
  // each frame because a value outside the range might last for only one.
  for (int frame = 0; frame < 3000; ++frame) {
    game.StepFrame();
    float y = BeltOffset();
    // ASSERT ends the test at the first bad frame instead of reporting thousands.
    ASSERT_GE(y, 0.0f) << frame;
    ASSERT_LT(y, 1.0f) << frame;
  }
}

TEST_F(MaterialManagerTest, TheCurrentLookIsWorldZerosOnTheStartScreenWhateverTheCurrentWorld) {
  // No view has been asked for yet, so the start screen is current and world 2 is ignored.
  GameplayManager::_cw = 2;
  EXPECT_EQ(WorldViewDataManager::GetCurrentWorldViewData()->worldNumber, 0);
  viewManager->GoToView(View::Game);
  EXPECT_EQ(WorldViewDataManager::GetCurrentWorldViewData()->worldNumber, 2);
  GameplayManager::_cw = 9;
  // Drops the earlier log lines, so the error found below comes from this lookup.
  game.log.Clear();
  EXPECT_EQ(WorldViewDataManager::GetCurrentWorldViewData()->worldNumber, 0) << "a world without a look falls back";
  EXPECT_TRUE(game.log.Contains(engine::LogType::Error, "WORLD DEFINITION NOT FOUND FOR WORLD 9 "));
}

TEST_F(MaterialManagerTest, GlyphTextsNameTheColoursOfTheCurrentLook) {
  GameplayManager::_cw = 2;
  // A lambda, so the text is worked out again at each call and follows the change of view below.
  auto frosting = [&] { return GameInput::GlyphManager::GetParameterValue("Color-Frosting", game.inputSystem); };
  std::string title = GameInput::GlyphManager::ToHex(WorldViewDataManager::GetWorldViewData(0)->colorFrosting);
  std::string second = GameInput::GlyphManager::ToHex(WorldViewDataManager::GetWorldViewData(2)->colorFrosting);
  // If both worlds gave the same hex text, the two checks below could not tell them apart.
  ASSERT_NE(title, second);
  EXPECT_EQ(frosting(), title);
  viewManager->GoToView(View::Game);
  // No material manager was added and no colour event was sent: the change of view alone switches
  // the glyph's colour.
  EXPECT_EQ(frosting(), second);
}

}  // namespace
