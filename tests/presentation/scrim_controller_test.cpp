// The scrim's use count, its fades on unscaled time and its press rule.
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "presentation/scrim_controller.h"
#include "tests/presentation/presentation_fixture.h"

namespace presentation_test {
namespace {

using engine::GameObject;

// Checks the scrim without drawing: the tests read the image's enabled flag and the material's
// values while stepping frames by hand. The 200 by 200 UI screen and the pointer at its centre
// make every press land on the full-screen image.
class ScrimTest : public PresentationTest {
 protected:
  ScrimTest() {
    Look(0, Rgb(1, 1, 1), Rgb(0, 0, 0)).scrimColor = engine::Color(0.2f, 0.4f, 0.6f, 0.1f);
    engine::UiScreen::Set({200, 200}, {0, 0, 200, 200}, 96);
    GameObject& canvasObject = scene->CreateGameObject("Scrim Canvas");
    canvasObject.SetActive(false);
    auto& root = canvasObject.AddComponent<engine::RectTransform>();
    canvasObject.AddComponent<engine::Canvas>().sortingOrder = 10;
    GameObject& imageObject = engine::CreateUiObject("Scrim", root);
    auto& rect = *imageObject.GetComponent<engine::RectTransform>();
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
    image = &imageObject.AddComponent<engine::Image>();
    image->SetEnabled(false);
    scrim = &canvasObject.AddComponent<ScrimController>();
    scrim->scrimImage = engine::Ref<engine::Image>(image);
    canvasObject.SetActive(true);
    events = &scene->CreateGameObject("Events").AddComponent<engine::EventSystem>();
    events->SetPointerPosition({100, 100});
  }
  // The time scale is global and one test sets it to 0. Restoring it in the destructor also covers
  // a test that ends early on a failed assertion.
  ~ScrimTest() override { engine::Time::SetTimeScale(1.0f); }

  float Size() { return scrim->material()->GetFloat("_Size"); }
  glm::vec4 Tint() { return scrim->material()->GetColor("_MultiplyColor"); }
  // At rest the material holds its full-strength values whether the scrim is shown or hidden, so
  // the enabled flag alone tells the two apart.
  void ExpectAtRest(bool shown) {
    EXPECT_EQ(image->enabled(), shown);
    EXPECT_FLOAT_EQ(Size(), 2.0f);
    EXPECT_NEAR(Tint().g, 0.4f, 1e-5f);
    EXPECT_FALSE(scrim->fading());
  }
  // No frame passes between the two calls, so a press directly after an activation falls in that
  // activation's frame.
  void Press() {
    events->PointerDown();
    events->PointerUp();
  }

  engine::Image* image = nullptr;
  ScrimController* scrim = nullptr;
  engine::EventSystem* events = nullptr;
};

// The use count goes 1, 2, 1, 0, and only the steps from 0 to 1 and from 1 to 0 start a fade.
TEST_F(ScrimTest, TheLastUserToLetGoFadesItOutOnUnscaledTime) {
  scrim->SetScrimActive(true);  // A
  EXPECT_TRUE(image->enabled());
  EXPECT_FLOAT_EQ(Size(), 0.0f) << "the first activation fades in";
  Run(0.4);
  ExpectAtRest(true);
  scrim->SetScrimActive(true);  // B
  ExpectAtRest(true);
  scrim->SetScrimActive(false);  // A
  Run(0.4);
  ExpectAtRest(true);
  EXPECT_EQ(scrim->uses(), 1);

  // Paused play: the fade still runs.
  engine::Time::SetTimeScale(0.0f);
  scrim->SetScrimActive(false);  // B
  Run(0.15);
  EXPECT_TRUE(image->enabled());
  // Halfway from 2 to 0 after 0.15 seconds; by 0.35 seconds the fade must be over.
  EXPECT_NEAR(Size(), 1.0f, 0.15f);
  EXPECT_GT(Tint().r, 0.2f);
  Run(0.2);
  ExpectAtRest(false);
  EXPECT_EQ(scrim->uses(), 0);
}

TEST_F(ScrimTest, AnActivationDuringTheFadeOutShowsItFullyAtOnce) {
  scrim->SetScrimActive(true);
  Run(0.4);
  scrim->SetScrimActive(false);
  Run(0.1);
  EXPECT_LT(Size(), 2.0f);
  scrim->SetScrimActive(true);
  ExpectAtRest(true);
  // The longer run catches a cancelled fade-out that still hides the image when its time is up.
  Run(0.5);
  ExpectAtRest(true);
}

TEST_F(ScrimTest, ASecondUserDuringTheFadeInNeverLeavesItHalfDimmed) {
  scrim->SetScrimActive(true);
  Run(0.1);
  EXPECT_GT(Size(), 0.0f);
  EXPECT_LT(Size(), 2.0f);
  // The second use jumps to full strength instead of waiting for the running fade.
  scrim->SetScrimActive(true);
  ExpectAtRest(true);
  // The first user lets go; the second still needs it at full strength.
  scrim->SetScrimActive(false);
  Run(0.4);
  ExpectAtRest(true);
  EXPECT_EQ(scrim->uses(), 1);
}

// The count must stay at 0. If it fell to -1, the next activation would bring it only to 0 and the
// pair below would not work.
TEST_F(ScrimTest, ADeactivationWithoutAUserIsIgnoredWithAWarning) {
  engine::LogCapture log;
  scrim->SetScrimActive(false);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Scrim deactivated"));
  EXPECT_EQ(scrim->uses(), 0);
  // The next pair still shows and hides it.
  scrim->SetScrimActive(true);
  Run(0.4);
  ExpectAtRest(true);
  scrim->SetScrimActive(false);
  Run(0.4);
  ExpectAtRest(false);
}

// Each activation replaces the stored action, even with none, so a stays at 1 once b's action is
// set. Ignoring the activation frame keeps the press that raised the scrim from also triggering
// its action.
TEST_F(ScrimTest, APressRunsTheLatestActivationsActionButNotInItsFrame) {
  int a = 0, b = 0;
  scrim->SetScrimActive(true, [&] { ++a; });
  Press();
  EXPECT_EQ(a, 0) << "ignored in the activation frame";
  Frame();
  Press();
  EXPECT_EQ(a, 1) << "reached through the image on the scrim's canvas";

  scrim->SetScrimActive(true, [&] { ++b; });
  Frame();
  Press();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);

  // An activation without an action clears it.
  scrim->SetScrimActive(true);
  Frame();
  Press();
  EXPECT_EQ(a + b, 2);
  // Setting the action directly is not an activation, so the press works without a frame in
  // between.
  scrim->SetOnClickCallback([&] { ++a; });
  Press();
  EXPECT_EQ(a, 2);
}

}  // namespace
}  // namespace presentation_test
