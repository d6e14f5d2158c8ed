// The text box and its typed text: the reveal, its speed and end, manual
// advance with the input stack and the scrim, the safe-area shift and the
// advance button's label.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/input/input_types.h"
#include "engine/render/screen.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/glyph_manager.h"
#include "tests/guidance/guidance_fixture.h"

namespace guidance_test {
namespace {

using engine::Key;
using GameInput::PlatformControllerType;

// Drives the display and its typed text directly, with no narrative in between. The box has to be
// active before a line is set, so the constructor enables it and steps one frame.
class TextBoxTest : public GuidanceTest {
 protected:
  TextBoxTest() {
    box->SetActive(true);
    game.StepFrame();
  }
  // The alpha of every visible character, from its first vertex.
  std::vector<int> Alphas() {
    // Reads the colours in the generated mesh, because the reveal works per character while the
    // text's own alpha covers the whole line. Each character names its mesh by material index and
    // its place in it by vertex index. Blanks are not visible and are left out, so the result can
    // be shorter than characterCount.
    const engine::TextInfo& info = typed->text()->textInfo();
    std::vector<int> out;
    for (int i = 0; i < info.characterCount; ++i) {
      const engine::CharacterInfo& c = info.characterInfo[static_cast<std::size_t>(i)];
      if (!c.isVisible) continue;
      out.push_back(info.meshInfo[static_cast<std::size_t>(c.materialReferenceIndex)]
                        .colors32[static_cast<std::size_t>(c.vertexIndex)]
                        .a);
    }
    return out;
  }
  // Stops on entering the end buffer as well as when typing is over, so a caller can examine the
  // buffer itself. The limit keeps a reveal that never ends from hanging the test.
  int StepsUntilIdle(int limit = 600) {
    int steps = 0;
    while (typed->isTypingOut && !typed->isInEndBuffer && steps < limit) {
      game.StepFrame();
      ++steps;
    }
    return steps;
  }
};

TEST(TypeOutTextSpeed, FadeTimePerScrollSpeed) {
  // The time falls by 0.011 per speed step from 0.12: speed 7 gives 0.12 - 0.077 = 0.043 and speed
  // 10 gives 0.01. Speed 15 would come out negative, so the value is held at 0.01.
  const std::pair<int, float> cases[] = {{0, 0.12f}, {7, 0.043f}, {10, 0.01f}, {15, 0.01f}};
  for (const auto& [speed, seconds] : cases) {
    EXPECT_NEAR(TypeOutText::FadeTime(speed), seconds, 1e-4f) << "speed " << speed;
  }
}

TEST_F(TextBoxTest, ALineWithBlanksAndTagsRevealsEveryCharacterToItsAlpha) {
  SetScrollSpeed(10);  // one step per frame
  const std::string line = "Lay <color=#ff8000>belts</color> here";
  typed->SetText(line, false);
  ASSERT_TRUE(typed->isTypingOut);
  EXPECT_FALSE(typed->isInEndBuffer);
  const std::vector<int> start = Alphas();
  const int visible = static_cast<int>(start.size());
  // Three, five and four letters. The colour tags produce no characters, and the two blanks count
  // in characterCount, which is 14, but not here.
  ASSERT_EQ(visible, 12);
  // SetText performs the first step itself, so the first letter may already be at 51, a fifth of
  // 255. That is also why the count below starts at 1.
  EXPECT_TRUE(std::all_of(start.begin(), start.end(), [](int a) { return a <= 51; })) << "one step in";
  int steps = 1;
  while (!typed->isInEndBuffer && steps < 200) {
    game.StepFrame();
    ++steps;
    const std::vector<int> alphas = Alphas();
    // Entering the end buffer ends the ordered part of the reveal; the final alphas are checked
    // after the loop.
    if (typed->isInEndBuffer) break;
    for (int a : alphas) ASSERT_LE(a, typed->byteAlpha());
    // Characters come up in order: no later one ahead of an earlier one.
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend()));
  }
  const int characters = typed->text()->textInfo().characterCount;
  // One character starts per step and each needs five steps to go from 0 to 255. The last of the
  // 14 starts at step 14 and is full at step 18, which is characters + 4; two more steps are
  // tolerated.
  EXPECT_GE(steps, characters + 4);
  EXPECT_LE(steps, characters + 6);
  for (int a : Alphas()) EXPECT_EQ(a, 255);
  EXPECT_TRUE(typed->isTypingOut) << "the end buffer still counts as typing";
  // The two waits bracket the buffer's length: still in it after 0.9 seconds, out of it by 1.1.
  game.StepSeconds(0.9);
  EXPECT_TRUE(typed->isInEndBuffer);
  game.StepSeconds(0.2);
  EXPECT_FALSE(typed->isTypingOut);
  EXPECT_FALSE(typed->isInEndBuffer);
}

