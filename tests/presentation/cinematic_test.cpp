// The intro and outro: the view they ask for, the input and cursor they hold,
// the save marks written when their timeline ends, the intro's one scrim use
// and the credits kick-off.
#include <string>

#include "engine/core/log.h"
#include "engine/render/cursor.h"
#include "engine/render/timeline.h"
#include "engine/ui/canvas.h"
#include "gameplay/boot.h"
#include "input/input_manager.h"
#include "menus/start_manager.h"
#include "presentation/cinematic_controller.h"
#include "presentation/intro_cinematic_animation_controller.h"
#include "presentation/scrim_controller.h"
#include "save/save_manager.h"
#include "tests/presentation/presentation_fixture.h"

namespace presentation_test {
namespace {

using engine::GameObject;
using engine::Ref;

// A cinematic of `length` seconds whose timeline calls `event` at `eventTime`
// (none when empty).
const engine::Template* Cinematic(const std::string& name, float length, const std::string& event, float eventTime,
                                  bool withTimeline = true) {
  // The builder captures its parameters by value because it runs later, when the template is
  // instantiated and this function has returned.
  engine::Templates::Register({name, [=](GameObject& root) {
                                 // The event callbacks below capture this reference, which names
                                 // the component itself, so they stay valid after the builder
                                 // returns for as long as the component lives.
                                 auto& events = root.AddComponent<IntroCinematicAnimationController>();
                                 // Leaves a root with the animation controller but no timeline,
                                 // the input for the error case.
                                 if (!withTimeline) return;
                                 auto& timeline = root.AddComponent<engine::Timeline>();
                                 timeline.duration = length;
                                 // Only these two names add an event. Any other string, the empty
                                 // one included, gives a timeline that just runs for its length.
                                 if (event == "DisableScrim") {
                                   timeline.AddEvent(eventTime, event, [&events] { events.DisableScrim(); });
                                 } else if (event == "KickOffCredits") {
                                   timeline.AddEvent(eventTime, event, [&events] { events.KickOffCredits(); });
                                 }
                               }});
  // Looks the template up under the name just registered. Each call in these tests uses a name of
  // its own, so no two cinematics share an entry.
  return engine::Templates::Find(name);
}

class CinematicTest : public PresentationTest {
 protected:
  CinematicTest() {
    // The playing flags are static and outlive a test, so they are cleared here and again in the
    // destructor.
    CinematicController::ResetForTests();
    const std::string stage = "WinOrder: 1; Plain\n'-\"\n";
    game.WriteCatalogue({{{"A1", stage}}});
    PlatformBoot::StartPlatform();
    GameInput::InputManager::CreateAtGameStart();
    Look(0, Rgb(1, 1, 1), Rgb(0, 0, 0));
    BuildViews();
    // Known starting values for everything a cinematic changes: the cursor shows, the save is new
    // and the outro is unseen. Each later change is then visible to a test.
    engine::Cursor::SetVisible(true);
    SaveManager::SetIsNewSave(true);
    SaveManager::SetHasSeenOutro(false);

    // The canvas object is created inactive and switched on only after scrimImage is assigned, so
    // ScrimController never becomes active without its image.
    engine::RectTransform& root = scene->CreateGameObject("Scrim Canvas", nullptr, false).AddComponent<engine::RectTransform>();
    root.gameObject().AddComponent<engine::Canvas>();
    engine::Image& image = engine::CreateUiObject("Scrim", root).AddComponent<engine::Image>();
    image.SetEnabled(false);
    scrim = &root.gameObject().AddComponent<ScrimController>();
    scrim->scrimImage = Ref<engine::Image>(&image);
    root.gameObject().SetActive(true);

    controller = &scene->CreateGameObject("Cinematics").AddComponent<CinematicController>();
  }
  ~CinematicTest() override {
    CinematicController::ResetForTests();
    // Cursor visibility is global as well; a test that stops in the middle of a cinematic would
    // otherwise leave it hidden for the next one.
    engine::Cursor::SetVisible(true);
  }

  bool HoldsInput() { return GameInput::InputManager::instance().HasControl(*controller); }

