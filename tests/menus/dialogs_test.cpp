// The dialogs as the game scene builds them: the clear-save order, the review
// prompt's debounce, and the plain popups' stored callbacks and flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/localization/localization.h"
#include "menus/dialogs.h"
#include "scenes/menu_parts.h"
#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using engine::Key;
using EventBus::EventManager;

// Builds the real dialogs on a test canvas and checks what they ask of the game. Hooks in place of
// clearing the save, setting the play position, analytics and quitting each add a string to one
// list, so a single comparison shows which calls ran, with what argument and in what order. Tests
// open a dialog by event or directly, step the clock, then tap keys or call its methods. The list
// grows for the length of a test, so it must be cleared before a second round is compared.
class DialogsTest : public MenusTest {
 protected:
  DialogsTest() {
    engine::Localization::LoadTerms();
    MenuServices::Hooks hooks;
    hooks.clearSaveData = [this] { calls.push_back("clear save"); };
    hooks.setCurrentStageNumber = [this](std::int32_t n) { calls.push_back("stage " + std::to_string(n)); };
    hooks.setCurrentWorldNumber = [this](std::int32_t n) { calls.push_back("world " + std::to_string(n)); };
    hooks.writeAnalyticsEntry = [this](const std::string& reason) { calls.push_back("analytics " + reason); };
    hooks.quitApplication = [this] { calls.push_back("quit"); };
    MenuServices::SetHooksForTests(std::move(hooks));
    GameScenes::AddDialogs(*canvas);
    game.StepFrame();
  }
  template <typename P>
  P& Find() {
    P* p = engine::SceneManager::FindFirstObjectOfType<P>();
    // Throwing ends the test with a clear message instead of dereferencing null.
    if (!p) throw std::logic_error("no popup");
    return *p;
  }

  std::vector<std::string> calls;
};

TEST_F(DialogsTest, ClearingTheSaveResetsTheProgressThenThePlayPositionThenCloses) {
  auto& dialog = Find<ClearSaveConfirmationController>();
  EventManager::SendEvent(EvClearSaveRequest());
  ASSERT_TRUE(dialog.isOpen());
  game.StepSeconds(0.4);
  EventManager::SendEvent(EvClearSaveRequest());  // ignored while open
  Tap(Key::Return);                               // Yes, the default entry
  // The whole list is compared, so the order counts too: the save goes first, then the stage, then
  // the world, and the request repeated while open adds no entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"clear save", "stage 1", "world 1"}));
  EXPECT_FALSE(dialog.isOpen());

  // No: nothing cleared.
  calls.clear();
  game.StepSeconds(0.4);
  EventManager::SendEvent(EvClearSaveRequest());
  game.StepSeconds(0.4);
  // Moves from Yes, the default entry, to the second entry, so the Return below chooses No.
  Tap(Key::DownArrow);
  Tap(Key::Return);
  EXPECT_FALSE(dialog.isOpen());
  EXPECT_TRUE(calls.empty());

  // Disabled, it hears no request.
  dialog.SetEnabled(false);
  EventManager::SendEvent(EvClearSaveRequest());
  EXPECT_FALSE(dialog.isOpen());
}

TEST_F(DialogsTest, TheExitDialogQuitsOnYes) {
  auto& dialog = Find<ExitGameConfirmationController>();
  dialog.ShowPopup();
  game.StepSeconds(0.4);
  Tap(Key::Return);
  EXPECT_EQ(calls, std::vector<std::string>{"quit"});
}

TEST_F(DialogsTest, TheReviewPromptIgnoresButtonsForHalfASecondButCancelClosesAtOnce) {
  auto& prompt = Find<ReviewGamePopupController>();
  prompt.ShowPopup();
  // Two frames at 60 per second are taken off, about 0.367 s of waiting, which leaves the tap's
  // own frames to reach 0.4 s, still inside the half second.
  game.StepSeconds(0.4 - 2.0 / 60.0);  // the tap lands at 0.4 s
  Tap(Key::Return);
  EXPECT_TRUE(prompt.isOpen()) << "a button 0.4 s after opening";
  game.StepSeconds(0.2);
  Tap(Key::Return);
  EXPECT_FALSE(prompt.isOpen()) << "a button 0.6 s after opening";
  EXPECT_TRUE(calls.empty());

  game.StepSeconds(0.4);
  prompt.ShowPopup();
  // Only two frames after opening, when the first half of the test shows Return would still be
  // ignored.
  game.StepFrames(2);
  Tap(Key::Backspace);
  EXPECT_FALSE(prompt.isOpen()) << "cancel is not debounced";
}

