/*
 * Checks how selection moves between controls: by position, through explicit links, and through
 * move and submit events sent to the event system. The first two kinds only ask a button for its
 * neighbour and change no selection. The event tests do change it, then check the states, clicks,
 * tint and log output that follow.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

class NavigationTest : public UiFixture {
 protected:
  // The base fixture is built first, so the scene already exists here.
  NavigationTest() { events = &scene.CreateGameObject("EventSystem").AddComponent<EventSystem>(); }

  // The Image goes on before the Button. The tint test reads targetGraphic, which no test assigns.
  Button& MakeButton(const std::string& name, glm::vec2 position) {
    RectTransform& r = Rect(name, root(), {100, 40}, position);
    r.gameObject().AddComponent<Image>();
    return r.gameObject().AddComponent<Button>();
  }
  Selectable* Selected() {
    GameObject* go = events->currentSelectedGameObject();
    return go ? go->GetComponent<Selectable>() : nullptr;
  }

  EventSystem* events = nullptr;
};

TEST_F(NavigationTest, AutomaticNavigationPicksTheNearestInDirection) {
  Button& centre = MakeButton("centre", {0, 0});
  Button& up = MakeButton("up", {0, 100});
  Button& farUp = MakeButton("farUp", {0, 300});
  Button& right = MakeButton("right", {200, 10});
  Button& upRight = MakeButton("upRight", {300, 120});
  EXPECT_EQ(centre.FindSelectableOnUp(), &up);
  EXPECT_EQ(centre.FindSelectableOnRight(), &right);
  EXPECT_EQ(centre.FindSelectableOnDown(), nullptr);
  EXPECT_EQ(up.FindSelectableOnUp(), &farUp);
  (void)upRight;

  up.SetInteractable(false);  // disabled controls are skipped
  EXPECT_EQ(centre.FindSelectableOnUp(), &farUp);
  farUp.gameObject().SetActive(false);
  EXPECT_NE(centre.FindSelectableOnUp(), &farUp);

  // The button upRight is still active above centre, so the null result comes from the mode and
  // not from a lack of candidates.
  centre.navigation.mode = NavigationMode::Horizontal;
  EXPECT_EQ(centre.FindSelectableOnUp(), nullptr);
  EXPECT_EQ(centre.FindSelectableOnRight(), &right);
}

TEST_F(NavigationTest, ExplicitLinksSkipUnusableEntriesAndNeverLoopForever) {
  Button& a = MakeButton("a", {0, 100});
  Button& b = MakeButton("b", {0, 0});
  Button& c = MakeButton("c", {0, -100});
  // The links below form a ring, a to b to c and back to a.
  for (Button* s : {&a, &b, &c}) s->navigation.mode = NavigationMode::Explicit;
  a.navigation.selectOnDown = &b;
  b.navigation.selectOnDown = &c;
  c.navigation.selectOnDown = &a;
  EXPECT_EQ(a.FindSelectableOnDown(), &b);
  EXPECT_EQ(a.FindSelectableOnUp(), nullptr);  // no link, no move

  b.gameObject().SetActive(false);
  // The search passes through the inactive b and follows b's own down link to c.
  EXPECT_EQ(a.FindSelectableOnDown(), &c);
  c.SetInteractable(false);
  EXPECT_EQ(a.FindSelectableOnDown(), nullptr);  // the loop comes back to a
  // The walk from a now stays on b and never returns to a, so stopping only at the starting button
  // would not end it.
  b.navigation.selectOnDown = &b;                // a self loop among unusable entries
  EXPECT_EQ(a.FindSelectableOnDown(), nullptr);
}

TEST_F(NavigationTest, MoveEventsChangeTheSelectionAndTints) {
  Button& a = MakeButton("a", {0, 50});
  Button& b = MakeButton("b", {0, -50});
  std::vector<std::string> log;
  a.Select();
  EXPECT_EQ(Selected(), &a);
  EXPECT_EQ(a.currentSelectionState(), SelectionState::Selected);
  events->Move(MoveDirection::Down);
  EXPECT_EQ(Selected(), &b);
  EXPECT_EQ(a.currentSelectionState(), SelectionState::Normal);
  events->Move(MoveDirection::Down);  // nothing further down: stays
  EXPECT_EQ(Selected(), &b);

  int clicks = 0;
  b.onClick.AddListener([&] { ++clicks; });
  events->Submit();
  EXPECT_EQ(clicks, 1);
  b.SetInteractable(false);  // a disabled control drops the selection and ignores submit
  EXPECT_EQ(Selected(), nullptr);
  // With nothing selected, submit has no target and the count stays at 1.
  events->Submit();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b.currentSelectionState(), SelectionState::Disabled);
  engine.StepFrames(10);  // tint fades run on unscaled time
  // The comparison is exact, so the fade must end on the colour itself and not just near it.
  EXPECT_EQ(b.targetGraphic->tint(), b.colors.disabledColor);
}

// Selects another object from inside a select notification.
class Reselect : public Component, public ISelectHandler {
 public:
  // Runs while the outer SetSelectedGameObject call is still in progress, so this nested call is
  // the one refused.
  void OnSelect(BaseEventData&) override { EventSystem::current()->SetSelectedGameObject(other); }
  GameObject* other = nullptr;
};

TEST_F(NavigationTest, SelectionChangesDuringASelectionChangeAreRefused) {
  GameObject& a = scene.CreateGameObject("a");
  GameObject& b = scene.CreateGameObject("b");
  // The target must be set before a is selected, because OnSelect reads it during that call.
  a.AddComponent<Reselect>().other = &b;
  LogCapture log;
  events->SetSelectedGameObject(&a);
  // The outer selection still completes: a is kept, and b is never selected.
  EXPECT_EQ(events->currentSelectedGameObject(), &a);
  EXPECT_TRUE(log.Contains(LogType::Error, "while already selecting"));
  // The busy state must end with the outer call, even after a refusal.
  EXPECT_FALSE(events->alreadySelecting());
}

}  // namespace
}  // namespace engine
