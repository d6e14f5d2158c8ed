// The popup and menu framework on the real input dispatcher: opening and
// closing, covered menus, routing of the actions, links between entries.
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "menus/menu_button.h"
#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using Id = GameInput::InputActionId;
using engine::Key;

// A snapshot of what opening or closing a popup can change: sounds played, uses of the scrim,
// ownership of the input, view subscriptions and the open flag. Taking one before and one after a
// redundant call shows whether the call had a side effect.
struct Observed {
  std::size_t sounds;
  int scrimUses;
  bool onTop;
  std::size_t subscriptions;
  bool open;
};

TEST_F(MenusTest, ShowingAnOpenPopupAndClosingAClosedOneChangeNothing) {
  RecordingPopup& popup = Popup("Popup");
  RecordingMenu& menu = Menu("Menu", {"A", "B"});
  // Both are cast to the base class so that one loop can run the same calls on a plain popup and
  // on a menu.
  for (PopupWindowController* p : {static_cast<PopupWindowController*>(&popup), static_cast<PopupWindowController*>(&menu)}) {
    SCOPED_TRACE(p->gameObject().name());
    auto observe = [&] {
      return Observed{sounds.size(), scrimUses, input().GetCurrentController() == p, ViewSubscriptions(), p->isOpen()};
    };
    const Observed closed = observe();
    p->ClosePopup();
    Observed again = observe();
    // std::tie compares the fields one by one, so the struct needs no comparison operator of its
    // own.
    EXPECT_EQ(std::tie(again.sounds, again.scrimUses, again.onTop, again.subscriptions, again.open),
              std::tie(closed.sounds, closed.scrimUses, closed.onTop, closed.subscriptions, closed.open));

    p->ShowPopup();
    const Observed open = observe();
    EXPECT_TRUE(open.open);
    EXPECT_TRUE(open.onTop);
    // An open popup listens for view changes through exactly one subscription, which its closing
    // has to give back.
    EXPECT_EQ(open.subscriptions, closed.subscriptions + 1);
    p->ShowPopup();
    again = observe();
    EXPECT_EQ(std::tie(again.sounds, again.scrimUses, again.onTop, again.subscriptions, again.open),
              std::tie(open.sounds, open.scrimUses, open.onTop, open.subscriptions, open.open));
    p->ClosePopup();
    p->ClosePopup();
    again = observe();
    // Sounds are left out because the opening may have added one. The input owner is checked on
    // its own below.
    EXPECT_EQ(std::tie(again.scrimUses, again.subscriptions, again.open),
              std::tie(closed.scrimUses, closed.subscriptions, closed.open));
    EXPECT_EQ(input().GetCurrentController(), nullptr);
  }
  // Although each call was made at least twice, each hook ran once. The popup loses the input
  // before it is told to hide.
  EXPECT_EQ(popup.calls, (std::vector<std::string>{"show", "gained", "lost", "hide"}));
  EXPECT_EQ(menu.calls, (std::vector<std::string>{"showMenu", "select A other", "hideMenu"}));
  // The list spans both windows, so the two openings and closings together played a single sound.
  EXPECT_EQ(sounds, (std::vector<SoundEffectType>{SoundEffectType::UIConfirm}));
}

