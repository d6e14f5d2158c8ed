// Guidance in the game scene as the player meets it: the scene builds its
// narratives from the guidance record (one stage-bound tutorial and one
// reminder of test classes), the tutorial's line types out in the text box
// under the board, the reminder displaces it and gives it back, the pause
// menu hides both and they return after it, and a manual line takes two
// presses of the confirm key; on the real stage and the real pause menu.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/localization/localization.h"
#include "engine/text/rich_text.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "guidance/guidance_record.h"
#include "guidance/guidance_services.h"
#include "guidance/narrative_display_controller.h"
#include "guidance/narrative_manager.h"
#include "guidance/stage_tutorial_base.h"
#include "guidance/type_out_text.h"
#include "gameplay/stage_manager.h"
#include "menus/game_menu_controller.h"
#include "input/game_input_manager.h"
#include "input/input_manager.h"
#include "presentation/scrim_controller.h"
#include "settings/settings_manager.h"
#include "tests/support/scene_harness.h"

namespace guidance_test {
namespace {

using engine::Key;

// A stage tutorial whose line the player dismisses by advancing it.
class ScenarioTutorial : public StageTutorialBase {
 public:
  std::int32_t world = 0;
  std::int32_t stage = 0;
  bool manual = false;
  // Set by the first advance and not cleared again by this class, so once dismissed the tutorial
  // stays unwanted for as long as the object lives. Tests read it directly to tell an advance from
  // a press that merely completed the typing.
  bool dismissed = false;
  std::int32_t worldNumber() const override { return world; }
  std::int32_t stageNumber() const override { return stage; }
  bool allowManualAdvancement() const override { return manual; }

 protected:
  // Holds only the tutorial's own condition. The world and stage numbers are handed to the base
  // through the overrides above, so this rule doesn't check which stage is being played.
  bool ShouldShowStageTutorial() override { return !dismissed; }
  void OnAdvanceText() override { dismissed = true; }
};

// A reminder that shows while the test says so.
class ScenarioReminder : public TutorialBase {
 public:
  // Static, so a test can switch it without going through the object. It therefore outlives each
  // scene, and the fixture's constructor sets it back to false so that one test's reminder can't
  // carry over into the next.
  static inline bool due = false;
  bool allowManualAdvancement() const override { return false; }

 protected:
  bool ShouldShowTutorial() override { return due; }
};

// The reminder's 50 beats the tutorial's 100: the lower number is the more urgent one, which the
// displacement test relies on. The class strings must match the names the fixture registers, and
// the terms must match the rows it appends to the term table. The tutorial has separate Default
// and Mobile wordings so that a test can tell which was picked; the reminder has only Default.
constexpr const char* kRecord = R"({"narratives": [
  {"id": "lay-first-belt", "class": "ScenarioTutorial", "textBox": "game", "priorityBucket": 100,
   "segments": {"Default": [{"term": "Scenario/LayBelt"}], "Mobile": [{"term": "Scenario/LayBeltTouch"}]},
   "values": {"world": 1, "stage": 1, "manual": true}},
  {"id": "jam-reminder", "class": "ScenarioReminder", "textBox": "game", "customPriority": 50,
   "segments": {"Default": [{"term": "Scenario/Reminder"}]}}
]})";

