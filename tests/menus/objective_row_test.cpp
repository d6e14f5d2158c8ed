// The objective row in the game scene (built per stage, completing as the
// run counts donuts, hidden and shown again), and its small parts: the eased
// slide, the stage label and the objective's text.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_mesh_view.h"
#include "engine/ui/ui_types.h"
#include "menus/objective_texts.h"
#include "presentation/donut_view.h"
#include "settings/settings_manager.h"
#include "tests/menus/game_view_fixture.h"

namespace game_view_test {
namespace {

// Runs the objective row inside the booted game scene. A test boots, enters a stage and lets the
// row build its icons, then loads again, runs the simulation or toggles a setting. It judges the
// row by where the icons are told to slide, how long they wait and which are complete. The row is
// a single object kept across loads, so a reference to it stays usable while its icons are
// replaced.
class ObjectiveRowTest : public GameViewTest {
 protected:
  // LoadLevel takes no stage number, so the current number has to be set before the call. The
  // world stays the one chosen by Enter.
  void Load(int stageNumber) {
    GameplayManager::SetCurrentStageNumber(stageNumber);
    GameplayManager::instance()->LoadLevel(false);
  }
  // Gives one flag per icon in row order. A null entry counts as incomplete, so the result has as
  // many flags as the row has entries.
  std::vector<bool> Completes() {
    std::vector<bool> out;
    for (const auto& e : Objectives()->progressEntries()) out.push_back(e && e->complete);
    return out;
  }
  // The lookup is dereferenced unchecked, so call this after Boot, when the scene holds a
  // SettingsManager.
  SettingsManager& Settings() { return *engine::SceneManager::FindFirstObjectOfType<SettingsManager>(true); }
};

TEST_F(ObjectiveRowTest, EachRequiredDonutGetsAnIconThatSlidesInAfterTheOneBefore) {
  Boot();
  Enter(1, 1);
  ProgressEntryManager& row = *Objectives();
  ASSERT_EQ(row.progressEntries().size(), 1u);
  // Replaces the single icon of stage 1, so the row has to drop an icon and build five in the same
  // load.
  Load(4);  // conditions of 3 and 2 donuts
  const auto& icons = row.progressEntries();
  ASSERT_EQ(icons.size(), 5u);
  // Within a condition the sub index counts down, 2, 1, 0 and then 1, 0. An icon completes once
  // the donuts left are no more than its sub index, so the leftmost icon of a condition completes
  // first.
  const int objective[] = {0, 0, 0, 1, 1};
  const int sub[] = {2, 1, 0, 1, 0};
  for (std::size_t i = 0; i < icons.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(icons[i]->objectiveIndex(), objective[i]);
    EXPECT_EQ(icons[i]->subObjectiveIndex(), sub[i]);
    // The delay grows over the whole row and does not start again with the second condition: icon
    // 3, the first of the second condition, waits 0.6 s.
    EXPECT_NEAR(icons[i]->lerp()->delayTime(), 0.2f * static_cast<float>(i), 1e-6f);
    EXPECT_EQ(icons[i]->lerp()->targetRect(), row.placeholders()[i].get());
    ASSERT_NE(icons[i]->donut(), nullptr) << "each icon shows a donut";
    // In the middle of its own camera's frame, so it spins in place.
    const auto* view = dynamic_cast<engine::UiMeshView*>(icons[i]->meshView.get());
    // The cast gives null when the mesh view is of another type, so both pointers are checked
    // before the camera is used.
    ASSERT_TRUE(view && view->camera);
    const glm::vec3 eye = view->camera->transform().position();
    const glm::vec3 middle = icons[i]->donut()->GetComponent<DonutView>()->_turnObject->transform().position();
    // Only x and y are compared, because the donut may stand at a different depth from its camera.
    EXPECT_NEAR(middle.x, eye.x, 1e-3f);
    EXPECT_NEAR(middle.y, eye.y, 1e-3f);
  }
  // The placeholders the icons slide to stand side by side inside the row.
  game.StepFrame();
  const engine::UiRect inside = row._progressEntryContainer->WorldBounds();
  for (std::size_t i = 0; i < row.placeholders().size(); ++i) {
    SCOPED_TRACE(i);
    const engine::UiRect at = row.placeholders()[i]->WorldBounds();
    // Half a unit of slack absorbs rounding at the row's edges. The check between neighbours
    // further down has no slack, so placeholders may touch but not overlap.
    EXPECT_GE(at.x, inside.x - 0.5f);
    EXPECT_LE(at.x + at.width, inside.x + inside.width + 0.5f);
    EXPECT_GE(at.y, inside.y - 0.5f);
    EXPECT_LE(at.y + at.height, inside.y + inside.height + 0.5f);
    if (i > 0) {
      const engine::UiRect before = row.placeholders()[i - 1]->WorldBounds();
      EXPECT_GE(at.x, before.x + before.width) << "after the one before";
    }
  }
  // Raw addresses are enough to show that the next load keeps the same placeholder objects. The
  // icons are copied as Ref, because a Ref compares equal to null once its object is destroyed.
  // Both copies must be taken before the load, as icons refers to the row's live list.
  std::vector<engine::RectTransform*> placeholders;
  for (const auto& p : row.placeholders()) placeholders.push_back(p.get());
  std::vector<engine::Ref<ProgressEntry>> old(icons.begin(), icons.end());

  // The same stage needs five places again, so the placeholders are reused and the icons alone are
  // rebuilt.
  Load(4);
  ASSERT_EQ(row.placeholders().size(), 5u);
  for (std::size_t i = 0; i < placeholders.size(); ++i) EXPECT_EQ(row.placeholders()[i].get(), placeholders[i]);
  for (const auto& icon : old) EXPECT_EQ(icon->lerp()->targetRect(), engine::SceneManager::FindFirstObjectOfType<ProgressEntryManager>(true)->_offscreenPosition.get()) << "the old icons leave";
  // Steps just past the 2 s that an old icon is given to slide out before it is destroyed.
  game.StepSeconds(2.1);
  for (const auto& icon : old) EXPECT_EQ(icon, nullptr) << "and are gone 2 s later";

  // The icons arrive at their placeholders.
  game.StepSeconds(1.5);
  // The icons reference now shows the new list. Its last icon waits 0.8 s, and 3.6 s have passed
  // since the load, so every slide has ended.
  for (std::size_t i = 0; i < icons.size(); ++i) {
    const glm::vec2 at = icons[i]->gameObject().GetComponent<engine::RectTransform>()->anchoredPosition();
    // Exact equality holds because a finished slide lands on the target's own value rather than
    // close to it.
    EXPECT_EQ(at, row.placeholders()[i]->anchoredPosition()) << i;
  }
}

// Follows three donuts through one condition and checks the icons in each frame against the live
// counter, with one pause in the middle.
TEST_F(ObjectiveRowTest, IconsCompleteInRowOrderAsTheCounterFallsAndAPauseResetsThemAll) {
  Boot();
  Enter(1, 3);  // three plain donuts, one after another
  Lay(kThreeWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  // Reads the counter afresh on each call. Index 0 is enough, because this stage has a single
  // condition.
  auto counter = [&] { return simulation().successCounters()[0].CorrectDonutsLeftForWin(); };
  // Icon i stands for the (3 - i)th donut counted from the end.
  auto expectedFor = [](int left) { return std::vector<bool>{left <= 2, left <= 1, left <= 0}; };
  // Collects the states in the order they appear. A state that lasts many frames is entered once.
  std::vector<std::vector<bool>> seen;
  std::vector<bool> previous = expectedFor(3);
  bool paused = false;
  ASSERT_TRUE(game.StepUntil([&] {
    // When play has stopped, the wait ends only on a win. The icons are not compared then, because
    // a paused run shows them as incomplete.
    if (!GameplayManager::isPlaying) return stage().activeSimulationResult() == SimulationResult::Won;
    const std::vector<bool> expected = expectedFor(counter());
    // The stage counts after the row has looked, so the row may be a frame behind.
    const std::vector<bool> now = Completes();
    // With two donuts left the row may show one complete icon, or still none if it looked before
    // the stage counted.
    EXPECT_TRUE(now == expected || now == previous) << "left " << counter();
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    // Set after the comparison, so that in the next frame it holds the expectation of this one.
    previous = expected;
    // Waits until the row has caught up with the counter, so that two complete icons are already
    // in the record when the pause clears them. The flag keeps the pause from happening again.
    if (counter() == 1 && now == expected && !paused) {
      paused = true;
      menu->ShowPopup();
      game.StepFrame();
      EXPECT_EQ(Completes(), (std::vector<bool>{false, false, false})) << "a pause resets every icon";
      seen.push_back(Completes());
      menu->ClosePopup();
      // After the popup closes, the row can show the reset state for one more frame although the
      // counter is still at 1, so the reset state becomes the permitted earlier one.
      previous = expectedFor(3);
    }
    return false;
  }, 60 * 30));
  EXPECT_TRUE(paused);
  const std::vector<std::vector<bool>> order = {
      {false, false, false}, {true, false, false}, {true, true, false}, {false, false, false}, {true, true, false}};
  // The five states are: none, one, two, none from the pause, and two again. The last delivery may
  // add a further state, so the size is checked from below and only the first five are compared.
  ASSERT_GE(seen.size(), order.size());
  EXPECT_EQ(std::vector<std::vector<bool>>(seen.begin(), seen.begin() + 5), order)
      << "row order, then all reset by the pause and complete again after it";
  game.StepFrames(3);
  EXPECT_EQ(Completes(), (std::vector<bool>{false, false, false})) << "incomplete once the run is paused by its win";
}

TEST_F(ObjectiveRowTest, AStageLoadedUnderHideUIBuildsNoIconAndNoOldIconReadsItsCounters) {
  Boot();
  Enter(1, 4);
  ASSERT_EQ(Objectives()->progressEntries().size(), 5u);
  // The first toggle hides the interface and the one after the load shows it again. Showing it
  // must not build the icons that were left out by the load.
  Settings().ToggleHideUI();
  Load(1);  // one condition of one donut
  EXPECT_TRUE(Objectives()->progressEntries().empty());
  Settings().ToggleHideUI();
  game.StepFrames(2);
  EXPECT_TRUE(Objectives()->progressEntries().empty());
  // Stage 4 had two conditions and this stage has one. An icon left over with objective index 1
  // would ask for a counter that is not there, so the run is played through to its win.
  Lay(kLineWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(StepUntilResult());
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::Won);
}

TEST_F(ObjectiveRowTest, HideUISendsTheIconsAwayAndBringsThemBackToTheirPlaceholders) {
  Boot();
  Enter(1, 4);
  ProgressEntryManager& row = *Objectives();
  Settings().ToggleHideUI();
  // Hiding changes the slide target and leaves the icons in the row's list, so the same icons can
  // come back.
  for (const auto& icon : row.progressEntries()) EXPECT_EQ(icon->lerp()->targetRect(), row._offscreenPosition.get());
  Settings().ToggleHideUI();
  for (std::size_t i = 0; i < row.progressEntries().size(); ++i) {
    EXPECT_EQ(row.progressEntries()[i]->lerp()->targetRect(), row.placeholders()[i].get());
    // On the way back the icons move together, without the 0.2 s steps they had when they were
    // built.
    EXPECT_FLOAT_EQ(row.progressEntries()[i]->lerp()->delayTime(), 0.0f);
  }
}

TEST_F(ObjectiveRowTest, RepeatedScaleChangesLeaveThePanelWhereOneLeavesIt) {
  Boot();
  // The rectangle is 60 units shorter than the screen. It is set before the stage is entered, so
  // the panel is placed with these sizes from the start.
  engine::UiScreen::Set({540, 960}, {0, 0, 540, 900});
  Enter(1, 1);
  auto& panel = *Objectives()->gameObject().GetComponent<engine::RectTransform>();
  Settings().ToggleUIScale();
  const glm::vec2 once = panel.anchoredPosition();
  const glm::vec3 scaleOnce = panel.transform().localScale;
  EXPECT_NE(scaleOnce.x, 1.0f);
  // Four more toggles make five in all, an odd number, so the panel is scaled as after the first.
  // The exact comparisons would show any offset that adds up from toggle to toggle.
  for (int i = 0; i < 4; ++i) Settings().ToggleUIScale();
  EXPECT_EQ(panel.anchoredPosition(), once);
  EXPECT_EQ(panel.transform().localScale, scaleOnce);
  // The sixth toggle brings the scale back to 1.
  Settings().ToggleUIScale();
  EXPECT_FLOAT_EQ(panel.transform().localScale.x, 1.0f);
}

TEST_F(ObjectiveRowTest, LeavingTheGameViewSendsTheIconsAwayAndSwitchesTheRowOff) {
  Boot();
  Enter(1, 4);
  ProgressEntryManager& row = *Objectives();
  ViewManager::instance()->GoToView(View::WorldSelect);
  game.StepFrame();
  for (const auto& icon : row.progressEntries()) {
    // One frame after the view change the icons still exist, since they need time to slide out.
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->lerp()->targetRect(), row._offscreenPosition.get());
  }
  game.StepSeconds(0.6);
  // The container is switched off after a wait, because switching it off at once would hide the
  // slide.
  EXPECT_FALSE(row._progressEntryContainer->gameObject().activeSelf());
}

TEST_F(ObjectiveRowTest, TheStageLabelShowsWorldAndStageOnSelection) {
  Boot();
  Enter(2, 1);
  auto& label = *engine::SceneManager::FindFirstObjectOfType<LevelDisplayConroller>(true);
  // The event carries no numbers, so the label has to take world 2 and stage 1 from the game's
  // current state.
  EventBus::EventManager::SendEvent(EvStageSelected{});
  EXPECT_EQ(label._levelDisplay->text(), "2 - 1");
}

TEST(ObjectiveViewTest, NamesAndStepsFollowTheToppings) {
  struct Case {
    std::uint8_t bits;
    const char* title;
    const char* steps;
  };
  // The bits are 1 plain, 2 frosting, 4 sprinkles, 8 whipped cream and 16 cherries. The title
  // follows the highest topping, so 5 is named like 7. The steps follow the bits that are set and
  // are numbered without gaps: for 5, sprinkles become step two, and the delivery comes last.
  const Case cases[] = {
      {1, "Old Fashioned (x2)", "Step One: Plain\nStep Two: Deliver Donut"},
      {3, "The Classic (x2)", "Step One: Plain\nStep Two: Frosting\nStep Three: Deliver Donut"},
      {7, "Confetti Fun (x2)", "Step One: Plain\nStep Two: Frosting\nStep Three: Sprinkles\nStep Four: Deliver Donut"},
      {15, "Fruitless (x2)",
       "Step One: Plain\nStep Two: Frosting\nStep Three: Sprinkles\nStep Four: WhippedCream\nStep Five: Deliver Donut"},
      {31, "Everything On It (x2)",
       "Step One: Plain\nStep Two: Frosting\nStep Three: Sprinkles\nStep Four: WhippedCream\nStep Five: Cherries\n"
       "Step Six: Deliver Donut"},
      {1 | 4, "Confetti Fun (x2)", "Step One: Plain\nStep Two: Sprinkles\nStep Three: Deliver Donut"},
  };
  for (const Case& c : cases) {
    // The cast makes a failure print a number, as a std::uint8_t would be streamed as a character.
    EXPECT_EQ(ObjectiveView::Title(c.bits, 2), c.title) << int(c.bits);
    EXPECT_EQ(ObjectiveView::Steps(c.bits), c.steps) << int(c.bits);
  }
  EXPECT_EQ(ObjectiveView::NumberWord(9), "Nine");
  // The words end at nine, and a larger number falls back to the word for 0.
  EXPECT_EQ(ObjectiveView::NumberWord(10), "Zero");
  EXPECT_EQ(ObjectiveView::NumberWord(0), "Zero");
}

// Tests the eased slide alone, in a small scene without the game. Target and mover share the
// canvas as parent, so their anchored positions can be compared directly.
class LerpToTargetTest : public ::testing::Test {
 protected:
  LerpToTargetTest() {
    engine::GameObject& canvasObject = scene.CreateGameObject("Canvas");
    canvas = &canvasObject.AddComponent<engine::RectTransform>();
    canvasObject.AddComponent<engine::Canvas>();
    target = engine::CreateUiObject("Target", *canvas).GetComponent<engine::RectTransform>();
    target->SetAnchoredPosition({300, -40});
    mover = engine::CreateUiObject("Mover", *canvas).GetComponent<engine::RectTransform>();
    lerp = &mover->gameObject().AddComponent<LerpToTarget>();
    // Steps one frame before any target is set, so that each test starts with a component that has
    // already been running.
    game.StepFrame();
  }
  glm::vec2 At() const { return mover->anchoredPosition(); }

