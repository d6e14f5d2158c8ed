/*
 * Exercises the platform layer with Android as the active platform: the capability record, the
 * checkers that remove or disable objects, the text and navigation components, and the language
 * and path helpers. The component tests build an object inactive, fill in the component's fields
 * and then activate it, because activation is what makes the component act. Effects due at once
 * are checked straight after that, later ones after stepping the engine's frames by hand. The
 * tests that need a scene share PlatformTest, which resets the platform state around each of them.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "platform/game_operations.h"
#include "platform/localization_helper.h"
#include "platform/per_platform_object.h"
#include "platform/per_platform_navigation.h"
#include "platform/platform_capabilities.h"
#include "platform/platform_text_components.h"
#include "platform/kwb_data.h"
#include "platform/utilities.h"
#include "tests/platform/platform_fixture.h"

namespace KWB {
namespace {

TEST(CapabilityTable, ActiveRecordIsAndroidWithTheValuesTheGameReads) {
  PlatformSpecificProperties p = ConsoleHelper::PlatformSpecificProperties();
  EXPECT_EQ(p.Platform, Platform::Android);
  // Platform values combine as bits, so the set Android | iOS still contains Android; Android
  // itself is bit 10, 1 << 10 = 1024.
  EXPECT_EQ(Bits(p.Platform), 1024u);
  struct Row {
    const char* field;
    bool value;
    bool expected;
  };
  for (Row r : {Row{"SupportsCustomSaveSystem", p.SupportsCustomSaveSystem, true},
                Row{"RequiresPlayerPrefsWrapper", p.RequiresPlayerPrefsWrapper, true},
                Row{"SupportsMouse", p.SupportsMouse, true},
                Row{"IgnoreKeyboardInput", p.IgnoreKeyboardInput, false},
                Row{"ShouldShowPressAScreen", p.ShouldShowPressAScreen, false},
                Row{"HaltAfterPressingAOnPressAScreen", p.HaltAfterPressingAOnPressAScreen, false},
                Row{"ShouldAllowExitingGame", p.ShouldAllowExitingGame, false},
                Row{"CanOpenWebBrowser", p.CanOpenWebBrowser, true},
                Row{"SupportsAdjustingVideoSettings", p.SupportsAdjustingVideoSettings, false},
                Row{"MustShowEngineLogoInCreditsScreen", p.MustShowEngineLogoInCreditsScreen, false}}) {
    EXPECT_EQ(r.value, r.expected) << r.field;
  }
  EXPECT_FALSE(GameOperations::IsConsole());

  p.SupportsMouse = false;  // a copy: the next reader is unaffected
  EXPECT_TRUE(PlatformSpecificProperties::Active().SupportsMouse);
  EXPECT_EQ(PlatformSpecificProperties::xboxOneERA.Platform, PlatformSpecificProperties::xboxOneGDK.Platform);
  EXPECT_NE(PlatformSpecificProperties::windows.SupportsAchievements,
            PlatformSpecificProperties::windowsLuna.SupportsAchievements);
  EXPECT_FLOAT_EQ(PlatformSpecificProperties::webGL.LeaderboardTimeOutTime, 5.0f);
  EXPECT_TRUE(PlatformSpecificProperties::webGL.SupportsMouse);
}

// One row of the decision table. The name becomes part of the generated test's name, so it has to
// be unique and hold only letters, digits and underscores.
struct CheckCase {
  const char* name;
  PlatformSpecificObject::ModeType mode;
  Platform platforms;
  bool acts;
};

class CheckPlatformTable : public PlatformTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckPlatformTable, ActsAsTheModeAndSetSay) {
  const CheckCase& c = GetParam();
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  // Starting inactive holds the check back until mode and platforms are set; on an active object
  // it could run with the default fields.
  engine::GameObject& go = scene.CreateGameObject("target", nullptr, false);
  // The reference compares equal to nullptr once the object is destroyed, which a plain C++
  // reference cannot show.
  engine::Ref<engine::GameObject> ref(&go);
  auto& check = go.AddComponent<PlatformSpecificObject>();
  check.mode = c.mode;
  check.platforms = c.platforms;
  go.SetActive(true);  // creation: the check runs now
  EXPECT_TRUE(check.hasRun || ref == nullptr);
  // The action stays at its default, which destroys the object, so a null reference means that the
  // checker acted.
  EXPECT_EQ(ref == nullptr, c.acts);
  engine.StepFrame();
}

using M = PlatformSpecificObject::ModeType;
// With Android active, Disallowed acts when the set contains Android and Allowed acts when it does
// not. Thus Disallowed with Android | iOS acts, Disallowed with None leaves the object alone, and
// Allowed with only Linux removes it.
INSTANTIATE_TEST_SUITE_P(
    Decisions, CheckPlatformTable,
    ::testing::Values(CheckCase{"disallowedAndroid", M::Disallowed, Platform::Android, true},
                      CheckCase{"disallowedAndroidAndIos", M::Disallowed, Platform::Android | Platform::iOS, true},
                      CheckCase{"disallowedOthers", M::Disallowed, Platform::iOS | Platform::Windows, false},
                      CheckCase{"disallowedNone", M::Disallowed, Platform::None, false},
                      CheckCase{"allowedAndroid", M::Allowed, Platform::Android, false},
                      CheckCase{"allowedOthers", M::Allowed, Platform::Linux, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformTest, FrameDelaysWaitWholeFrameEnds) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  // Zero acts inside SetActive, before any frame. A fractional delay rounds up: 2.5 leaves the
  // object active after two frames and disables it in the third. delayType keeps its default,
  // which counts frames.
  for (auto [delay, frames] : {std::pair{0.0f, 0}, std::pair{1.0f, 1}, std::pair{2.5f, 3}}) {
    engine::GameObject& go = scene.CreateGameObject("target", nullptr, false);
    auto& check = go.AddComponent<PlatformSpecificObject>();
    check.platforms = Platform::Android;
    check.action = PlatformSpecificObject::ActionType::Disable;
    check.delay = delay;
    go.SetActive(true);
    int waited = 0;
    // The cap turns a checker that never acts into a failed comparison with 10 instead of an
    // endless loop.
    while (go.activeSelf() && waited < 10) {
      engine.StepFrame();
      ++waited;
    }
    EXPECT_EQ(waited, frames) << "delay " << delay;
  }
}

// An object, made inactive, whose checker disables it on this platform after
// the given delay.
PlatformSpecificObject& DelayedDisabler(engine::Scene& scene, const char* name, float delay,
                                        PlatformSpecificObject::DelayType delayType) {
  engine::GameObject& go = scene.CreateGameObject(name, nullptr, false);
  auto& check = go.AddComponent<PlatformSpecificObject>();
  check.platforms = Platform::Android;
  check.action = PlatformSpecificObject::ActionType::Disable;
  check.delay = delay;
  check.delayType = delayType;
  // The object is still inactive here, so the caller can change the checker further and must
  // activate the object itself to start the delay.
  return check;
}

// A checker left disabled in the scene still acts, and disabling it during a
// delay does not cancel the action.
TEST_F(PlatformTest, DisabledCheckerActsAtOnceOrAfterItsDelay) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  engine::GameObject& quit = scene.CreateGameObject("quit", nullptr, false);
  engine::Ref<engine::GameObject> quitRef(&quit);
  quit.AddComponent<PlatformSpecificObject>().platforms = Platform::Android;
  // Disabled before the object is first activated, so the component has no enabled moment in which
  // to act; the check has to come about without one.
  quit.GetComponent<PlatformSpecificObject>()->SetEnabled(false);
  quit.SetActive(true);
  EXPECT_EQ(quitRef, nullptr);

  PlatformSpecificObject& delayed = DelayedDisabler(scene, "link", 2.0f, PlatformSpecificObject::DelayType::Frames);
  engine::GameObject& link = delayed.gameObject();
  delayed.SetEnabled(false);
  link.SetActive(true);
  engine.StepFrame();
  EXPECT_TRUE(link.activeSelf());
  engine.StepFrame();
  EXPECT_FALSE(link.activeSelf());

  PlatformSpecificObject& waiting = DelayedDisabler(scene, "rows", 0.05f, PlatformSpecificObject::DelayType::Seconds);
  engine::GameObject& rows = waiting.gameObject();
  rows.SetActive(true);
  // Only 0.02 s of the 0.05 s delay have passed, so the checker is disabled while its action is
  // still pending.
  engine.StepFrame(0.02);
  waiting.SetEnabled(false);  // during the wait
  // Steps of 0.02 s pass 0.05 s at the third frame overall, at 0.06 s; the limit of five more
  // frames ends the loop if the action was lost.
  for (int i = 0; i < 5 && rows.activeSelf(); ++i) engine.StepFrame(0.02);
  EXPECT_FALSE(rows.activeSelf());
}

TEST_F(PlatformTest, DelayedActionOnAnObjectGoneMeanwhileDoesNothing) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  engine::GameObject& go = DelayedDisabler(scene, "gone", 1.0f, PlatformSpecificObject::DelayType::Frames).gameObject();
  go.SetActive(true);
  // The object goes while its one-frame delay is running, so the pending action must cope with a
  // missing target.
  engine::DestroyImmediate(go);
  engine::LogCapture log;
  engine.StepFrames(2);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

TEST_F(PlatformTest, DisableRendererSwitchesOffOnlyTheRenderer) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  engine::GameObject& go = scene.CreateGameObject("logo", nullptr, false);
  auto& renderer = go.AddComponent<engine::MeshRenderer>();
  auto& check = go.AddComponent<PlatformSpecificObject>();
  check.platforms = Platform::Android;
  check.action = PlatformSpecificObject::ActionType::DisableRenderer;
  go.SetActive(true);
  EXPECT_FALSE(renderer.enabled());
  EXPECT_TRUE(go.activeSelf());

  engine::GameObject& bare = scene.CreateGameObject("bare", nullptr, false);
  auto& noRenderer = bare.AddComponent<PlatformSpecificObject>();
  noRenderer.platforms = Platform::Android;
  noRenderer.action = PlatformSpecificObject::ActionType::DisableRenderer;
  bare.SetActive(true);  // nothing to switch off: nothing happens
  EXPECT_TRUE(bare.activeSelf());
}

TEST_F(PlatformTest, RunOnceDecidesWhetherEveryEnableChecks) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  for (bool runOnce : {true, false}) {
    engine::GameObject& host = scene.CreateGameObject("host");
    engine::GameObject& child = scene.CreateGameObject("child", &host.transform());
    engine::GameObject& go = scene.CreateGameObject("watcher", nullptr, false);
    auto& check = go.AddComponent<PlatformSpecificObject>();
    check.eventType = PlatformSpecificObject::EventType::Enable;
    check.platforms = Platform::Android;
    check.action = PlatformSpecificObject::ActionType::Disable;
    // The target is another object, so the watcher stays active and can be switched off and on
    // again.
    check.target = engine::Ref<engine::GameObject>(&child);
    check.runOnce = runOnce;
    go.SetActive(true);
    EXPECT_FALSE(child.activeSelf());
    // Undoing the first action by hand makes a second one visible. With runOnce the child stays
    // active after the watcher's next enable; without it the child is disabled again.
    child.SetActive(true);
    go.SetActive(false);
    go.SetActive(true);
    EXPECT_EQ(child.activeSelf(), runOnce) << "runOnce " << runOnce;
  }
}

TEST(LocalizationHelper, RumbleWordsAndLanguageNames) {
  struct Row {
    const char* name;
    const char* word;
  };
  // Languages without a word of their own, and names that are no language, get "Vibration"; Arabic
  // and Klingon stand for the two cases.
  for (Row r : {Row{"German", "Vibration"}, Row{"Italian", "Vibrazione"}, Row{"Japanese", "振動"},
                Row{"Traditional Chinese", "震動"}, Row{"Arabic", "Vibration"}, Row{"Klingon", "Vibration"}}) {
    engine::LogCapture log;
    EXPECT_EQ(LocalizationHelper::GetOfficialRumbleTerminology(std::string_view(r.name)), r.word) << r.name;
  }
  EXPECT_EQ(LocalizationHelper::GetSystemLanguageFromString("SimplifiedChinese"), SystemLanguage::ChineseSimplified);
  EXPECT_EQ(static_cast<int>(LocalizationHelper::GetSystemLanguageFromString("Vietnamese")), 39);
  engine::LogCapture log;
  EXPECT_EQ(LocalizationHelper::GetSystemLanguageFromString("english"), SystemLanguage::English);  // case-sensitive
  // English is also the fallback for an unmatched name, so the result above looks like a match;
  // the one warning shows that it is not.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
}

TEST(Utilities, BlankTextAndPaths) {
  EXPECT_TRUE(Utilities::IsNullOrWhiteSpace(""));
  EXPECT_TRUE(Utilities::IsNullOrWhiteSpace(" \t\n"));
  EXPECT_FALSE(Utilities::IsNullOrWhiteSpace(" a "));
  EXPECT_EQ(Utilities::CombinePaths({"KWB", "KWBData"}), "KWB/KWBData");
  // A part that already ends in a slash gets no second one, and an empty part adds nothing.
  EXPECT_EQ(Utilities::CombinePaths({"a/", "b", "", "c"}), "a/b/c");
  // An absolute part discards what came before it, so the leading "a" is lost.
  EXPECT_EQ(Utilities::CombinePaths({"a", "/abs", "c"}), "/abs/c");
}

}  // namespace
}  // namespace KWB

namespace KWB {
namespace {

TEST_F(PlatformTest, BuildNameShowsTheStudioBuildNameOrSaysItIsMissing) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  auto make = [&](TextModeType mode) -> engine::RichText& {
    engine::GameObject& go = scene.CreateGameObject("version", nullptr, false);
    auto& text = go.AddComponent<engine::RichText>();
    // A known starting text tells a component that wrote nothing from one that wrote an empty
    // name.
    text.SetText("authored");
    go.AddComponent<BuildName>().mode = mode;
    go.SetActive(true);
    return text;
  };
  engine::RichText& plain = make(TextModeType::PlainText);
  engine::RichText& rich = make(TextModeType::RichText);
  engine.StepFrame();
  EXPECT_EQ(plain.text(), KWBData::Get()->BuildName);
  EXPECT_EQ(rich.text(), "authored");

  ConsoleHelper::ResetForTests();
  testing_support::TempDir empty;
  // An empty content root leaves no build name to load. The fixture's destructor restores the
  // earlier root, so later tests are not affected.
  engine::Resources::SetContentRoot(empty.path());
  engine::LogCapture log;
  engine::RichText& missing = make(TextModeType::PlainText);
  engine.StepFrame();
  EXPECT_EQ(missing.text(), "NO BUILD NAME");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "No build name set!"));
}

TEST_F(PlatformTest, ActiveUserNameIsEmptyOnThisPlatform) {
  engine::GameObject& go = engine::SceneManager::CreateScene("Test").CreateGameObject("user", nullptr, false);
  auto& text = go.AddComponent<engine::RichText>();
  text.SetText("someone");
  go.AddComponent<ActiveUserNameText>();
  go.SetActive(true);
  EXPECT_EQ(text.text(), "");
}

TEST_F(PlatformTest, NavigationIsReplacedOnlyWhereThePlatformIsNamed) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  for (auto [platforms, replaced] : {std::pair{Platform::Android | Platform::iOS, true},
                                     std::pair{Platform::Windows, false}}) {
    engine::GameObject& go = scene.CreateGameObject("button", nullptr, false);
    auto& button = go.AddComponent<engine::Selectable>();
    auto& nav = go.AddComponent<PlatformSpecificNavigation>();
    nav.platforms = platforms;
    // Both values differ from what the button starts with, so the second pass would show an
    // unwanted replacement.
    nav.navigationOverride.mode = engine::NavigationMode::Vertical;
    nav.navigationOverride.wrapAround = true;
    go.SetActive(true);
    EXPECT_EQ(button.navigation.mode == engine::NavigationMode::Vertical, replaced);
    EXPECT_EQ(button.navigation.wrapAround, replaced);
  }
}

}  // namespace
}  // namespace KWB
