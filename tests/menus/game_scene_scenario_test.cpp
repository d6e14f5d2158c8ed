// The game scene as the player has it: a test menu over a test popup, opened
// and closed in both orders through the keyboard and the touch screen, with
// the game's own input stack, scrim, sound effects and world look.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "input/input_manager.h"
#include "menus/menu_builders.h"
#include "presentation/scrim_controller.h"
#include "presentation/sound_effect_manager.h"
#include "tests/menus/menus_fixture.h"
#include "tests/support/scene_harness.h"

namespace menus_test {
namespace {

using engine::Key;

// Both classes are empty, so the checks below run on what the base controllers do by themselves.
class PlainPopup : public PopupWindowController {};
class PlainMenu : public MenuControllerBase {};

class GameSceneMenusTest : public ::testing::Test {
 protected:
  // Resets the menu hooks before the scene boots, so nothing a previous test installed is in place
  // while the game loads. A failed ASSERT here returns early with the pointers still null, and
  // gtest then skips the test body, so the tests can dereference them freely.
  void SetUp() override {
    MenuServices::ResetForTests();
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepSeconds(1.0);
    ASSERT_NE(SoundEffectManager::instance(), nullptr);
    scrim = ScrimController::instance();
    ASSERT_NE(scrim, nullptr);
    engine::Scene& scene = *engine::SceneManager::GetActiveScene();
    engine::RectTransform& canvas = MenuBuilders::AddOrientationCanvas(scene, "Test Menus", MenuBuilders::kMenuCanvasOrder);
    engine::RectTransform& portrait = *canvas.transform().Find("Portrait")->gameObject().GetComponent<engine::RectTransform>();
    popup = &MenuBuilders::AddPopup<PlainPopup>(portrait, "Test Popup");
    menu = &MenuBuilders::AddMenu<PlainMenu>(portrait, "Test Menu");
    MenuBuilders::AddMenuEntry(*menu, "UI/Menu/Resume", [this] { ++resumed; });
    MenuBuilders::AddMenuEntry(*menu, "UI/Menu/Options");
    // Taken after both windows are built but before either is shown, so it is the handler that
    // must own input again once both have closed.
    underneath = input().GetCurrentController();
  }
  void TearDown() override { MenuServices::ResetForTests(); }
  GameInput::InputManager& input() { return GameInput::InputManager::instance(); }
  // Press and release fall in separate frames, so the game sees one whole frame with the key held
  // before it goes up.
  void Tap(Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }
  // Adds each source's playing state as 0 or 1. A null entry stops at the first operand and counts
  // as 0.
  int PlayingSources() {
    int n = 0;
    for (const auto& source : SoundEffectManager::instance()->audioSources()) n += source && source->isPlaying();
    return n;
  }

  testing_support::SceneHarness game;
  ScrimController* scrim = nullptr;
  PlainPopup* popup = nullptr;
  PlainMenu* menu = nullptr;
  GameInput::IInputHandler* underneath = nullptr;
  int resumed = 0;
};

TEST_F(GameSceneMenusTest, AMenuOverAPopupClosesInBothOrders) {
  // Upper first: the cancel key closes the menu, then the popup.
  popup->ShowPopup();
  game.StepFrame();
  menu->ShowPopup();
  // No frame is stepped between ShowPopup and this check, so the sound has to start inside the
  // call itself.
  EXPECT_GT(PlayingSources(), 0) << "the menu opens with its confirm sound";
  game.StepSeconds(0.4);
  EXPECT_EQ(input().GetCurrentController(), menu);
  // Two windows are open but the scrim has one use: the menu takes it and the plain popup takes
  // none. That is why the count is already 0 below, when only the menu has closed.
  EXPECT_EQ(scrim->uses(), 1);
  Tap(Key::Backspace);
  EXPECT_FALSE(menu->isOpen());
  EXPECT_TRUE(popup->isOpen());
  EXPECT_EQ(input().GetCurrentController(), popup);
  EXPECT_EQ(scrim->uses(), 0);
  Tap(Key::Backspace);
  EXPECT_FALSE(popup->isOpen());
  EXPECT_EQ(input().GetCurrentController(), underneath);

  // Lower first: a view change closes both; neither hears a later press.
  popup->ShowPopup();
  game.StepFrame();
  menu->ShowPopup();
  game.StepSeconds(0.4);
  // Cleared just before the close, so the count of one covers only what closing the covered popup
  // logs.
  game.log.Clear();
  popup->ClosePopup();
  EXPECT_EQ(game.log.Count(engine::LogType::Warning), 1u) << "released below the top";
  EXPECT_EQ(input().GetCurrentController(), menu);
  // Down leaves the default button and Up returns to it, so Return lands on the first entry and
  // resumed goes from 0 to 1. The popup closed earlier takes none of these presses.
  Tap(Key::DownArrow);
  EXPECT_NE(menu->currentButton(), menu->defaultButton.get());
  Tap(Key::UpArrow);
  EXPECT_EQ(menu->currentButton(), menu->defaultButton.get());
  Tap(Key::Return);
  EXPECT_EQ(resumed, 1);
  menu->ClosePopup();
  // Input passes straight to the original handler, because the popup between them has already
  // given up its place.
  EXPECT_EQ(input().GetCurrentController(), underneath);
  // The window object is still switching off after ClosePopup returns, so its active state is
  // checked only after half a second.
  game.StepSeconds(0.5);
  EXPECT_FALSE(menu->_window->activeSelf());
  EXPECT_EQ(scrim->uses(), 0);
}

TEST_F(GameSceneMenusTest, ATapOnAnEntryUsesItAndATapOnTheDimmedAreaClosesTheMenu) {
  menu->ShowPopup();
  game.StepSeconds(0.5);
  game.input.Touch(270, 480);  // the first entry, at the centre
  game.StepFrame();
  game.input.Lift();
  game.StepFrame();
  EXPECT_EQ(resumed, 1);
  // The entry's action only counts, so using it leaves the menu open, which the second tap needs
  // in order to have something to close.
  EXPECT_TRUE(menu->isOpen());
  game.input.Touch(40, 60);  // the scrim, in a corner
  game.StepFrame();
  game.input.Lift();
  game.StepFrame();
  EXPECT_FALSE(menu->isOpen());
  EXPECT_EQ(input().GetCurrentController(), underneath);
}

}  // namespace
}  // namespace menus_test