TEST_F(MenusTest, AMenuOverAMenuFadesTheLowerOneOutAndBackIn) {
  RecordingMenu& lower = Menu("Lower", {"L1", "L2"});
  RecordingMenu& upper = Menu("Upper", {"U1"});
  lower.ShowPopup();
  game.StepSeconds(0.4);
  EXPECT_FLOAT_EQ(lower.canvasGroup->alpha, 1.0f);
  EXPECT_EQ(Selected(), &Entry(lower, 0).gameObject());

  upper.ShowPopup();
  // This is in the middle of the fade, so the window still has to be active. It may be switched
  // off only when its alpha has reached 0.
  game.StepSeconds(0.15);
  EXPECT_GT(lower.canvasGroup->alpha, 0.2f);
  EXPECT_LT(lower.canvasGroup->alpha, 0.8f);
  EXPECT_TRUE(lower._window->activeSelf());
  game.StepSeconds(0.2);
  EXPECT_FLOAT_EQ(lower.canvasGroup->alpha, 0.0f);
  EXPECT_FALSE(lower._window->activeSelf());
  // A covered menu is hidden but not closed, which is why it can come back without another
  // ShowPopup.
  EXPECT_TRUE(lower.isOpen());

  // The scrim's click belongs to the menu on top.
  ASSERT_TRUE(scrimClick);
  scrimClick();
  EXPECT_FALSE(upper.isOpen());
  EXPECT_TRUE(lower._window->activeSelf());
  // The selection returns to the entry that was selected before the menu was covered, in the same
  // call that closes the upper one.
  EXPECT_EQ(Selected(), &Entry(lower, 0).gameObject());
  game.StepSeconds(0.4);
  EXPECT_FLOAT_EQ(lower.canvasGroup->alpha, 1.0f);
  EXPECT_FALSE(upper._window->activeSelf());
  // The lower menu is on top again, so the same kind of click now closes that one.
  scrimClick();
  EXPECT_FALSE(lower.isOpen());
  // The counts follow the steps: lower opens 1, upper opens 2, upper closes 1, lower closes 0. The
  // scrim is released when the last user leaves.
  EXPECT_EQ(scrimHistory, (std::vector<int>{1, 2, 1, 0}));
}

// (kind, suppressMenu, action) -> menu request sent, closed, hook called, sound.
struct RoutingCase {
  const char* kind;
  bool suppress;
  int action;
  bool menuRequest;
  bool closed;
  bool hook;
  std::vector<SoundEffectType> sounds;
};

TEST_F(MenusTest, ActionsAreRoutedByPopupKindAndMenuSuppression) {
  // A plain popup stays open on MENU and sends the request unless it suppresses it, while a menu
  // also closes. UICANCEL closes both kinds, but the menu alone plays a sound. The hook runs in
  // every row, also for actions that have no other effect.
  const std::vector<RoutingCase> cases = {
      {"popup", false, Id::MENU, true, false, true, {}},
      {"popup", true, Id::MENU, false, false, true, {}},
      {"popup", false, Id::UICANCEL, false, true, true, {}},
      {"popup", false, Id::UICONFIRM, false, false, true, {}},
      {"menu", false, Id::MENU, true, true, true, {SoundEffectType::UICancel}},
      {"menu", false, Id::UICANCEL, false, true, true, {SoundEffectType::UICancel}},
      {"menu", false, Id::UICONFIRM, false, false, true, {SoundEffectType::UIConfirm}},
      {"menu", false, Id::UIDOWN, false, false, true, {}},
      {"menu", false, Id::CREATECONVEYOR, false, false, true, {}},
  };
  int n = 0;
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " action " + std::to_string(c.action) + (c.suppress ? " suppressed" : ""));
    PopupWindowController* p = nullptr;
    // The two recorders keep their own call lists, so the list is reached through a pointer chosen
    // together with the popup.
    std::vector<std::string>* calls = nullptr;
    if (std::string(c.kind) == "popup") {
      RecordingPopup& popup = Popup("P" + std::to_string(n++));
      popup.suppress = c.suppress;
      p = &popup;
      calls = &popup.calls;
    } else {
      RecordingMenu& menu = Menu("M" + std::to_string(n++), {"A"});
      p = &menu;
      calls = &menu.calls;
    }
    p->ShowPopup();
    // What the opening recorded is cleared here, so that the checks see the effects of the press
    // alone.
    sounds.clear();
    calls->clear();
    game.events.Clear();
    GameInput::InputButtonEvent press;
    press.actionId = c.action;
    // The press is handed straight to the handler interface, so the result does not depend on the
    // dispatcher or on a key binding.
    static_cast<GameInput::IInputHandler*>(p)->OnInputButtonDown(press);
    EXPECT_EQ(game.events.Count("EvMainMenuRequest"), c.menuRequest ? 1u : 0u);
    EXPECT_EQ(!p->isOpen(), c.closed);
    // The hook has to be the first call recorded, before anything that closing the popup adds. The
    // check for an empty list guards front.
    EXPECT_EQ(!calls->empty() && calls->front() == "down " + std::to_string(c.action), c.hook);
    EXPECT_EQ(sounds, c.sounds);
    // Leaves nothing open for the next case. For a popup that the press has already closed, this
    // does nothing.
    p->ClosePopup();
  }
}