TEST_F(TextBoxTest, AFaintTextAndAnEmptyLineBothEnd) {
  SetScrollSpeed(10);
  engine::RichText& text = *typed->text();
  // A typed text authored at alpha 0.01, made before its first line.
  engine::GameObject& faintObject = scene.CreateGameObject("Faint", &box->transform());
  faintObject.AddComponent<engine::RectTransform>();
  engine::RichText& faintText = faintObject.AddComponent<engine::RichText>();
  faintText.SetColor({1, 1, 1, 0.01f});
  TypeOutText& faint = faintObject.AddComponent<TypeOutText>();
  // 0.01 * 255 is 2.55, cut to 2. A whole-number fifth of 2 is 0, so a reveal advancing by such a
  // step would never arrive; this line must still end.
  ASSERT_EQ(faint.byteAlpha(), 2);
  faint.SetText("abc", false);
  typed->SetText("", false);
  game.StepSeconds(2.0);
  EXPECT_FALSE(faint.isTypingOut);
  EXPECT_FALSE(typed->isTypingOut);
  // The end of the reveal returns to the authored alpha and does not force the text to full
  // opacity.
  EXPECT_FLOAT_EQ(faintText.alpha(), 0.01f);
  EXPECT_FLOAT_EQ(text.alpha(), 1.0f);
}

// Covers the three states a forced completion can meet: mid-reveal, waiting in the end buffer, and
// idle. In each one both the typing and the buffer must be over at once, with no second wait.
TEST_F(TextBoxTest, ForceCompleteFromTypingAndFromTheEndBuffer) {
  SetScrollSpeed(10);
  typed->SetText("Hello there", false);
  game.StepFrames(3);
  typed->ForceCompleteText();
  EXPECT_FALSE(typed->isTypingOut);
  EXPECT_FLOAT_EQ(typed->text()->alpha(), 1.0f);
  typed->SetText("Hello again", false);
  StepsUntilIdle();
  ASSERT_TRUE(typed->isInEndBuffer);
  typed->ForceCompleteText();
  EXPECT_FALSE(typed->isTypingOut);
  EXPECT_FALSE(typed->isInEndBuffer);
  typed->ForceCompleteText();  // idle: nothing happens
  EXPECT_FALSE(typed->isTypingOut);
}

TEST_F(TextBoxTest, SkippedOrUnscrolledLinesAreWholeAtOnceWithoutAnEndBuffer) {
  // The second argument skips the reveal for this line alone; the setting toggled below does so
  // for every line.
  typed->SetText("Whole", true);
  EXPECT_FALSE(typed->isTypingOut);
  EXPECT_FALSE(typed->isInEndBuffer);
  settings->ToggleTextScrollEnabled();
  // A toggle depends on the state it starts from, so the result is confirmed before the setting is
  // relied on.
  ASSERT_FALSE(SettingsManager::IsTextScrollEnabled());
  typed->SetText("Also whole", false);
  EXPECT_FALSE(typed->isTypingOut);
  EXPECT_FALSE(typed->isInEndBuffer);
  EXPECT_FLOAT_EQ(typed->text()->alpha(), 1.0f);
}

TEST_F(TextBoxTest, ANewLineDuringTypingStartsOver) {
  SetScrollSpeed(10);
  typed->SetText("First line", false);
  // Eight frames are more than the five steps the first letter needs, so it is at full alpha when
  // the new line arrives.
  game.StepFrames(8);
  ASSERT_EQ(Alphas().front(), 255);
  typed->SetText("Second line", false);
  EXPECT_EQ(typed->text()->text(), "Second line");
  EXPECT_LE(Alphas().front(), 51) << "from alpha 0 again";
  // One step into the new line only its first letter has begun, so the last one must be at 0 and
  // must not keep an alpha from the old line.
  EXPECT_EQ(Alphas().back(), 0);
}

TEST_F(TextBoxTest, TheEnlargedTextSizeAndManualRaggingJoinLines) {
  // The carriage return and line feed pair counts as one break and becomes a single space, as do a
  // lone line feed and a lone carriage return. The shadow has to receive the same joined text or
  // it would not line up.
  display->SetText("one\r\ntwo\nthree\rfour", true, 0.0f);
  EXPECT_EQ(typed->text()->text(), "one two three four");
  EXPECT_EQ(display->shadowTypeOutText->text()->text(), "one two three four");
}

