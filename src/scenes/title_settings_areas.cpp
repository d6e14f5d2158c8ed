// The title's four settings areas: the settings rows of the pause pages, as
// entries in the 3D scene. Each row carries its setting's display, whose value
// children are texts here; use and right step the setting on, left back.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/text/world_text.h"
#include "menus/platform_components.h"
#include "menus/start_area_button.h"
#include "scenes/title_parts.h"
#include "settings/number_displays.h"
#include "settings/setting_displays.h"
#include "settings/settings_manager.h"

namespace TitleParts {
namespace {

using engine::GameObject;
using Change = std::function<void(SettingsManager&)>;

// Vertical step from one row to the next. The page functions subtract it from y, so rows run down
// the page: with a top of 3.0 they lie at 3.0, 1.9, 0.8 and so on.
constexpr float kRowSpacing = 1.1f;
constexpr float kRowWidth = 10.0f;
constexpr float kLabelX = -4.8f;
constexpr float kValueX = 4.8f;

// The manager is looked up at each press and not kept by the row, so a row can be built before the
// manager exists. Without one, a press changes nothing; this also holds for changes that call a
// static function and ignore the argument.
void WithSettings(const Change& change) {
  if (SettingsManager* settings = engine::SceneManager::FindFirstObjectOfType<SettingsManager>()) change(*settings);
}

// The row's entry: its label on the left; the value texts go on the right.
StartAreaButton& Row(GameObject& parent, StartAreaType page, const std::string& term, float y, Change next,
                     Change previous) {
  // The entry is named after the last part of the term: "UI/Settings/Vsync" gives "Vsync". A term
  // without a slash is used whole, because rfind then returns npos and adding 1 wraps it to 0.
  StartAreaButton& entry = AddEntry(parent, page, term.substr(term.rfind('/') + 1), "", {0.0f, y, 0.0f}, nullptr, kRowWidth);
  // The "Name" text below stands in for the entry's own label. The result of Find is used
  // unchecked, so AddEntry has to create a child called "Label".
  entry.gameObject().transform().Find("Label")->gameObject().SetActive(false);
  AddText(entry.gameObject(), "Name", term, kRowHeight, {kLabelX, 0.0f, 0.0f}, engine::TextAnchor::MiddleLeft);
  // Each listener holds its own copy of the change, because next and previous are gone once this
  // function returns.
  entry._onClick.AddListener([next] { WithSettings(next); });
  entry._onRight.AddListener([next] { WithSettings(next); });
  entry._onLeft.AddListener([previous] { WithSettings(previous); });
  return entry;
}

// All values of a row get the same spot and alignment, so the row's display has to leave just one
// of them active, or they would overlap.
GameObject& Value(StartAreaButton& row, const char* name, const std::string& term) {
  return AddText(row.gameObject(), name, term, kRowHeight, {kValueX, 0.0f, 0.0f}, engine::TextAnchor::MiddleRight)
      .gameObject();
}

// Names a value slot of display D as a pointer to member, so one loop can fill slots that are
// called yesDisplay in one class and displayNah in another.
template <typename D>
using Field = engine::Ref<GameObject> D::*;

template <typename D>
struct Choice {
  Field<D> field;
  const char* term;
};

// Builds a row with one text per choice and a D on the row's object that refers to them. The order
// of the choices sets only the order in which the texts are created; next and previous decide how
// presses step through the values. Callers must name D, since it can't be deduced from a braced
// list.
template <typename D>
StartAreaButton& ChoiceRow(GameObject& parent, StartAreaType page, const std::string& term, float y, Change next,
                           Change previous, std::initializer_list<Choice<D>> choices) {
  StartAreaButton& row = Row(parent, page, term, y, std::move(next), std::move(previous));
  D& display = row.gameObject().AddComponent<D>();
  // The term serves as both object name and text. For example, {&A::displayNah, kOff} creates a
  // text from kOff and stores its object in displayNah.
  for (const Choice<D>& choice : choices) display.*(choice.field) = Value(row, choice.term, choice.term);
  return row;
}

// With two states, forward and back are the same step, so one change serves both. Slots and terms
// are matched by position: on goes with onTerm, off with offTerm.
template <typename D>
StartAreaButton& ToggleRow(GameObject& parent, StartAreaType page, const std::string& term, float y,
                           void (SettingsManager::*toggle)(), Field<D> on, Field<D> off, const char* onTerm,
                           const char* offTerm) {
  Change change = [toggle](SettingsManager& s) { (s.*toggle)(); };
  return ChoiceRow<D>(parent, page, term, y, change, change, {{on, onTerm}, {off, offTerm}});
}

// A level needs a single text, whose digits the display rewrites, in place of one text per value.
// What happens at either end of the range is left to up and down.
template <typename D>
StartAreaButton& LevelRow(GameObject& parent, StartAreaType page, const std::string& term, float y,
                          void (SettingsManager::*up)(), void (SettingsManager::*down)()) {
  StartAreaButton& row = Row(parent, page, term, y, [up](SettingsManager& s) { (s.*up)(); },
                             [down](SettingsManager& s) { (s.*down)(); });
  GameObject& number = Value(row, "number", "");
  D& display = row.gameObject().AddComponent<D>();
  // NarrationLevelDisplay lists the texts themselves, while the other level displays list the
  // objects and find the texts in Awake. The choice has to be made at compile time, because each
  // assignment compiles only for its own list type.
  if constexpr (std::is_same_v<D, NarrationLevelDisplay>) {
    display.displays = {*number.GetComponent<engine::WorldText>()};
  } else {
    display.displays = {number};
  }
  return row;
}

constexpr const char* kOn = "UI/Settings/Value/On";
constexpr const char* kOff = "UI/Settings/Value/Off";
constexpr const char* kYes = "UI/Settings/Value/Yes";
constexpr const char* kNo = "UI/Settings/Value/No";

// The four page functions share one contract: y comes in as the height of the first row and leaves
// as that of the last, from which AddSettingsRows places Back. So the first row takes y as it is
// and each later one lowers it first; the five rows here leave y 4.4 below the top.
std::vector<StartAreaButton*> VisualsRows(GameObject& p, StartAreaType a, float& y) {
  using A = AntialiasingDisplay;
  using Sh = ShadowDisplay;
  // The list only borrows the entries: it holds plain pointers for linking, and dropping it
  // destroys no row.
  std::vector<StartAreaButton*> rows;
  rows.push_back(&ChoiceRow<A>(p, a, "UI/Settings/Antialiasing", y, [](SettingsManager&) { SettingsManager::NextAntialiasing(); },
                               [](SettingsManager&) { SettingsManager::PreviousAntialiasing(); },
                               {{&A::displayNah, kOff}, {&A::display2x, "2x"}, {&A::display4x, "4x"}, {&A::display8x, "8x"}}));
  rows.push_back(&ChoiceRow<Sh>(p, a, "UI/Settings/Shadows", y -= kRowSpacing, [](SettingsManager&) { SettingsManager::NextShadows(); },
                                [](SettingsManager&) { SettingsManager::PreviousShadows(); },
                                {{&Sh::displayNah, kOff}, {&Sh::displayMedium, "UI/Settings/Value/HardOnly"},
                                 {&Sh::displayFull, "UI/Settings/Value/All"}}));
  {
    // ToggleVsync is called without a manager object, so it doesn't fit the member pointer that
    // ToggleRow takes. The row is therefore built as a choice with the same change in both
    // directions.
    Change toggle = [](SettingsManager&) { SettingsManager::ToggleVsync(); };
    rows.push_back(&ChoiceRow<VsyncDisplay>(p, a, "UI/Settings/Vsync", y -= kRowSpacing, toggle, toggle,
                                            {{&VsyncDisplay::yesDisplay, kYes}, {&VsyncDisplay::noDisplay, kNo}}));
  }
  rows.push_back(&ToggleRow<BackgroundEffectsDisplay>(p, a, "UI/Settings/BackgroundEffects", y -= kRowSpacing,
                                                      &SettingsManager::ToggleBackgroundEffects,
                                                      &BackgroundEffectsDisplay::yeahDisplay,
                                                      &BackgroundEffectsDisplay::nahDisplay, kOn, kOff));
  // Kept in a variable because this row takes one more component before it joins the list. The row
  // keeps its height in the column and its place in the list whatever that component does.
  StartAreaButton& full = ToggleRow<FullScreenDisplay>(p, a, "UI/Settings/FullScreen", y -= kRowSpacing,
                                                       &SettingsManager::ToggleFullscreen, &FullScreenDisplay::yesDisplay,
                                                       &FullScreenDisplay::noDisplay, kYes, kNo);
  full.gameObject().AddComponent<DisableIfNoVideoAdjustSupport>();
  rows.push_back(&full);
  return rows;
}

std::vector<StartAreaButton*> AudioRows(GameObject& p, StartAreaType a, float& y) {
  std::vector<StartAreaButton*> rows;
  // The increasing function comes first, the decreasing one second. Both have the same type, so
  // swapping them would still compile and would reverse the row's direction.
  rows.push_back(&LevelRow<MusicLevelDisplay>(p, a, "UI/Settings/MusicVolume", y, &SettingsManager::IncreaseMusicVolume,
                                              &SettingsManager::DecreaseMusicVolume));
  rows.push_back(&LevelRow<SoundLevelDisplay>(p, a, "UI/Settings/SoundVolume", y -= kRowSpacing,
                                              &SettingsManager::IncreaseSoundVolume, &SettingsManager::DecreaseSoundVolume));
  rows.push_back(&LevelRow<NarrationLevelDisplay>(p, a, "UI/Settings/NarrationVolume", y -= kRowSpacing,
                                                  &SettingsManager::IncreaseNarrationVolume,
                                                  &SettingsManager::DecreaseNarrationVolume));
  rows.push_back(&ToggleRow<VoiceOverEnabledDisplay>(p, a, "UI/Settings/VoiceOver", y -= kRowSpacing,
                                                     &SettingsManager::ToggleVoiceOverEnabled,
                                                     &VoiceOverEnabledDisplay::yesDisplay,
                                                     &VoiceOverEnabledDisplay::noDisplay, kYes, kNo));
  rows.push_back(&ToggleRow<AudioOutputDisplay>(p, a, "UI/Settings/AudioOutput", y -= kRowSpacing,
                                                &SettingsManager::ToggleAudioOutput, &AudioOutputDisplay::stereoDisplay,
                                                &AudioOutputDisplay::monoDisplay, "UI/Settings/Value/Stereo",
                                                "UI/Settings/Value/Mono"));
  return rows;
}

// The longest page: its six rows leave y 5.5 below the top, which puts Back 7.1 below it.
std::vector<StartAreaButton*> GameplayRows(GameObject& p, StartAreaType a, float& y) {
  using R = DonutRotationModeDisplay;
  using C = InputCooldownDisplay;
  std::vector<StartAreaButton*> rows;
  rows.push_back(&ToggleRow<FastModeDisplay>(p, a, "UI/Settings/FastMode", y, &SettingsManager::ToggleFastMode,
                                             &FastModeDisplay::yesDisplay, &FastModeDisplay::noDisplay, kYes, kNo));
  rows.push_back(&ChoiceRow<R>(p, a, "UI/Settings/DonutRotation", y -= kRowSpacing,
                               [](SettingsManager& s) { s.NextDonutRotationMode(); },
                               [](SettingsManager& s) { s.PreviousDonutRotationMode(); },
                               {{&R::randomDisplay, "UI/Settings/Value/Random"},
                                {&R::fixedDisplay, "UI/Settings/Value/Fixed"},
                                {&R::noneDisplay, "UI/Settings/Value/None"}}));
  rows.push_back(&ToggleRow<BuildDeleteButtonStyleDisplay>(
      p, a, "UI/Settings/BuildDeleteButtonStyle", y -= kRowSpacing, &SettingsManager::ToggleBuildDeleteButtonStyle,
      &BuildDeleteButtonStyleDisplay::holdDisplay, &BuildDeleteButtonStyleDisplay::toggleDisplay,
      "UI/Settings/Value/Hold", "UI/Settings/Value/Toggle"));
  // Forward is an increase here, so right lengthens the cooldown and left shortens it. The choices
  // are listed in the same order for the reader only.
  rows.push_back(&ChoiceRow<C>(p, a, "UI/Settings/InputCooldown", y -= kRowSpacing,
                               [](SettingsManager& s) { s.IncreaseInputCooldown(); },
                               [](SettingsManager& s) { s.DecreaseInputCooldown(); },
                               {{&C::noneDisplay, "UI/Settings/Value/None"},
                                {&C::shortDisplay, "UI/Settings/Value/Short"},
                                {&C::mediumDisplay, "UI/Settings/Value/Medium"},
                                {&C::longDisplay, "UI/Settings/Value/Long"}}));
  rows.push_back(&ToggleRow<TutorialsEnabledDisplay>(p, a, "UI/Settings/Tutorials", y -= kRowSpacing,
                                                     &SettingsManager::ToggleTutorialsEnabled,
                                                     &TutorialsEnabledDisplay::yeahDisplay,
                                                     &TutorialsEnabledDisplay::nahDisplay, kOn, kOff));
  rows.push_back(&ToggleRow<NarrativeEnabledDisplay>(p, a, "UI/Settings/Narrative", y -= kRowSpacing,
                                                     &SettingsManager::ToggleNarrativeEnabled,
                                                     &NarrativeEnabledDisplay::yeahDisplay,
                                                     &NarrativeEnabledDisplay::nahDisplay, kOn, kOff));
  return rows;
}

// The shortest page: four rows leave y 3.3 below the top, so Back moves up with them to 4.9 below
// it.
std::vector<StartAreaButton*> AccessibilityRows(GameObject& p, StartAreaType a, float& y) {
  std::vector<StartAreaButton*> rows;
  rows.push_back(&ToggleRow<UISizeDisplay>(p, a, "UI/Settings/UISize", y, &SettingsManager::ToggleUIScale,
                                           &UISizeDisplay::standardDisplay, &UISizeDisplay::largeDisplay,
                                           "UI/Settings/Value/Standard", "UI/Settings/Value/Large"));
  rows.push_back(&ToggleRow<TextProgressionDisplay>(p, a, "UI/Settings/TextProgression", y -= kRowSpacing,
                                                    &SettingsManager::ToggleTextProgression,
                                                    &TextProgressionDisplay::automaticDisplay,
                                                    &TextProgressionDisplay::manualDisplay,
                                                    "UI/Settings/Value/Automatic", "UI/Settings/Value/Manual"));
  rows.push_back(&ToggleRow<HideUIDisplay>(p, a, "UI/Settings/HideUI", y -= kRowSpacing, &SettingsManager::ToggleHideUI,
                                           &HideUIDisplay::yesDisplay, &HideUIDisplay::noDisplay, kYes, kNo));
  rows.push_back(&ToggleRow<VoiceOverMenusDisplay>(p, a, "UI/Settings/VoiceOverMenus", y -= kRowSpacing,
                                                   &SettingsManager::ToggleVoiceOverMenus,
                                                   &VoiceOverMenusDisplay::yeahDisplay,
                                                   &VoiceOverMenusDisplay::nahDisplay, kOn, kOff));
  return rows;
}

}  // namespace

// Builds one page's column from top downwards and returns its first setting row, not Back. The
// list can't be empty at the end, because Back is always appended.
StartAreaButton& AddSettingsRows(GameObject& parent, StartAreaType page, float top, std::function<void()> onBack) {
  float y = top;
  std::vector<StartAreaButton*> rows;
  switch (page) {
    case StartAreaType::Visuals: rows = VisualsRows(parent, page, y); break;
    case StartAreaType::Audio: rows = AudioRows(parent, page, y); break;
    case StartAreaType::Gameplay: rows = GameplayRows(parent, page, y); break;
    // Accessibility has no case of its own: each page type other than the three above ends up
    // here, so a new settings page needs its own case.
    default: rows = AccessibilityRows(parent, page, y); break;
  }
  // The gap of 1.6 is wider than the row spacing and sets Back apart. With a top of 3.0, the last
  // audio row lies at -1.4 and Back at -3.0.
  StartAreaButton& back = AddEntry(parent, page, "Back", "UI/Title/Back", {0.0f, y - 1.6f, 0.0f}, std::move(onBack));
  back._soundEffect = SoundEffectType::UICancel;
  // Back has to join the list before LinkColumn runs, or it would be left out of the linked
  // column.
  rows.push_back(&back);
  LinkColumn(rows);
  return *rows.front();
}

}  // namespace TitleParts