class GameSceneGuidanceTest : public ::testing::Test {
 protected:
  // Everything a boot reads is prepared here, before any scene is loaded: the two classes are
  // registered, then the catalogue, the guidance record and the terms are written. A test that
  // needs different content has to change it before it calls Boot.
  GameSceneGuidanceTest() {
    NarrativeRegistry::ClassInfo tutorial;
    tutorial.isTutorial = true;
    // Adds the component to the object it is given and copies the record's values into it. The
    // returned pointer is only borrowed, since the component belongs to the object.
    tutorial.create = [](engine::GameObject& object, const GuidanceEntry& entry, std::string& error) -> NarrativeBase* {
      auto& t = object.AddComponent<ScenarioTutorial>();
      t.world = entry.values.value("world", 0);
      t.stage = entry.values.value("stage", 0);
      t.manual = entry.values.value("manual", false);
      // Zero doubles as the mark for a missing world, because that is the default when the key is
      // absent. The stage gets no such check. The component is returned even when an error is
      // reported.
      if (t.world == 0) error = "values.world is missing";
      return &t;
    };
    NarrativeRegistry::Register("ScenarioTutorial", tutorial);
    NarrativeRegistry::ClassInfo reminder;
    reminder.isTutorial = true;
    reminder.create = [](engine::GameObject& object, const GuidanceEntry&, std::string&) -> NarrativeBase* {
      return &object.AddComponent<ScenarioReminder>();
    };
    NarrativeRegistry::Register("ScenarioReminder", reminder);
    ScenarioReminder::due = false;


    // Switch to test content first, so the writes below land in the test's own content.
    game.UseTestContent();
    game.WriteCatalogue({{{"A1", "WinOrder: 1; Plain\n'-\"\n"}}});
    game.WriteContent("Data/Guidance.json", kRecord);
    // The shipped terms are read in full before the same relative path is written below. The
    // scenario rows are appended rather than replacing the table, because the real scene and pause
    // menu still look up their own terms.
    std::ifstream shipped(game.contentRoot() / "Localization/Terms.csv");
    std::stringstream terms;
    terms << shipped.rdbuf();
    terms << "Scenario/LayBelt,Click and drag from the oven to lay a belt,Cliquez et glissez\n"
          << "Scenario/LayBeltTouch,Drag from the oven to lay a belt,Glissez depuis le four\n"
          << "Scenario/Reminder,Something is jammed!,Quelque chose coince !\n";
    game.WriteContent("Localization/Terms.csv", terms.str());
  }
  // The registry outlives the fixture, so both names are taken out again. Otherwise the next
  // test's constructor would register them a second time, and other suites in the process would
  // see them.
  ~GameSceneGuidanceTest() override {
    GuidanceServices::ResetForTests();
    NarrativeRegistry::Unregister("ScenarioTutorial");
    NarrativeRegistry::Unregister("ScenarioReminder");
  }
  // Goes through the real start-up scene and waits for the game scene to become active, since the
  // narratives exist only after that scene has built them. A failed ASSERT here leaves only this
  // helper, not the calling test.
  void Boot() {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    ASSERT_NE(NarrativeManager::instance(), nullptr);
    engine::Scene& scene = *engine::SceneManager::GetActiveScene();
    // Inactive objects are included so the lookup doesn't depend on whether a narrative happens to
    // be active right after loading.
    tutorial = engine::SceneManager::FindFirstObjectOfType<ScenarioTutorial>(engine::FindObjects::IncludeInactive);
    reminder = engine::SceneManager::FindFirstObjectOfType<ScenarioReminder>(engine::FindObjects::IncludeInactive);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(reminder, nullptr);
    (void)scene;
    display = tutorial->displayController.get();
    ASSERT_NE(display, nullptr);
    // Both must drive the same controller, or Line() and the displacement checks would be watching
    // a different box from the one the reminder writes to.
    ASSERT_EQ(display, reminder->displayController.get()) << "one text box under the board";
  }
  // The player in the first stage of the first world, the board built.
  void EnterStage() {
    // World and stage are chosen before the view changes, so the Game view opens on the intended
    // stage. The wait then checks for null first, because there may be no stage yet, and for the
    // end of loading, because the tests read the board's position.
    GameplayManager::SetCurrentWorldNumber(1);
    GameplayManager::SetCurrentStageNumber(1);
    ViewManager::instance()->GoToView(View::Game);
    ASSERT_TRUE(game.StepUntil([] {
      StageManager* stage = GameplayManager::currentStage.get();
      return stage && !stage->stageLoading();
    }));
  }
  // The menu action, as the player opens and closes the pause menu.
  void PressMenu() { Tap(Key::Escape); }
  // Gives the whole line even while it is still typing out: the first test compares the complete
  // sentence and only then checks that typing is in progress. Use isTypingOut() to learn how far
  // the display has got.
  std::string Line() { return display->typeOutText->text()->text(); }
  // Steps one frame with the key down and one with it up, so two taps in a row count as two
  // separate presses. Each call moves the game on by two frames, which matters to checks made
  // right after it.
  void Tap(Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }

  testing_support::SceneHarness game;
  ScenarioTutorial* tutorial = nullptr;
  ScenarioReminder* reminder = nullptr;
  NarrativeDisplayController* display = nullptr;
};

