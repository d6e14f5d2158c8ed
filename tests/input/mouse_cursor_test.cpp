// The tinted hardware cursor: the tint's maths, the blend over physics steps
// on a world change, and the texture's lifetime.

#include "input/mouse_cursor_manager.h"

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/cursor.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/board_input_seams.h"
#include "input/pointer_strip_builder.h"

namespace GameInput {
namespace {

using engine::Color;
using engine::Color32;

// Checks how a world's colour reaches the hardware cursor. The fixture hands one shared colour
// table to the input seams, builds a cursor manager on demand, and reads the outcome back from the
// static engine::Cursor: its texture, hot spot and change count. An EvWorldColorsSet event starts
// a blend, and the tests then move it on by stepping the engine one fixed step at a time. Colours
// are filled in before the cursor is made or the event is sent.
class ColourLook : public IWorldLook {
 public:
  // A world without an entry gets white, which multiplies every pixel by one and so leaves the
  // texture's colours unchanged.
  engine::Color MouseCursorColor(std::int32_t world) const override {
    const auto it = colours.find(world);
    return it == colours.end() ? Color::white() : it->second;
  }
  std::map<std::int32_t, Color> colours;
};

// Counts the physics steps, so a test knows which step retinted.
class StepCounter : public engine::Component {
 public:
  void FixedUpdate() override { ++steps; }
  int steps = 0;
};

class MouseCursorTest : public ::testing::Test {
 protected:
  MouseCursorTest() {
    look->colours[0] = Color(1.0f, 0.5f, 0.25f, 1.0f);
    InputSeams::SetWorldLook(look);
    scene = &engine::SceneManager::CreateScene("CursorTest");
  }
  // The seams and engine::Cursor are static and outlive the fixture, so both are cleared here;
  // otherwise the next test would start with this one's look and tinted texture.
  ~MouseCursorTest() override {
    InputSeams::ResetForTests();
    engine::Cursor::SetCursor(nullptr, {0, 0});
  }

  std::shared_ptr<engine::Texture2D> TwoByTwo() {
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    // Four alphas, 255, 128, 0 and 40, show that a tint touches the colour channels alone.
    texture->SetPixels32({{200, 100, 50, 255}, {255, 255, 255, 128}, {0, 0, 0, 0}, {10, 20, 30, 40}});
    return texture;
  }

  // The object is created inactive and switched on last, so the texture and hot spot are already
  // set when the manager first tints and sets the cursor.
  MouseCursorManager& MakeCursor(std::shared_ptr<engine::Texture2D> texture) {
    engine::GameObject& go = scene->CreateGameObject("Cursor", nullptr, false);
    MouseCursorManager& cursor = go.AddComponent<MouseCursorManager>();
    cursor.cursorTexture = std::move(texture);
    cursor.hotSpot = {3, 4};
    go.SetActive(true);
    return cursor;
  }