  testing_support::SceneHarness game;
  // Members are initialised in the order they are declared, so the harness above exists before the
  // scene is created, and both exist before the constructor body uses them.
  engine::Scene& scene = engine::SceneManager::CreateScene("LerpTest");
  engine::RectTransform* canvas = nullptr;
  engine::RectTransform* target = nullptr;
  engine::RectTransform* mover = nullptr;
  LerpToTarget* lerp = nullptr;
};

TEST_F(LerpToTargetTest, WaitsItsDelayThenEasesExactlyOntoTheTargetAndFollowsItWhenItMoves) {
  EXPECT_EQ(At(), glm::vec2(0, 0)) << "without a target it stays on itself";
  lerp->SetTarget(target, 0.5f);
  // At 60 frames a second the half second takes 30 frames, so this stops one frame before the
  // delay ends.
  game.StepFrames(29);
  EXPECT_EQ(At(), glm::vec2(0, 0)) << "the delay holds";
  // Now 39 frames, or 0.65 s, have passed. The slide is about 0.15 s old and must be strictly
  // between start and end.
  game.StepFrames(10);
  const glm::vec2 partway = At();
  EXPECT_GT(partway.x, 0.0f);
  EXPECT_LT(partway.x, 300.0f);
  game.StepSeconds(0.6);
  EXPECT_EQ(At(), glm::vec2(300, -40)) << "the exact end value";

  lerp->SetTarget(target, 0.0f);
  game.StepSeconds(0.2);
  // The target moves after the second slide has begun, so a component that stored the position in
  // SetTarget would end at the old place.
  target->SetAnchoredPosition({-100, 80});
  game.StepSeconds(0.6);
  EXPECT_EQ(At(), glm::vec2(-100, 80)) << "a moving target is followed";
}

}  // namespace
}  // namespace game_view_test