TEST_F(MenusTest, ThePressesOfThePlayerReachOnlyTheMenuOnTop) {
  RecordingMenu& menu = Menu("Menu", {"A", "B", "C"});
  menu.ShowPopup();
  game.StepFrame();
  // From here the presses pass through the real dispatcher: down moves from A to B, Return uses B,
  // and Backspace closes the menu.
  Tap(Key::DownArrow);
  EXPECT_EQ(menu.currentButton(), &Entry(menu, 1));
  Tap(Key::Return);
  EXPECT_EQ(used, (std::vector<std::string>{"B"}));
  Tap(Key::Backspace);
  EXPECT_FALSE(menu.isOpen());
  EXPECT_EQ(sounds.back(), SoundEffectType::UICancel);
}

// Entries 0..n-1 with the given down links (-1: none) and active flags.
struct LinkCase {
  const char* name;
  // The position in the list is the entry and the value is the entry below it, so {1, -1} means
  // that 0 leads to 1 and that 1 leads nowhere.
  std::vector<int> down;
  std::vector<bool> active;
  int from;
  int expected;  // -1: none
};

TEST_F(MenusTest, LinkWalksSkipInactiveEntriesAndAlwaysEnd) {
  // The loops test that a walk ends. In the last case it goes from 0 to 1, 2 and 1 again without
  // meeting its start, so watching for the start alone would not stop it. An active start reached
  // through a loop is a valid result.
  const std::vector<LinkCase> cases = {
      {"missing link", {1, -1}, {true, true}, 1, -1},
      {"over inactive entries", {1, 2, 3, -1}, {true, false, false, true}, 0, 3},
      {"all-inactive loop back to an inactive start", {1, 2, 0}, {false, false, false}, 0, -1},
      {"loop back to an active start", {1, 2, 0}, {true, false, false}, 0, 0},
      {"loop that never returns to the start", {1, 2, 1}, {true, false, false}, 0, -1},
  };
  int n = 0;
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < c.down.size(); ++i) labels.push_back("E" + std::to_string(i));
    RecordingMenu& menu = Menu("Links" + std::to_string(n++), labels);
    // The menu opens while its entries are still active, so it has a selected entry before the
    // links and flags are changed.
    menu.ShowPopup();
    std::vector<MenuButton*> e;
    for (std::size_t i = 0; i < c.down.size(); ++i) e.push_back(&Entry(menu, static_cast<int>(i)));
    for (std::size_t i = 0; i < e.size(); ++i) {
      e[i]->navigationInfo.selectOnDown = c.down[i] < 0 ? nullptr : e[static_cast<std::size_t>(c.down[i])];
      e[i]->gameObject().SetActive(c.active[i]);
    }
    // This call only looks for the entry. SelectNextButtonDown below also moves the selection to
    // it, and leaves the selection as it was when nothing is found.
    MenuButton* found = e[static_cast<std::size_t>(c.from)]->GetNextButtonDown();
    EXPECT_EQ(found, c.expected < 0 ? nullptr : e[static_cast<std::size_t>(c.expected)]);
    MenuButton* before = menu.currentButton();
    e[static_cast<std::size_t>(c.from)]->SelectNextButtonDown();
    EXPECT_EQ(menu.currentButton(), c.expected < 0 ? before : e[static_cast<std::size_t>(c.expected)]);
    menu.ClosePopup();
  }
}