  CinematicController* controller = nullptr;
  ScrimController* scrim = nullptr;
};

TEST_F(CinematicTest, TheIntroHandsOverToTheGameAndCleansUpWhenItsTimelineEnds) {
  // The scrim use can be given back by the timeline's event or, without one, by the end of the
  // cinematic. Both ways must leave the same state.
  for (bool withEvent : {true, false}) {
    SCOPED_TRACE(withEvent ? "with DisableScrim" : "without DisableScrim");
    // The first pass ends in the game view with the new-save mark cleared, so both are put back
    // before the second.
    GoTo(View::StartScreen);
    SaveManager::SetIsNewSave(true);
    controller->introCinematicTemplate =
        Cinematic(withEvent ? "Intro A" : "Intro B", 5.0f, withEvent ? "DisableScrim" : "", 4.5f);
    engine::LogCapture log;
    controller->PlayIntroCinematic();
    EXPECT_TRUE(CinematicController::introCinematicIsPlaying);
    EXPECT_TRUE(HoldsInput());
    EXPECT_FALSE(engine::Cursor::visible());
    EXPECT_EQ(scrim->uses(), 1);
    // Time adds up over the runs: 0.95 s and 1.05 s bracket the change of view, 4.65 s lies
    // between the event at 4.5 s and the end at 5 s, and 5.15 s is past the end.
    Run(0.95);
    EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
    Run(0.1);
    EXPECT_EQ(ViewManager::currentView(), View::Game) << "the game view shows behind the intro after 1 s";
    Run(3.6);  // 4.65 s
    // With the event the scrim is already free at 4.65 s, while the cinematic still plays and
    // holds the input.
    EXPECT_EQ(scrim->uses(), withEvent ? 0 : 1);
    EXPECT_TRUE(CinematicController::introCinematicIsPlaying);
    EXPECT_TRUE(SaveManager::GetIsNewSave()) << "written only when the timeline has finished";
    EXPECT_TRUE(HoldsInput());
    Run(0.5);
    EXPECT_FALSE(CinematicController::introCinematicIsPlaying);
    EXPECT_FALSE(HoldsInput());
    EXPECT_TRUE(engine::Cursor::visible());
    EXPECT_FALSE(SaveManager::GetIsNewSave());
    EXPECT_EQ(scrim->uses(), 0);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0u) << "the scrim use is given back exactly once";
    EXPECT_EQ(controller->transform().childCount(), 0u) << "the instance is gone";
  }
}

TEST_F(CinematicTest, ASecondCinematicWhileOnePlaysIsRefused) {
  controller->introCinematicTemplate = Cinematic("Intro C", 2.0f, "", 0.0f);
  controller->outroCinematicTemplate = Cinematic("Outro C", 4.0f, "", 0.0f);
  controller->PlayIntroCinematic();
  engine::LogCapture log;
  // Neither kind may start while the intro runs; each refused call logs one warning.
  controller->PlayOutroCinematic();
  controller->PlayIntroCinematic();
  EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);
  EXPECT_FALSE(CinematicController::outroCinematicIsPlaying);
  // Only the first intro has an instance under the controller.
  EXPECT_EQ(controller->transform().childCount(), 1u);
  // Past the intro's 2 s but short of the outro's 4 s. Had the outro started after all, it would
  // still hold the input and hide the cursor.
  Run(2.2);
  EXPECT_FALSE(HoldsInput());
  EXPECT_TRUE(engine::Cursor::visible());
}

TEST_F(CinematicTest, TheOutroReturnsToTheTitleAndKicksOffTheCreditsOnlyThere) {
  struct Case {
    float kickOff;
    bool rolls;
  };
  GameObject& title = scene->CreateGameObject("Title");
  StartManager& start = title.AddComponent<StartManager>();
  StartManager::InitilizeWithReference(&start);
  int n = 0;
  // The outro asks for the title view at 3 s. A kick-off at 3.5 s finds the title showing and
  // rolls the credits; one at 2 s comes while the game view is still up and does nothing.
  for (Case c : {Case{3.5f, true}, Case{2.0f, false}}) {
    SCOPED_TRACE("KickOffCredits at " + std::to_string(c.kickOff));
    // A new capture for each pass, so the credits line of the first cannot satisfy the check of
    // the second.
    engine::LogCapture log;
    GoTo(View::Game);
    SaveManager::SetHasSeenOutro(false);
    controller->outroCinematicTemplate = Cinematic("Outro " + std::to_string(n++), 5.0f, "KickOffCredits", c.kickOff);
    controller->PlayOutroCinematic();
    EXPECT_EQ(scrim->uses(), 0) << "the outro takes no scrim";
    // The runs reach 2.95 s, 3.05 s, 4.05 s and 5.15 s: either side of the view change, then
    // either side of the 5 s end. The outro mark is therefore written at the end and not with the
    // change of view.
    Run(2.95);
    EXPECT_EQ(ViewManager::currentView(), View::Game);
    Run(0.1);
    EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
    Run(1.0);
    EXPECT_FALSE(SaveManager::GetHasSeenOutro());
    Run(1.1);
    EXPECT_FALSE(CinematicController::outroCinematicIsPlaying);
    EXPECT_TRUE(SaveManager::GetHasSeenOutro());
    EXPECT_EQ(log.Contains(engine::LogType::Info, "Rolling the credits (review after: yes)"), c.rolls);
  }
}

TEST_F(CinematicTest, ACinematicWithoutATimelineEndsInTheNextFrameWithAnError) {
  controller->introCinematicTemplate = Cinematic("No timeline", 0.0f, "", 0.0f, false);
  engine::LogCapture log;
  controller->PlayIntroCinematic();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "has no timeline"));
  // The error is logged inside the call, but the cinematic still counts as playing until the next
  // frame ends it.
  EXPECT_TRUE(CinematicController::introCinematicIsPlaying);
  Frame();
  EXPECT_FALSE(CinematicController::introCinematicIsPlaying);
  EXPECT_FALSE(HoldsInput());
  // The missing timeline does not skip the clean-up: the input and the scrim use taken at the
  // start are both given back.
  EXPECT_EQ(scrim->uses(), 0);
}

}  // namespace
}  // namespace presentation_test
