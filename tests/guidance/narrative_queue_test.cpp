// The narrative queue: who shows, in what order, when everything hides, and
// what the filters let through.
#include <gtest/gtest.h>

#include "engine/core/routine.h"
#include "gameplay/gameplay_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "tests/guidance/guidance_fixture.h"

namespace guidance_test {
namespace {

using R = SimulationResult;

// The separator follows each line, the last one included, so an expected string must end with it:
// two calls give "show A; hide A; ".
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "; ";
  return out;
}

// Each case names narratives with their priority (in registration order),
// then per frame which of them want to show, and the calls expected overall.
struct QueueCase {
  const char* name;
  std::vector<std::pair<std::string, int>> narratives;
  // The outer index is the frame and the inner one the narrative, in the order of the list above.
  // Each row needs a value for each narrative, because the loop reads frame[i] for all of them.
  std::vector<std::vector<bool>> frames;
  std::vector<std::string> expected;
  std::string currentAtEnd;
};

class NarrativeQueueTest : public GuidanceTest {};

TEST_F(NarrativeQueueTest, QueueOrdering) {
  // In the first case the hidden list is walked backwards, so B is queued first and the equal A
  // goes behind it. In the second, A is already queued when B arrives with the same 100, so B
  // waits until A stops wanting. In the third, 100 goes ahead of 500, and the reminder returns
  // once the tutorial leaves.
  const QueueCase cases[] = {
      {"equal priorities in one frame: the later in the hidden list first",
       {{"A", 100}, {"B", 100}},
       {{true, true}},
       {"show B"},
       "B"},
      {"one already queued stays ahead of an equal newcomer",
       {{"A", 100}, {"B", 100}},
       {{true, false}, {true, true}, {false, true}},
       {"show A", "hide A", "show B"},
       "B"},
      {"a stage tutorial displaces a reminder, which comes back and shows again",
       {{"Reminder", 500}, {"Tutorial", 100}},
       {{true, false}, {true, true}, {true, true}, {true, false}},
       {"show Reminder", "hide Reminder", "show Tutorial", "hide Tutorial", "show Reminder"},
       "Reminder"},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    std::vector<ScriptedNarrative*> narratives;
    for (const auto& [name, priority] : c.narratives) narratives.push_back(&Add(name, priority));
    game.StepFrame();  // registered in their start step
    for (const auto& frame : c.frames) {
      // The wishes are set before the step because the manager asks for them during it; the calls
      // recorded in that frame then belong to this row.
      for (std::size_t i = 0; i < narratives.size(); ++i) narratives[i]->wants = frame[i];
      game.StepFrame();
    }
    EXPECT_EQ(calls, c.expected) << Join(calls);
    ASSERT_NE(NarrativeManager::currentNarrative(), nullptr);
    EXPECT_EQ(NarrativeManager::currentNarrative()->gameObject().name(), c.currentAtEnd);
    EXPECT_TRUE(NarrativeManager::narrativeShowing());
    int shown = 0;
    // isShown is a bool and adds 0 or 1, so the sum counts the narratives that believe they are on
    // screen.
    for (auto* n : narratives) shown += n->isShown;
    EXPECT_EQ(shown, 1) << "only the head is on screen";
    // The cases share one manager, so the narratives of this one are destroyed and a frame is
    // stepped to let the queue drop them. Otherwise they would compete with those of the next
    // case.
    for (auto* n : narratives) engine::DestroyImmediate(n->gameObject());
    game.StepFrame();
    EXPECT_FALSE(NarrativeManager::narrativeShowing());
  }
}

// Both narratives want to show in the same frame. The one with 500 loses the head but keeps its
// place in the queue, so it can take over without being queued afresh.
TEST_F(NarrativeQueueTest, TheDisplacedNarrativeStaysQueuedBehindTheHead) {
  ScriptedNarrative& reminder = Add("Reminder", 500);
  ScriptedNarrative& tutorial = Add("Tutorial", 100);
  game.StepFrame();
  reminder.wants = tutorial.wants = true;
  game.StepFrame();
  ASSERT_EQ(manager->queuedNarratives().size(), 2u);
  EXPECT_EQ(manager->queuedNarratives()[0].get(), &tutorial);
  EXPECT_EQ(manager->queuedNarratives()[1].get(), &reminder);
  EXPECT_TRUE(tutorial.isShown);
  EXPECT_FALSE(reminder.isShown);
}

// One global condition at a time, switched on while a narrative is shown.
struct HidingCase {
  const char* name;
  std::function<void(NarrativeQueueTest&, bool on)> set;
  // Whether the hide is expected to carry the reset flag, which the call log shows as "hide reset
  // A" instead of "hide A". Of the cases below, only the pause menu sets it.
  bool reset;
};

// An empty component whose sole use is to own the routine that stands in for a camera move.
class RoutineHost : public engine::Component {};

// Never finishes by itself, so the simulated transition lasts until the test stops it.
engine::Routine Forever() {
  for (;;) co_await engine::NextFrame();
}

TEST_F(NarrativeQueueTest, GlobalHidingHidesEverythingAndAsksNobody) {
  engine::Component& routines = scene.CreateGameObject("Routines").AddComponent<RoutineHost>();
  // Kept outside the lambda because one call starts the routine and a later call has to stop that
  // same one.
  engine::RoutineHandle transition;
  const HidingCase cases[] = {
      {"hide UI",
       [](NarrativeQueueTest&, bool on) { KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_HIDE_UI, on ? 1 : 0); },
       false},
      {"pause menu", [](NarrativeQueueTest& t, bool on) { t.menuOpen = on; }, true},
      {"camera transition",
       [&](NarrativeQueueTest&, bool on) {
         if (on) {
           transition = routines.StartRoutine(Forever());
           CameraController::_targetTransition = transition;
         } else {
           routines.StopRoutine(transition);
           CameraController::_targetTransition = {};
         }
       },
       false},
      {"parade", [](NarrativeQueueTest&, bool on) { GameplayManager::isPlayingBack = on; }, false},
      {"intro", [](NarrativeQueueTest&, bool on) { CinematicController::introCinematicIsPlaying = on; }, false},
  };
  ScriptedNarrative& a = Add("A", 100);
  ScriptedNarrative& b = Add("B", 500);
  game.StepFrame();
  a.wants = b.wants = true;
  for (const HidingCase& c : cases) {
    SCOPED_TRACE(c.name);
    game.StepFrame();
    ASSERT_TRUE(a.isShown);
    calls.clear();
    // Taken before the condition is switched on. Two frames are stepped while it holds, and the
    // sum must still be the same after both, which shows that neither narrative was asked.
    const int evaluations = a.evaluations + b.evaluations;
    c.set(*this, true);
    game.StepFrame();
    EXPECT_FALSE(a.isShown);
    EXPECT_FALSE(NarrativeManager::narrativeShowing());
    EXPECT_TRUE(manager->queuedNarratives().empty());
    // Hiding moves the waiting narrative back to the hidden list along with the shown one. B was
    // queued but not on screen, so it is counted here yet has no hide call in the log.
    EXPECT_EQ(manager->hiddenNarratives().size(), 2u);
    EXPECT_EQ(calls, std::vector<std::string>{c.reset ? "hide reset A" : "hide A"});
    game.StepFrame();
    EXPECT_EQ(a.evaluations + b.evaluations, evaluations) << "no filter runs while hidden";
    c.set(*this, false);
    game.StepFrame();
    EXPECT_TRUE(a.isShown) << "back on the next frame";
  }
}