TEST_F(DialogsTest, AConfirmationShowsItsTextAndRunsItsCallbackOnlyWhenGiven) {
  auto& popup = Find<ConfirmationPopupController>();
  // The callback is empty here, so closing has to cope with having nothing to run.
  EventManager::SendEvent(EvConfirmationRequest({}, "All done."));
  ASSERT_TRUE(popup.isOpen());
  EXPECT_TRUE(popup._window->activeSelf());
  EXPECT_EQ(popup._confirmationTextUI->text(), "All done.");
  game.StepFrames(2);
  Tap(Key::Return);  // OK
  EXPECT_FALSE(popup.isOpen());
  EXPECT_FALSE(popup._window->activeSelf());

  int closed = 0;
  EventManager::SendEvent(EvConfirmationRequest([&] { ++closed; }, "Again."));
  // Closed by a direct call instead of the OK button: the stored callback belongs to closing, not
  // to the button.
  popup.ClosePopup();
  EXPECT_EQ(closed, 1);
  // The sounds are not cleared in this test, so the check covers both openings and the OK press.
  EXPECT_EQ(sounds.size(), 0u) << "plain popups play nothing";
  EXPECT_EQ(scrimUses, 0);
}

TEST_F(DialogsTest, ASecondOptionsRequestOnlyReplacesTheCallbackAndADisabledPopupHearsNone) {
  auto& options = Find<OptionsPopupController>();
  std::vector<std::string> closed;
  EventManager::SendEvent(EvOptionsRequest([&] { closed.push_back("first"); }));
  ASSERT_TRUE(options.isOpen());
  // The popup is already open, so this request only swaps the stored callback. The first one is
  // dropped without being run, which is why closing records "second" alone.
  EventManager::SendEvent(EvOptionsRequest([&] { closed.push_back("second"); }));
  EXPECT_TRUE(options.isOpen());
  options.ClosePopup();
  EXPECT_EQ(closed, std::vector<std::string>{"second"});

  options.SetEnabled(false);
  EventManager::SendEvent(EvOptionsRequest([&] { closed.push_back("third"); }));
  EXPECT_FALSE(options.isOpen());
}

TEST_F(DialogsTest, ResettingTheSaveFromOptionsClearsItAndConfirms) {
  auto& options = Find<OptionsPopupController>();
  auto& confirmation = Find<ConfirmationPopupController>();
  EventManager::SendEvent(EvOptionsRequest());
  options.ResetSave();
  // Unlike the clear-save dialog, which goes on to set stage 1 and world 1, this path makes one
  // hook call.
  EXPECT_EQ(calls, std::vector<std::string>{"clear save"}) << "the play position stays";
  ASSERT_TRUE(confirmation.isOpen());
  EXPECT_EQ(confirmation._confirmationTextUI->text(), "Your save has been cleared.");
  // The confirmation opens over the options popup, which must still be there once it is dismissed.
  EXPECT_TRUE(options.isOpen());
}

TEST_F(DialogsTest, FeedbackWritesItsReasonClosesThenResendsTheStageResult) {
  auto& feedback = Find<FeedbackPopupController>();
  // Four rounds on the same popup, each flag value with each reason, so every round must leave it
  // closed for the next request.
  for (bool finalStage : {true, false}) {
    for (const char* reason : {"FeedbackGood", "FeedbackBad"}) {
      SCOPED_TRACE(std::string(reason) + (finalStage ? " final" : ""));
      calls.clear();
      game.events.Clear();
      EventManager::SendEvent(EvFeedbackRequest(finalStage));
      ASSERT_TRUE(feedback.isOpen());
      bool openWhenWritten = false;
      // The hooks are replaced in each round because the lambda refers to openWhenWritten, which
      // lives for one pass of the loop. This set fills in the analytics hook alone.
      MenuServices::Hooks hooks;
      hooks.writeAnalyticsEntry = [&](const std::string& r) {
        calls.push_back("analytics " + r);
        // Read at the moment of the write: true here and closed after the call proves that the
        // reason is written before the popup closes.
        openWhenWritten = feedback.isOpen();
      };
      MenuServices::SetHooksForTests(std::move(hooks));
      std::string(reason) == "FeedbackGood" ? feedback.PositiveFeedback() : feedback.NegativeFeedback();
      EXPECT_EQ(calls, std::vector<std::string>{std::string("analytics ") + reason});
      EXPECT_TRUE(openWhenWritten);
      EXPECT_FALSE(feedback.isOpen());
      std::vector<std::string> lines = game.events.Lines();
      ASSERT_FALSE(lines.empty());
      // The flag sent with the request must come back in the last event, so a request with true
      // ends in EvStageCompleted(finalCompletedStage=true).
      EXPECT_EQ(lines.back(), std::string("EvStageCompleted(finalCompletedStage=") + (finalStage ? "true" : "false") + ")");
    }
  }
}

TEST_F(DialogsTest, CreditsRunTheirCallbackOnClosing) {
  auto& credits = Find<CreditsPopupController>();
  int closed = 0;
  EventManager::SendEvent(EvCreditsRequest([&] { ++closed; }));
  ASSERT_TRUE(credits.isOpen());
  game.StepFrames(2);
  // Cancel counts as closing too, so the callback must run, and just once.
  Tap(Key::Backspace);
  EXPECT_FALSE(credits.isOpen());
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace menus_test