  engine::Engine engine;
  // Shared with the seam, so a test can still change the colours after the constructor has
  // registered it.
  std::shared_ptr<ColourLook> look = std::make_shared<ColourLook>();
  engine::Scene* scene = nullptr;
};

TEST_F(MouseCursorTest, TintMultipliesColourKeepsAlphaAndBecomesTheCursor) {
  auto original = TwoByTwo();
  MouseCursorManager& cursor = MakeCursor(original);

  // Created with world 0's colour.
  ASSERT_TRUE(cursor.cursorTextureInst());
  EXPECT_EQ(engine::Cursor::texture(), cursor.cursorTextureInst());
  EXPECT_EQ(engine::Cursor::hotSpot(), glm::vec2(3, 4));
  // 200 × 1.0, 100 × 0.5 and 50 × 0.25 = 12.5, which rounds up to 13.
  EXPECT_EQ(cursor.cursorTextureInst()->GetPixels32()[0], (Color32{200, 50, 13, 255}));

  // The tint's own alpha of 0 must be ignored. The expected pixels also show that tinting starts
  // from the original: its first pixel gives 200 × 0.2 = 40 and 100 × 0.6 = 60, where tinting the
  // earlier result's green of 50 would give 30.
  cursor.TintColors(Color(0.2f, 0.6f, 1.0f, 0.0f));
  const std::shared_ptr<engine::Texture2D>& tinted = cursor.cursorTextureInst();
  ASSERT_NE(tinted, original);
  EXPECT_EQ(tinted->width(), 2);
  EXPECT_EQ(tinted->height(), 2);
  const std::vector<Color32> expected = {{40, 60, 50, 255}, {51, 153, 255, 128}, {0, 0, 0, 0}, {2, 12, 30, 40}};
  EXPECT_EQ(tinted->GetPixels32(), expected);
  EXPECT_EQ(engine::Cursor::texture(), tinted);
  // The scene's texture is left as it was.
  EXPECT_EQ(original->GetPixels32()[0], (Color32{200, 100, 50, 255}));
}

// Records the step number and the colour whenever the cursor's change count moves, then checks the
// spacing, the direction and the end of the blend.
TEST_F(MouseCursorTest, WorldChangeBlendsOverOneSecondRetintingEveryFourthStepAndEndsOnTheColour) {
  look->colours[0] = Color::white();
  look->colours[2] = Color(0.0f, 0.4f, 0.8f, 1.0f);
  auto white = std::make_shared<engine::Texture2D>(2, 2);
  // With white pixels the tinted pixel equals the blend colour itself, so it can be read straight
  // off the cursor.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) white->SetPixel(x, y, Color::white());
  MouseCursorManager& cursor = MakeCursor(white);
  StepCounter& counter = scene->CreateGameObject("Steps").AddComponent<StepCounter>();
  // A few steps before the change, so the blend does not start on step 0.
  for (int i = 0; i < 3; ++i) engine.StepFrame(engine::Time::fixedDeltaTime());

  EventBus::EventManager::SendEvent(EvWorldColorsSet(2));
  const int startStep = counter.steps;
  std::vector<int> retintSteps;
  std::vector<int> reds;
  std::vector<int> greens;
  int changes = engine::Cursor::changeCount();
  // The cap of 200 steps ends the loop if the blend never finishes; the step count below then
  // fails instead of the test hanging.
  while (cursor.blending() && counter.steps - startStep < 200) {
    engine.StepFrame(engine::Time::fixedDeltaTime());
    if (engine::Cursor::changeCount() != changes) {
      changes = engine::Cursor::changeCount();
      retintSteps.push_back(counter.steps - startStep);
      reds.push_back(engine::Cursor::texture()->GetPixels32()[0].r);
      greens.push_back(engine::Cursor::texture()->GetPixels32()[0].g);
    }
  }
  const int steps = counter.steps - startStep;
  EXPECT_GE(steps, 50);
  EXPECT_LE(steps, 51);
  // About 50 steps with a retint every fourth gives 12 or 13, and the exact target at the end can
  // add one more.
  EXPECT_GE(retintSteps.size(), 12u);
  EXPECT_LE(retintSteps.size(), 14u);
  // Four steps apart, but for the exact target at the end.
  for (std::size_t i = 1; i + 1 < retintSteps.size(); ++i) EXPECT_EQ(retintSteps[i] - retintSteps[i - 1], 4) << i;
  // From white to (0, 0.4, 0.8), red falls from 255 to 0 and green from 255 to 102, so neither may
  // rise between two retints.
  for (std::size_t i = 1; i < reds.size(); ++i) {
    EXPECT_LE(reds[i], reds[i - 1]);
    EXPECT_LE(greens[i], greens[i - 1]);
  }
  EXPECT_EQ(engine::Cursor::texture()->GetPixels32()[0], Color32::From(Color(0.0f, 0.4f, 0.8f, 1.0f)));
  EXPECT_EQ(cursor.targetColor(), Color(0.0f, 0.4f, 0.8f, 1.0f));

  // Nothing more once the blend is over.
  for (int i = 0; i < 10; ++i) engine.StepFrame(engine::Time::fixedDeltaTime());
  // Here changes still holds the count at the last retint seen in the loop.
  EXPECT_EQ(engine::Cursor::changeCount(), changes);
}

TEST_F(MouseCursorTest, SecondChangeMidBlendStartsFromThePreviousTarget) {
  look->colours[0] = Color::white();
  look->colours[1] = Color(1.0f, 0.0f, 0.0f, 1.0f);
  look->colours[2] = Color(0.0f, 0.0f, 1.0f, 1.0f);
  MouseCursorManager& cursor = MakeCursor(engine::Textures::White());
  EventBus::EventManager::SendEvent(EvWorldColorsSet(1));
  for (int i = 0; i < 10; ++i) engine.StepFrame(engine::Time::fixedDeltaTime());
  EventBus::EventManager::SendEvent(EvWorldColorsSet(2));
  // The first retint of the new blend is at its start: the previous target, red.
  const int changes = engine::Cursor::changeCount();
  // Retints come every fourth step, so four steps are enough to meet the next one wherever the
  // count stands.
  for (int i = 0; i < 4 && engine::Cursor::changeCount() == changes; ++i)
    engine.StepFrame(engine::Time::fixedDeltaTime());
  // Without a new retint the pixel read next would still belong to the first blend.
  ASSERT_GT(engine::Cursor::changeCount(), changes);
  const Color32 first = engine::Cursor::texture()->GetPixels32()[0];
  // Bounds rather than exact values leave room for a few steps of progress. They still tell the
  // two starts apart: ten steps into a one-second blend from white to red, blue would still be
  // well above 55.
  EXPECT_GE(first.r, 200);
  EXPECT_LE(first.b, 55);
  while (cursor.blending()) engine.StepFrame(engine::Time::fixedDeltaTime());
  EXPECT_EQ(engine::Cursor::texture()->GetPixels32()[0], (Color32{0, 0, 255, 255}));
}

TEST_F(MouseCursorTest, DestructionReleasesTheTintedTextureAndStopsListening) {
  MouseCursorManager& cursor = PointerStrip::AddMouseCursor(*scene);
  ASSERT_TRUE(cursor.cursorTextureInst());
  EXPECT_EQ(cursor.cursorTextureInst()->width(), PointerStrip::CURSOR_SIZE);
  EXPECT_EQ(engine::Cursor::hotSpot(), glm::vec2(0, 0));
  // A weak pointer watches the texture without keeping it alive, so it expires once the manager
  // and engine::Cursor have both let go.
  std::weak_ptr<engine::Texture2D> tinted = cursor.cursorTextureInst();

  // The cursor reference dangles from here on, so the checks below use the weak pointer and
  // engine::Cursor.
  engine::DestroyImmediate(cursor.gameObject());
  engine.StepFrame(engine::Time::fixedDeltaTime());
  EXPECT_TRUE(tinted.expired());
  EXPECT_EQ(engine::Cursor::texture(), nullptr);
  const int changes = engine::Cursor::changeCount();
  EventBus::EventManager::SendEvent(EvWorldColorsSet(1));
  engine.StepFrame(engine::Time::fixedDeltaTime());
  EXPECT_EQ(engine::Cursor::changeCount(), changes);
}

}  // namespace
}  // namespace GameInput