// The shared filters in their order, then the narrative's own rule.
struct FilterCase {
  const char* name;
  std::function<void(NarrativeQueueTest&, ScriptedNarrative&)> set;
  bool expected;
  // False when an earlier filter has already refused; the narrative's own rule must then not run,
  // and the evaluation count stays 0.
  bool ruleAsked;
};

// Calls ShouldShow directly, without stepping a frame, so the manager adds no questions of its own
// and a count of 1 means exactly this call reached the rule.
TEST_F(NarrativeQueueTest, FilterChain) {
  auto facts = [](bool loading, R result) {
    GuidanceServices::StageFacts f;
    f.stageLoading = loading;
    f.activeSimulationResult = result;
    return f;
  };
  // A case changes just what its filter looks at. The one without a stage also moves both the view
  // and the narrative's target to WorldSelect, so that the view filter passes and the absent stage
  // is what gets tested.
  const FilterCase cases[] = {
      {"all pass", [](auto&, auto&) {}, true, true},
      {"disabled", [](auto&, ScriptedNarrative& n) { n.SetEnabled(false); }, false, false},
      {"another view", [](NarrativeQueueTest& t, auto&) { t.view = View::WorldSelect; }, false, false},
      {"stage loading", [&](NarrativeQueueTest& t, auto&) { t.stage = facts(true, R::None); }, false, false},
      {"loading, not blocked",
       [&](NarrativeQueueTest& t, ScriptedNarrative& n) {
         t.stage = facts(true, R::None);
         n.blockDuringLoading = false;
       },
       true, true},
      {"result not listed", [&](NarrativeQueueTest& t, auto&) { t.stage = facts(false, R::Won); }, false, false},
      {"no stage passes loading and result",
       [](NarrativeQueueTest& t, ScriptedNarrative& n) {
         t.stage.reset();
         t.view = View::WorldSelect;
         n.targetView = View::WorldSelect;
       },
       true, true},
      {"a jam kept through the outcome pause, listed",
       [&](NarrativeQueueTest& t, ScriptedNarrative& n) {
         t.stage = facts(false, R::Jammed);
         n.validSimResults = {R::Jammed, R::WrongDonutExitPlain};
       },
       true, true},
      {"the rule says no", [](auto&, ScriptedNarrative& n) { n.wants = false; }, false, true},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Stage and view belong to the fixture and keep what the previous case did to them, so they
    // are put back first. Changes to the narrative itself vanish with the object at the end of the
    // loop.
    stage = GuidanceServices::StageFacts{};
    view = View::Game;
    ScriptedNarrative& n = Add("N", 100);
    n.wants = true;
    c.set(*this, n);
    EXPECT_EQ(n.ShouldShow(), c.expected);
    // The answer is also stored in the field, where other code can read it after the frame without
    // asking again and raising the evaluation count.
    EXPECT_EQ(n.shouldShow, c.expected);
    EXPECT_EQ(n.evaluations, c.ruleAsked ? 1 : 0);
    engine::DestroyImmediate(n.gameObject());
  }
}

