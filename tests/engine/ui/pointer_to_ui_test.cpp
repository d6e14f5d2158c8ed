#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_frame_hook.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/pointer_to_ui.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

class PointerToUiTest : public UiFixture {
 protected:
  PointerToUiTest() {
    GameObject& go = scene.CreateGameObject("EventSystem");
    go.AddComponent<EventSystem>();
    go.AddComponent<PointerToUi>();
    // A window of 960 x 540 points drawn at twice the pixels (the canvas's 1920 x 1080).
    input.SetSurfaceSize({960, 540}, {1920, 1080});
    Image& face = ImageRect("button", root(), {100, 50});
    Button& button = face.gameObject().AddComponent<Button>();
    button.onClick.AddListener([this] { clicks.push_back("click"); });
  }

  InputSystem input{InputActionTable{}};
  ScriptedInput fingers{input};
  InputFrameHook hook{engine, input};
  std::vector<std::string> clicks;
};

// Window points count from the top left, the UI's pixels from the bottom left.
TEST_F(PointerToUiTest, ATouchInWindowPointsPressesTheButtonUnderItInUiPixels) {
  fingers.Touch(480, 270);  // the window's centre: the button
  engine.StepFrame();
  EXPECT_EQ(EventSystem::current()->pointerPosition(), glm::vec2(960, 540));
  fingers.Lift();
  engine.StepFrame();
  EXPECT_EQ(clicks, std::vector<std::string>{"click"});

  fingers.Touch(480, 10);  // near the top: the UI's y is near 1080, off the button
  engine.StepFrame();
  EXPECT_EQ(EventSystem::current()->pointerPosition(), glm::vec2(960, 1060));
  fingers.Lift();
  engine.StepFrame();
  EXPECT_EQ(clicks.size(), 1u);
}

// The hover follows in Update; a press handled in the input step already
// finds the button through IsUiAt.
TEST_F(PointerToUiTest, ATouchLandingOnAButtonIsUiAtInTheSameInputStep) {
  bool pressed = false;
  bool uiAtPress = false;
  bool hoveredAtPress = true;
  // After the input step of the same phase, before any Update.
  const Engine::HookId id = engine.AddFrameHook(FramePhase::Input, [&] {
    if (!input.GetPointerButtonDown(0)) return;
    pressed = true;
    uiAtPress = EventSystem::IsUiAt(input.pointerScreenPosition());
    hoveredAtPress = EventSystem::current()->IsPointerOverGameObject();
  }, 1);
  fingers.Touch(480, 270);
  engine.StepFrame();
  engine.RemoveFrameHook(id);
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(uiAtPress);
  EXPECT_FALSE(hoveredAtPress);
}

}  // namespace
}  // namespace engine