TEST_F(GameSceneGuidanceTest, TheTutorialTypesOutGivesWayToTheReminderAndHidesUnderThePauseMenu) {
  Boot();
  // Checked straight after booting, since a record that fails to load would otherwise only show up
  // later as a tutorial that never appears.
  EXPECT_TRUE(game.LogLines(engine::LogType::Error).find("Guidance") == std::string::npos)
      << game.LogLines(engine::LogType::Error);
  game.StepSeconds(1.0);
  EXPECT_FALSE(NarrativeManager::narrativeShowing()) << "nothing on the start screen";
  EnterStage();
  ASSERT_TRUE(game.StepUntil([&] { return tutorial->isShown; }, 60 * 5));
  EXPECT_EQ(Line(), "Drag from the oven to lay a belt") << "the phone's wording";
  const float boardBottom = GameplayManager::currentStage->gridObjectsContainer->transform().position().y;
  // The text box hangs V_PADDING below the grid container's origin, so the expected height is
  // taken from the live board instead of a fixed number.
  EXPECT_FLOAT_EQ(tutorial->transform().localPosition.y, boardBottom - NarrativeBase::V_PADDING);
  EXPECT_TRUE(display->isTypingOut());
  EXPECT_TRUE(game.StepUntil([&] { return !display->isTypingOut(); }, 60 * 10));
  EXPECT_TRUE(tutorial->isShown);

  // The reminder is more urgent: it takes the box and gives it back.
  ScenarioReminder::due = true;
  // A single frame is enough for the swap in both directions: the manager has to hide one
  // narrative and show the other within the same step.
  game.StepFrame();
  EXPECT_TRUE(reminder->isShown);
  EXPECT_FALSE(tutorial->isShown);
  EXPECT_EQ(Line(), "Something is jammed!");
  ScenarioReminder::due = false;
  game.StepFrame();
  EXPECT_TRUE(tutorial->isShown);
  EXPECT_EQ(Line(), "Drag from the oven to lay a belt");

  // The pause menu hides everything; closing it brings the tutorial back.
  ScenarioReminder::due = true;
  // The reminder is made due before the menu opens, so both narratives want to show while it is
  // up. That proves the menu holds them back, not a lack of anything to say.
  PressMenu();
  ASSERT_TRUE(GameMenuController::menuOpen);
  EXPECT_FALSE(NarrativeManager::narrativeShowing());
  // Narratives stop counting as showing at once, but the box is deactivated only after its fade,
  // so time has to pass before it is checked.
  game.StepSeconds(1.0);
  EXPECT_FALSE(display->gameObject().activeSelf()) << "faded out";
  PressMenu();
  ASSERT_FALSE(GameMenuController::menuOpen);
  game.StepFrame();
  EXPECT_TRUE(reminder->isShown) << "the urgent one first";
  ScenarioReminder::due = false;
  game.StepFrame();
  EXPECT_TRUE(tutorial->isShown);
  EXPECT_TRUE(display->gameObject().activeSelf());
}

TEST_F(GameSceneGuidanceTest, AManualLineTakesTwoPressesOfConfirm) {
  Boot();
  SettingsManager* settings =
      engine::SceneManager::FindFirstObjectOfType<SettingsManager>(engine::FindObjects::ActiveObjects);
  ASSERT_NE(settings, nullptr);
  // The call flips the setting, so it is made only when progression is automatic; an unconditional
  // call could switch manual mode off.
  if (SettingsManager::automaticTextProgression()) settings->ToggleTextProgression();
  ScrimController* scrim = ScrimController::instance();
  ASSERT_NE(scrim, nullptr);
  // Other parts of the scene may hold the scrim too, so the count is compared with this starting
  // value: one more while the manual line is up, and back to the same number after it.
  const int scrimUses = scrim->uses();

  EnterStage();
  ASSERT_TRUE(game.StepUntil([&] { return tutorial->isShown; }, 60 * 5));
  // A manual line takes over input while it shows, which is how the confirm key reaches the
  // tutorial instead of the board.
  EXPECT_EQ(GameInput::InputManager::instance().GetCurrentController(), tutorial);
  EXPECT_EQ(scrim->uses(), scrimUses + 1);
  EXPECT_TRUE(display->advanceButton->activeSelf());
  EXPECT_EQ(display->advanceButtonText->text(), " ") << "a touch screen shows no glyph";
  game.StepFrame();
  ASSERT_TRUE(display->isTypingOut());
  Tap(Key::Return);
  EXPECT_FALSE(display->isTypingOut()) << "the first press completes the line";
  EXPECT_TRUE(tutorial->isShown);
  Tap(Key::Return);
  EXPECT_TRUE(tutorial->dismissed) << "the second press advances it";
  game.StepFrame();
  EXPECT_FALSE(tutorial->isShown);
  EXPECT_EQ(GameInput::InputManager::instance().GetCurrentController(),
            static_cast<GameInput::IInputHandler*>(GameInput::GameInputManager::instance()))
      << "back to the Game view's board input";
  // Gives the box time to go away before checking that the scrim use taken for this line has been
  // given back.
  game.StepSeconds(1.0);
  EXPECT_EQ(scrim->uses(), scrimUses);
}

}  // namespace
}  // namespace guidance_test