TEST_F(NarrativeQueueTest, ANarrativeRetiringInItsHideHookIsNeverAskedAgain) {
  ScriptedNarrative& retiring = Add("Retiring", 100);
  ScriptedNarrative& other = Add("Other", 500);
  ScriptedNarrative& late = Add("Late", 0);
  // Disables the narrative from inside its own hide call, while the manager is still working
  // through its lists. The manager therefore has to cope with a narrative changing state under it.
  retiring.onHide = [](ScriptedNarrative& self, bool) { self.SetEnabled(false); };
  game.StepFrame();
  retiring.wants = other.wants = true;
  game.StepFrame();
  ASSERT_TRUE(retiring.isShown);
  // Late takes the head: the old head hides (and retires) inside the walk.
  late.wants = true;
  const int before = retiring.evaluations;
  game.StepFrame();
  EXPECT_TRUE(late.isShown);
  EXPECT_FALSE(retiring.enabled());
  EXPECT_EQ(retiring.evaluations, before + 1) << "asked once in the frame it retired";
  const int afterRetiring = retiring.evaluations;
  // Its rule is never asked again; it drops out of the queue as disabled.
  late.wants = false;
  // In the first of these frames Late gives up the head. Retiring stands next by priority, 100
  // before 500, but is disabled, so Other is shown instead; the further frames confirm that it
  // stays that way.
  for (int i = 0; i < 3; ++i) game.StepFrame();
  EXPECT_EQ(retiring.evaluations, afterRetiring);
  EXPECT_TRUE(other.isShown);
  EXPECT_EQ(Join(calls), "show Retiring; hide Retiring; show Late; hide Late; show Other; ");
}

TEST_F(NarrativeQueueTest, HooksThatDestroyNarrativesMidWalkLeaveTheWalksSound) {
  // The hidden list is walked backwards: C's rule destroys B before B's turn.
  ScriptedNarrative& a = Add("A", 500);
  ScriptedNarrative& b = Add("B", 500);
  ScriptedNarrative& c = Add("C", 500);
  engine::Ref<ScriptedNarrative> bRef(&b);
  a.wants = b.wants = true;
  // The rule can be asked in several frames, so the reference is tested first: it becomes empty
  // once B is destroyed, and a second destruction through it would dereference null.
  c.onAsk = [&] {
    if (bRef) engine::DestroyImmediate(bRef->gameObject());
  };
  game.StepFrame();  // registered
  game.StepFrame();
  EXPECT_FALSE(bRef);
  EXPECT_TRUE(a.isShown);
  // The old head's hide hook destroys the narrative about to take its place.
  ScriptedNarrative& d = Add("D", 100);
  engine::Ref<ScriptedNarrative> dRef(&d);
  // D at 100 is about to displace A at 500, and A is hidden before D is shown. Destroying D at
  // that point leaves the manager with a successor that no longer exists, so nobody is on screen
  // in this frame and no "show D" is logged.
  a.onHide = [&](ScriptedNarrative&, bool) {
    if (dRef) engine::DestroyImmediate(dRef->gameObject());
  };
  game.StepFrame();
  d.wants = true;
  game.StepFrame();
  EXPECT_FALSE(dRef);
  EXPECT_FALSE(a.isShown);
  a.onHide = {};
  game.StepFrame();
  EXPECT_TRUE(a.isShown) << "back at the head once the destroyed one is dropped";
  EXPECT_EQ(Join(calls), "show A; hide A; show A; ");
}

