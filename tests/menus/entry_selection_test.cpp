// Entry selection by build and controller: what a pointer and the navigation
// actions select, and whether selection plays the hover sound and waves the
// label. Touches go through the engine's pointer into the UI.
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "menus/animate_text.h"
#include "menus/menu_button.h"
#include "menus/select_components.h"
#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using engine::Key;

// Checks how menu entries react to pointers, navigation keys and touches on phone and desktop
// builds. Each row of a table names a build, the controller used last and an event, with the
// expected selection, hover sound and label wave; one loop opens a fresh menu per row and
// compares. Further tests cover a touch, the left and right actions of an entry, and the two
// components that select an object on highlight or on enable. The fixture starts as a phone build,
// so desktop checks must switch it first.
struct SelectionCase {
  bool mobile;
  engine::ControllerKind lastController;
  const char* event;  // "enter": pointer enters the second entry; "down": the down action
  bool selectionChanges;
  bool hover;
  bool wave;
};

TEST_F(MenusTest, SelectionDependsOnTheBuildAndTheLastController) {
  using K = engine::ControllerKind;
  // The down action moves the selection on both builds, but the sound and the wave come on desktop
  // only. A pointer entering selects only on desktop with the mouse last, so a resting pointer
  // cannot steal the selection from the keyboard.
  const std::vector<SelectionCase> cases = {
      {true, K::Mouse, "enter", false, false, false},  {true, K::Keyboard, "down", true, false, false},
      {false, K::Mouse, "enter", true, true, true},    {false, K::Keyboard, "enter", false, false, false},
      {false, K::Keyboard, "down", true, true, true},
  };
  int n = 0;
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(std::string(c.mobile ? "phone " : "desktop ") + c.event +
                 (c.lastController == K::Mouse ? " after the mouse" : " after the keyboard"));
    KWB::SetPhoneBuildForTests(c.mobile);
    RecordingMenu& menu = Menu("Sel" + std::to_string(n++), {"A", "B"});
    menu.ShowPopup();
    game.StepFrame();
    if (c.lastController == K::Mouse) {
      game.input.MovePointer(10, 10);
    } else {
      // Press and release both come before the single frame below, which is enough to make the
      // keyboard the last active controller, as the assertion confirms.
      game.input.PressKey(Key::Z);
      game.input.ReleaseKey(Key::Z);
    }
    game.StepFrame();
    ASSERT_EQ(game.inputSystem.GetLastActiveController()->kind, c.lastController);
    // Cleared after the setup, so that only sounds from the event under test are counted.
    sounds.clear();
    MenuButton& second = Entry(menu, 1);
    if (std::string(c.event) == "enter") {
      engine::PointerEventData e;
      // The handler is called directly, because moving the real pointer would make the mouse the
      // last controller and spoil the keyboard row.
      second.OnPointerEnter(e);
    } else {
      Tap(Key::DownArrow);
    }
    EXPECT_EQ(menu.currentButton() == &second, c.selectionChanges);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundEffectType::Hover), c.hover ? 1 : 0);
    AnimateText* wave = second.gameObject().GetComponentInChildren<AnimateText>(true);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->animating(), c.wave);
    menu.ClosePopup();
  }
}

TEST_F(MenusTest, ATouchOnAnEntryUsesIt) {
  RecordingMenu& menu = Menu("Menu", {"A", "B"});
  menu.ShowPopup();
  game.StepSeconds(0.4);
  // The 540 x 960 window shows the 1080 x 1920 canvas at half size: the second
  // entry sits 190 canvas units (95 points) below the centre.
  game.input.Touch(270, 480 + 95);
  game.StepFrame();
  game.input.Lift();
  game.StepFrame();
  EXPECT_EQ(used, (std::vector<std::string>{"B"}));
  EXPECT_EQ(sounds.back(), SoundEffectType::UIConfirm);
  EXPECT_EQ(menu.currentButton(), &Entry(menu, 0)) << "on the phone a touch does not move the selection";
}

TEST_F(MenusTest, UseLeftPlaysItsSoundOnlyWithABoundAction) {
  RecordingMenu& menu = Menu("Menu", {"A"});
  MenuButton& entry = Entry(menu, 0);
  sounds.clear();
  // Nothing is bound to the left action, so it must stay silent.
  entry.UseLeft();
  EXPECT_TRUE(sounds.empty());
  int rights = 0;
  entry.onRight.AddListener([&] { ++rights; });
  entry.soundEffect = SoundEffectType::PanRight;
  entry.UseRight();
  // One sound in all, the one set on the entry, for one run of the bound action.
  EXPECT_EQ(sounds, (std::vector<SoundEffectType>{SoundEffectType::PanRight}));
  EXPECT_EQ(rights, 1);
}

TEST_F(MenusTest, SelectOnHighlightAndSelectOnEnable) {
  using namespace engine;
  GameObject& a = CreateUiObject("A", *canvas);
  Button& button = a.AddComponent<Button>();
  a.AddComponent<Image>();
  a.AddComponent<SelectOnHighlight>();
  PointerEventData e;
  a.GetComponent<SelectOnHighlight>()->OnPointerEnter(e);
  EXPECT_EQ(Selected(), nullptr) << "not on the phone build";

  KWB::SetPhoneBuildForTests(false);
  // The same call as before with only the build changed, so the build alone decides the result.
  a.GetComponent<SelectOnHighlight>()->OnPointerEnter(e);
  EXPECT_EQ(Selected(), &a);
  button.OnPointerEnter(e);
  EXPECT_TRUE(button.isPointerInside());
  EventSystem::current()->SetSelectedGameObject(nullptr);
  EXPECT_FALSE(button.isPointerInside()) << "deselection clears the highlight";

  GameObject& b = CreateUiObject("B", *canvas);
  // Switched off before the component is added, so that _selectable is already set when the object
  // is enabled and the selection happens.
  b.SetActive(false);
  Button& other = b.AddComponent<Button>();
  b.AddComponent<SelectOnEnable>()._selectable = &other;
  b.SetActive(true);
  EXPECT_EQ(Selected(), &b);
}

}  // namespace
}  // namespace menus_test