TEST_F(TextBoxTest, TheSafeInsetIsAppliedOnEveryEnableNotAddedUp) {
  auto screen = std::make_shared<engine::NullDisplay>();
  screen->state.safeArea = {0.0f, 0.0f, 540.0f, 880.0f};  // 80 pixels at the top
  // The display is shared by the whole process, so the previous one is kept and put back at the
  // end. The new box is created after the swap, so its first enable already sees the inset.
  std::shared_ptr<engine::IDisplay> previous = engine::Screen::SetDisplay(screen);
  game.StepFrame();
  engine::GameObject& fresh = GuidanceScene::AddTextBox(*canvas, "Fresh", 430.0f);
  auto& rect = *fresh.GetComponent<engine::RectTransform>();
  auto& controller = *fresh.GetComponent<NarrativeDisplayController>();
  // Each enable must start from the authored 430 and give 350. Adding the inset to the current
  // position would give 350, 270 and 190.
  for (int i = 0; i < 3; ++i) {
    fresh.SetActive(true);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 430.0f - 80.0f) << "enable " << i;
    fresh.SetActive(false);
  }
  fresh.SetActive(true);
  controller.SetText("line", true, 25.0f);
  // The line's own offset of 25 comes on top of the inset: 430 - 80 - 25 = 325.
  EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 430.0f - 80.0f - 25.0f);
  engine::Screen::SetDisplay(previous);
}

TEST_F(TextBoxTest, TheAdvanceLabelFollowsTheControllerFamily) {
  // The desktop and controller paths, so the dispatcher reports the pad's family.
  KWB::SetPhoneBuildForTests(false);
  engine::RichText& label = *display->advanceButtonText;
  engine::InputSystem& player = input().player();
  // Sets the family the fixture reports, relabels by hand and checks that the shadow follows,
  // since the two are separate text objects.
  auto relabel = [&](PlatformControllerType f) {
    family = f;
    display->UpdateAdvanceButton();
    EXPECT_EQ(display->advanceButtonShadow->text(), label.text());
    return label.text();
  };
  // Touch and mouse have no confirm key to name, so the label is a single space.
  EXPECT_EQ(relabel(PlatformControllerType::Mobile), " ");
  EXPECT_EQ(relabel(PlatformControllerType::MouseOnly), " ");
  // The press makes the keyboard the device in use before its glyph is looked up. Press and
  // release fall in separate frames so that each one is seen.
  game.input.PressKey(Key::Return);
  game.StepFrame();
  game.input.ReleaseKey(Key::Return);
  game.StepFrame();
  const std::string keyboardGlyph = relabel(PlatformControllerType::KBM);
  EXPECT_EQ(keyboardGlyph, GameInput::GlyphManager::GetParameterValue("UIConfirm", player));
  EXPECT_NE(keyboardGlyph, " ");

  // A Switch pad is the Switch family, labelled with its own confirm glyph;
  // the change of controller alone relabels the button.
  family = PlatformControllerType::Switch;
  const int pad = game.input.ConnectPad("Pro Controller", engine::ControllerHardwareType::SwitchPro);
  game.input.PressPad(pad, engine::PadButton::A);
  game.StepFrame();
  game.input.ReleasePad(pad, engine::PadButton::A);
  game.StepFrame();
  EXPECT_EQ(input().GetCurrentPlatformControllerType(), PlatformControllerType::Switch);
  const std::string switchGlyph = GameInput::GlyphManager::GetParameterValue("UIConfirm", player);
  // No relabel call comes before this check: the label can only have changed because the
  // controller did.
  EXPECT_EQ(label.text(), switchGlyph);
  EXPECT_NE(switchGlyph, keyboardGlyph);
  EXPECT_EQ(switchGlyph.find('['), std::string::npos) << "a real glyph, not a missing-name key: " << switchGlyph;

  // Any other pad: its own family's confirm glyph.
  family = PlatformControllerType::XBox;
  // The Switch pad stays connected, so it is the press on the new pad that changes the family, not
  // the mere presence of a pad.
  const int xbox = game.input.ConnectPad("Xbox Controller", engine::ControllerHardwareType::XboxOne);
  game.input.PressPad(xbox, engine::PadButton::A);
  game.StepFrame();
  game.input.ReleasePad(xbox, engine::PadButton::A);
  game.StepFrame();
  EXPECT_EQ(input().GetCurrentPlatformControllerType(), PlatformControllerType::XBox);
  const std::string xboxGlyph = GameInput::GlyphManager::GetParameterValue("UIConfirm", player);
  EXPECT_EQ(label.text(), xboxGlyph);
  EXPECT_NE(xboxGlyph, keyboardGlyph);
}