TEST_F(NarrativeQueueTest, DisablingTheShownNarrativeHidesItAndDestroyingDropsIt) {
  ScriptedNarrative& a = Add("A", 100);
  ScriptedNarrative& b = Add("B", 500);
  game.StepFrame();
  a.wants = b.wants = true;
  game.StepFrame();
  // The hide happens inside this call, not at the next step: both checks below run before another
  // frame. B takes the screen only once a frame has been stepped.
  a.SetEnabled(false);
  EXPECT_FALSE(a.isShown);
  EXPECT_FALSE(NarrativeManager::narrativeShowing());
  game.StepFrame();
  EXPECT_TRUE(b.isShown);
  engine::DestroyImmediate(b.gameObject());
  engine::DestroyImmediate(b.gameObject());  // twice is harmless
  game.StepFrame();
  EXPECT_FALSE(NarrativeManager::narrativeShowing());
  EXPECT_EQ(manager->queuedNarratives().size(), 0u);
}

TEST_F(NarrativeQueueTest, ASecondManagerDestroysItselfAndTheFirstClearsItsStatics) {
  NarrativeManager& second = scene.CreateGameObject("Second").AddComponent<NarrativeManager>();
  // The reference empties when its object is destroyed, which lets the test look at the second
  // manager's fate without touching a dead object.
  engine::Ref<NarrativeManager> secondRef(&second);
  ScriptedNarrative& a = Add("A", 100);
  game.StepFrame();
  EXPECT_FALSE(secondRef) << "destroyed at the end of the frame";
  EXPECT_EQ(NarrativeManager::instance(), manager);
  a.wants = true;
  game.StepFrame();
  ASSERT_TRUE(NarrativeManager::narrativeShowing());
  // Done while a narrative is showing, so the static state is known to be set beforehand; both the
  // instance and the showing flag must be cleared with the manager.
  engine::DestroyImmediate(manager->gameObject());
  EXPECT_EQ(NarrativeManager::instance(), nullptr);
  EXPECT_FALSE(NarrativeManager::narrativeShowing());
}

TEST_F(NarrativeQueueTest, ShowingPlacesTheNarrativeUnderTheBoardAndNamesItsActions) {
  stage->originCellPosition = {-2.0f, -3.0f, 0.0f};
  ScriptedNarrative& a = Add("A", 100, [](ScriptedNarrative& n) {
    n.referencedActionIds = {GameInput::InputActionId::UNDO, GameInput::InputActionId::RESET};
  });
  game.StepFrame();
  a.wants = true;
  game.StepFrame();
  EXPECT_FLOAT_EQ(a.transform().localPosition.y, -3.0f - NarrativeBase::V_PADDING);
  // The ids were given as UNDO, RESET and are expected as RESET, UNDO, so this pins the order of
  // the shared list as well as its contents.
  EXPECT_EQ(NarrativeBase::currentlyReferencedActionIds,
            (std::vector<std::int32_t>{GameInput::InputActionId::RESET, GameInput::InputActionId::UNDO}));
  EXPECT_TRUE(box->activeSelf());
  a.wants = false;
  game.StepFrame();
  EXPECT_TRUE(NarrativeBase::currentlyReferencedActionIds.empty());
  EXPECT_TRUE(box->activeSelf()) << "fading out";
  // Hiding does not switch the box off at once. It stays active while it fades, and 0.7 seconds
  // are enough for the fade to end and deactivate it.
  game.StepSeconds(0.7);
  EXPECT_FALSE(box->activeSelf());
}

TEST_F(NarrativeQueueTest, WithNoStageTheBoxIsNotPlaced) {
  stage.reset();
  ScriptedNarrative& a = Add("A", 100);
  // Three distinct values make any write to the position visible. Since nothing should touch them,
  // the later comparison can be exact rather than within a tolerance.
  a.transform().localPosition = {1.0f, 2.0f, 3.0f};
  game.StepFrame();
  a.wants = true;
  game.StepFrame();
  ASSERT_TRUE(a.isShown);
  EXPECT_EQ(a.transform().localPosition, glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(NarrativeQueueTest, ASharedBoxHandedOverInOneFrameStaysActive) {
  ScriptedNarrative& a = Add("A", 500);
  ScriptedNarrative& b = Add("B", 100);
  game.StepFrame();
  a.wants = true;
  game.StepFrame();
  game.StepSeconds(0.7);
  b.wants = true;
  // Both wishes change before a single step, so A's hide and B's show fall in the same frame on
  // the same box. The hide starts a fade that would end in deactivation; the 1.0 second stepped
  // afterwards is longer than the 0.7 that suffices for an uninterrupted fade, so a deactivation
  // still pending would have struck by then.
  a.wants = false;
  game.StepFrame();
  ASSERT_TRUE(b.isShown);
  game.StepSeconds(1.0);
  EXPECT_TRUE(box->activeSelf()) << "the fade-out's deactivation was cancelled";
}

}  // namespace
}  // namespace guidance_test