TEST_F(MenusTest, AnInactiveDefaultButtonSelectsTheFirstActiveEntryBelowItOrNothing) {
  RecordingMenu& menu = Menu("Menu", {"A", "B", "C"});
  // Switched off before the opening, because that is when the default entry is chosen. The walk
  // then goes from A over B to C.
  Entry(menu, 0).gameObject().SetActive(false);
  Entry(menu, 1).gameObject().SetActive(false);
  menu.ShowPopup();
  EXPECT_EQ(menu.currentButton(), &Entry(menu, 2));
  menu.ClosePopup();

  RecordingMenu& none = Menu("None", {"A", "B"});
  Entry(none, 0).gameObject().SetActive(false);
  Entry(none, 1).gameObject().SetActive(false);
  none.ShowPopup();
  // With no active entry the menu still opens, but nothing is selected.
  EXPECT_EQ(none.currentButton(), nullptr);
}

TEST_F(MenusTest, AViewChangeClosingTheLowerPopupFirstLeavesNeitherOnTheStack) {
  RecordingPopup& popup = Popup("Fail");
  RecordingMenu& menu = Menu("Pause", {"A"});
  popup.ShowPopup();
  menu.ShowPopup();
  game.StepFrame();
  game.log.Clear();
  // The popup was opened first and lies under the menu, so it leaves the input stack from below
  // the top. The dispatcher has to remove it there and not just take off the top entry, and a
  // warning is expected.
  EventBus::EventManager::SendEvent(EvViewChanged(View::WorldSelect));
  EXPECT_FALSE(popup.isOpen());
  EXPECT_FALSE(menu.isOpen());
  EXPECT_EQ(input().GetCurrentController(), nullptr);
  EXPECT_GE(game.log.Count(engine::LogType::Warning), 1u) << game.LogLines(engine::LogType::Warning);
  // The calls made by closing are cleared, so anything recorded after this would come from a press
  // that reached a closed window.
  popup.calls.clear();
  menu.calls.clear();
  game.StepFrame();
  Tap(Key::Backspace);
  Tap(Key::Return);
  EXPECT_TRUE(popup.calls.empty());
  EXPECT_TRUE(menu.calls.empty());
  // Each closing has to give back its use of the scrim, also when the order is unusual.
  EXPECT_EQ(scrimUses, 0);
}

TEST_F(MenusTest, RepeatedOpeningsKeepOneSubscriptionAndOnePathPerCloud) {
  RecordingMenu& menu = Menu("Menu", {"A"});
  const std::size_t base = ViewSubscriptions();
  for (int i = 0; i < 50; ++i) {
    menu.ShowPopup();
    // Checked while the menu is open, so a subscription added by each opening would show on the
    // second pass.
    EXPECT_LE(ViewSubscriptions(), base + 1);
    menu.ClosePopup();
  }
  EXPECT_EQ(ViewSubscriptions(), base);

  RecordingMenu& cover = Menu("Cover", {"A"});
  menu.ShowPopup();
  cover.ShowPopup();
  // The cover closes after 0.1 s, while the menu below is still fading out. An interrupted fade
  // must not leave extra tweens on the clouds.
  game.StepSeconds(0.1);
  cover.ClosePopup();
  game.StepSeconds(0.5);
  menu.ClosePopup();
  game.StepSeconds(0.5);
  menu.ShowPopup();
  ASSERT_EQ(menu.backgroundImages.size(), static_cast<std::size_t>(MenuBuilders::kCloudCount));
  for (const auto& image : menu.backgroundImages) {
    // More than one tween on a cloud would have them both moving the same transform.
    EXPECT_EQ(engine::Tweens::TweensOnTarget(&image->transform()), 1);
  }
  // A closed menu's clouds stop once it has faded.
  menu.ClosePopup();
  // The clouds keep moving during the fade, so the count is read after it has ended.
  game.StepSeconds(0.5);
  for (const auto& image : menu.backgroundImages) EXPECT_EQ(engine::Tweens::TweensOnTarget(&image->transform()), 0);
}

}  // namespace
}  // namespace menus_test