// Manual advance through the real input stack.
class ManualAdvanceTest : public GuidanceTest {
 protected:
  // An owner that stands for a popup.
  class Popup : public engine::Component, public GameInput::IInputHandler {
   public:
    // The handlers are empty because the tests only look at who holds the input stack, not at what
    // the popup receives.
    void OnInputButtonDown(const GameInput::InputButtonEvent&) override {}
    void OnInputButtonUp(const GameInput::InputButtonEvent&) override {}
    void OnControlLost() override {}
    void OnControlGained() override {}
  };
  ManualAdvanceTest() {
    ManualTextProgression();
    SetScrollSpeed(0);  // slow, so the line is still typing at the first press
    below = &scene.CreateGameObject("Below").AddComponent<Popup>();
    // Something must own the input before the narrative does, so that a release has an owner to
    // return to and a wrong release shows up.
    input().TakeControl(*below);
    narrative = &Add("Manual", 100, [](ScriptedNarrative& n) { n.manual = true; });
    game.StepFrame();
  }
  void Show() {
    narrative->wants = true;
    game.StepFrames(2);
    ASSERT_TRUE(narrative->isShown);
  }
  void Hide() {
    narrative->wants = false;
    game.StepFrame();
    ASSERT_FALSE(narrative->isShown);
  }
  static std::size_t AdvanceSubscribers() {
    // The channel is global and may have other listeners, so tests compare the count before and
    // after and never expect a fixed number.
    return EventBusInternal::EventChannel<EvAdvanceText>::global().ListedCount();
  }
  Popup* below = nullptr;
  ScriptedNarrative* narrative = nullptr;
};

TEST_F(ManualAdvanceTest, TheFirstPressCompletesTheTypingAndTheSecondAdvances) {
  Show();
  EXPECT_EQ(input().GetCurrentController(), narrative);
  // Showing takes three things: the input, one use of the scrim and the cursor. The cursor list
  // records every call, so a repeated hide or show would be noticed as well.
  EXPECT_EQ(scrimUses, 1);
  EXPECT_EQ(cursor, std::vector<bool>{false});
  ASSERT_TRUE(narrative->isTypingOut());
  game.StepFrame();  // presses never count in the frame the owner changed
  Tap(Key::Return);
  EXPECT_FALSE(narrative->isTypingOut());
  // The first press is used up by completing the line; counting it as an advance too would skip
  // text the player has not read.
  EXPECT_EQ(narrative->advances, 0);
  Tap(Key::Return);
  EXPECT_EQ(narrative->advances, 1);
  // The scrim's click and the click catcher send the advance event.
  ASSERT_TRUE(scrimClick);
  scrimClick();
  EXPECT_EQ(narrative->advances, 2);
  Hide();
  // Control and cursor return as soon as the narrative hides, while the scrim is held until the
  // fade is over, hence the wait below.
  EXPECT_EQ(input().GetCurrentController(), below);
  EXPECT_EQ(cursor, (std::vector<bool>{false, true}));
  game.StepSeconds(0.7);
  EXPECT_EQ(scrimUses, 0) << "the button goes off with the fade";
  EXPECT_FALSE(display->advanceClickCatch->activeSelf());
}

TEST_F(ManualAdvanceTest, TheStackIsAsBeforeAlsoWithAPopupAboveIt) {
  const std::size_t subscribers = AdvanceSubscribers();
  Show();
  Popup& popup = scene.CreateGameObject("Popup").AddComponent<Popup>();
  input().TakeControl(popup);
  // The stack is below, narrative, popup at this point. The narrative has to leave from the middle
  // without disturbing the popup; otherwise releasing the popup would hand input to a narrative
  // that is already hidden.
  Hide();
  EXPECT_FALSE(input().HasControl(*narrative)) << "left the stack from under the popup";
  EXPECT_EQ(input().GetCurrentController(), &popup);
  input().ReleaseControl(popup);
  EXPECT_EQ(input().GetCurrentController(), below);
  EXPECT_EQ(AdvanceSubscribers(), subscribers);
}

TEST_F(ManualAdvanceTest, ChangingTheProgressionSettingWhileTheLineIsUpReleasesExactlyWhatWasTaken) {
  const std::size_t subscribers = AdvanceSubscribers();
  // Taken, then the setting turns automatic: still released.
  Show();
  // The release must follow what was taken at the time of showing, not the current setting, or the
  // narrative would keep the input after it hides.
  settings->ToggleTextProgression();
  ASSERT_TRUE(SettingsManager::automaticTextProgression());
  Hide();
  EXPECT_FALSE(input().HasControl(*narrative));
  EXPECT_EQ(input().GetCurrentController(), below);
  EXPECT_EQ(AdvanceSubscribers(), subscribers);
  EXPECT_EQ(cursor, (std::vector<bool>{false, true}));
  // Not taken, then the setting turns manual: nothing to release.
  Show();
  // With automatic progression the narrative shows without taking the input, so the earlier owner
  // keeps it.
  EXPECT_EQ(input().GetCurrentController(), below);
  settings->ToggleTextProgression();
  Hide();
  EXPECT_EQ(input().GetCurrentController(), below);
  EXPECT_EQ(AdvanceSubscribers(), subscribers);
  // Still the single pair from the first half: a release without a matching take would have added
  // another true.
  EXPECT_EQ(cursor, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace guidance_test
