/*
 * Builds the settings rows in code: a root of fixed size, a label on the left, and on the right
 * either one child per choice or a single number text, which are then handed to the display
 * component on the root. Rows() is the one table of names and builders; the name list, the single
 * templates and the stacked template all walk it in the same order. The stacked template finds the
 * single ones by name each time it is built, so they must be registered by then.
 */
#include "settings/setting_rows.h"

#include <functional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/localization/localized_text.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "settings/controller_vibration_display.h"
#include "settings/number_displays.h"
#include "settings/setting_displays.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::RichText;

// A term of the terms table, or a literal word when it names no term ("2x").
struct Word {
  // Only the pointer is kept, so the characters must outlive the builders; the words in this table
  // are all literals.
  const char* term;
};

// Gives labels and values the same font size and keeps each on one line; only the alignment
// differs.
RichText& TextOn(GameObject& object, engine::TextAnchor alignment) {
  RichText& text = object.AddComponent<RichText>();
  text.SetFontSize(SettingRows::kFontSize);
  text.SetAlignment(alignment);
  text.SetWordWrapping(false);
  return text;
}

// The raw string goes in first, and its prefix then decides whether a LocalizedText joins it.
// "UI/Settings/Value/On" gets one, while "2x" and the empty word of a number row stay as written.
void Localise(GameObject& object, RichText& text, Word word) {
  text.SetText(word.term);
  if (std::string_view(word.term).starts_with("UI/")) object.AddComponent<engine::LocalizedText>(word.term);
}

// The left half of the row.
void Label(RectTransform& row, Word word) {
  GameObject& label = engine::CreateUiObject("Label", row);
  RectTransform& rect = *label.GetComponent<RectTransform>();
  // The anchors are fractions of the row: 0.55 of 520 gives the label 286 units. The zero size
  // delta adds nothing to that.
  rect.SetAnchors({0.0f, 0.0f}, {0.55f, 1.0f});
  rect.SetSizeDelta({0.0f, 0.0f});
  Localise(label, TextOn(label, engine::TextAnchor::MiddleLeft), word);
}

// The right part of the row, where the value shows.
RectTransform& ValueArea(RectTransform& row) {
  GameObject& value = engine::CreateUiObject("Value", row);
  RectTransform& rect = *value.GetComponent<RectTransform>();
  // Starts where the label ends and leaves 234 of the 520 units. The 0.55 also stands in Label and
  // in the vibration row, so a new split has to change all of them.
  rect.SetAnchors({0.55f, 0.0f}, {1.0f, 1.0f});
  rect.SetSizeDelta({0.0f, 0.0f});
  return rect;
}

// Each child fills the whole value area, so the choices of a row lie on top of one another. The
// row is readable only while a single one of them is active.
GameObject& ValueChild(RectTransform& area, const char* name, Word word) {
  GameObject& child = engine::CreateUiObject(name, area);
  RectTransform& rect = *child.GetComponent<RectTransform>();
  rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  rect.SetSizeDelta({0.0f, 0.0f});
  Localise(child, TextOn(child, engine::TextAnchor::MiddleRight), word);
  return child;
}

// Every single-row builder calls this first, because the label and the value area are created as
// children of the rectangle it adds.
RectTransform& RowRect(GameObject& root) {
  RectTransform& rect = root.AddComponent<RectTransform>();
  rect.SetSizeDelta({SettingRows::kRowWidth, SettingRows::kRowHeight});
  return rect;
}

// The field is a pointer to member, so a choice can name where its object belongs before any
// display component exists.
template <typename D>
struct Choice {
  const char* name;
  engine::Ref<GameObject> D::*field;
  Word word;
};

template <typename D>
void ChoiceRow(GameObject& root, Word label, std::initializer_list<Choice<D>> choices) {
  RectTransform& row = RowRect(root);
  Label(row, label);
  RectTransform& area = ValueArea(row);
  // The component is added before its children are made. Code of the display that runs inside
  // AddComponent therefore finds these fields not yet assigned.
  D& display = root.AddComponent<D>();
  for (const Choice<D>& choice : choices) display.*(choice.field) = ValueChild(area, choice.name, choice.word);
}

// A number row: one text the display writes into.
GameObject& NumberRow(GameObject& root, Word label) {
  RectTransform& row = RowRect(root);
  Label(row, label);
  // The empty word gets no LocalizedText, so no localised term competes with the number the
  // display writes.
  return ValueChild(ValueArea(row), "number", Word{""});
}

constexpr Word kOn{"UI/Settings/Value/On"}, kOff{"UI/Settings/Value/Off"};
constexpr Word kYes{"UI/Settings/Value/Yes"}, kNo{"UI/Settings/Value/No"};

// Puts the true side first, so its child is created before the false one.
template <typename D>
void OnOffRow(GameObject& root, Word label, engine::Ref<GameObject> D::*on, engine::Ref<GameObject> D::*off,
              const char* onName, const char* offName, Word onWord, Word offWord) {
  ChoiceRow<D>(root, label, {{onName, on, onWord}, {offName, off, offWord}});
}

// Returns a builder and builds nothing yet. The label is captured as a bare pointer, so callers
// must pass text that lasts as long as the table.
template <typename D>
std::function<void(GameObject&)> YeahNahRow(const char* label) {
  return [label](GameObject& root) {
    OnOffRow<D>(root, Word{label}, &D::yeahDisplay, &D::nahDisplay, "yeahDisplay", "nahDisplay", kOn, kOff);
  };
}

// The same for displays whose fields are yesDisplay and noDisplay. A two-way display with other
// field names calls OnOffRow directly, as AudioOutputDisplay does.
template <typename D>
std::function<void(GameObject&)> YesNoRow(const char* label) {
  return [label](GameObject& root) {
    OnOffRow<D>(root, Word{label}, &D::yesDisplay, &D::noDisplay, "yesDisplay", "noDisplay", kYes, kNo);
  };
}

// Built on the first call and shared from then on. An entry added here gains a name, a template
// and a place in the stacked rows without further changes. Names must stay unique, since each one
// becomes a template name.
const std::vector<std::pair<std::string, std::function<void(GameObject&)>>>& Rows() {
  using A = AntialiasingDisplay;
  using C = InputCooldownDisplay;
  using R = DonutRotationModeDisplay;
  using Sh = ShadowDisplay;
  static const std::vector<std::pair<std::string, std::function<void(GameObject&)>>> rows = {
      {"AntialiasingDisplay",
       [](GameObject& root) {
         // Zero samples reuses the shared "Off" word; the sample counts read the same in any
         // language and stay literal.
         ChoiceRow<A>(root, Word{"UI/Settings/Antialiasing"},
                      {{"displayNah", &A::displayNah, kOff},
                       {"display2x", &A::display2x, Word{"2x"}},
                       {"display4x", &A::display4x, Word{"4x"}},
                       {"display8x", &A::display8x, Word{"8x"}}});
       }},
      {"AudioOutputDisplay",
       [](GameObject& root) {
         using D = AudioOutputDisplay;
         OnOffRow<D>(root, Word{"UI/Settings/AudioOutput"}, &D::stereoDisplay, &D::monoDisplay, "stereoDisplay",
                     "monoDisplay", Word{"UI/Settings/Value/Stereo"}, Word{"UI/Settings/Value/Mono"});
       }},
      {"BackgroundEffectsDisplay", YeahNahRow<BackgroundEffectsDisplay>("UI/Settings/BackgroundEffects")},
      {"BuildDeleteButtonStyleDisplay",
       [](GameObject& root) {
         using D = BuildDeleteButtonStyleDisplay;
         OnOffRow<D>(root, Word{"UI/Settings/BuildDeleteButtonStyle"}, &D::holdDisplay, &D::toggleDisplay,
                     "holdDisplay", "toggleDisplay", Word{"UI/Settings/Value/Hold"}, Word{"UI/Settings/Value/Toggle"});
       }},
      {"ControllerVibrationDisplay",
       [](GameObject& root) {
         // Built by hand because the display needs the label's own text. Label returns nothing and
         // would add a LocalizedText, which would compete with the word the display writes.
         RectTransform& row = RowRect(root);
         GameObject& label = engine::CreateUiObject("Label", row);
         RectTransform& rect = *label.GetComponent<RectTransform>();
         rect.SetAnchors({0.0f, 0.0f}, {0.55f, 1.0f});
         rect.SetSizeDelta({0.0f, 0.0f});
         RichText& word = TextOn(label, engine::TextAnchor::MiddleLeft);  // the display writes the word
         RectTransform& area = ValueArea(row);
         auto& display = root.AddComponent<ControllerVibrationDisplay>();
         display.yeahDisplay = ValueChild(area, "yeahDisplay", kOn);
         display.nahDisplay = ValueChild(area, "nahDisplay", kOff);
         // This list holds the label's text, while the On and Off children go into the two fields
         // above.
         display.displays = {word};
       }},
      {"DonutRotationModeDisplay",
       [](GameObject& root) {
         ChoiceRow<R>(root, Word{"UI/Settings/DonutRotation"},
                      {{"randomDisplay", &R::randomDisplay, Word{"UI/Settings/Value/Random"}},
                       {"fixedDisplay", &R::fixedDisplay, Word{"UI/Settings/Value/Fixed"}},
                       {"noneDisplay", &R::noneDisplay, Word{"UI/Settings/Value/None"}}});
       }},
      {"FastModeDisplay", YesNoRow<FastModeDisplay>("UI/Settings/FastMode")},
      {"FullScreenDisplay", YesNoRow<FullScreenDisplay>("UI/Settings/FullScreen")},
      {"HideUIDisplay", YesNoRow<HideUIDisplay>("UI/Settings/HideUI")},
      {"InputCooldownDisplay",
       [](GameObject& root) {
         ChoiceRow<C>(root, Word{"UI/Settings/InputCooldown"},
                      {{"noneDisplay", &C::noneDisplay, Word{"UI/Settings/Value/None"}},
                       {"shortDisplay", &C::shortDisplay, Word{"UI/Settings/Value/Short"}},
                       {"mediumDisplay", &C::mediumDisplay, Word{"UI/Settings/Value/Medium"}},
                       {"longDisplay", &C::longDisplay, Word{"UI/Settings/Value/Long"}}});
       }},
      {"MusicLevelDisplay",
       [](GameObject& root) {
         GameObject& number = NumberRow(root, Word{"UI/Settings/MusicVolume"});
         root.AddComponent<MusicLevelDisplay>().displays = {number};
       }},
      {"NarrationLevelDisplay",
       [](GameObject& root) {
         GameObject& number = NumberRow(root, Word{"UI/Settings/NarrationVolume"});
         // This display is handed the text component itself; the music, sound and resolution rows
         // hand over the object.
         root.AddComponent<NarrationLevelDisplay>().displays = {*number.GetComponent<RichText>()};
       }},
      {"NarrativeEnabledDisplay", YeahNahRow<NarrativeEnabledDisplay>("UI/Settings/Narrative")},
      {"ResolutionDisplay",
       [](GameObject& root) {
         GameObject& number = NumberRow(root, Word{"UI/Settings/Resolution"});
         root.AddComponent<ResolutionDisplay>().resolutionDisplays = {number};
       }},
      {"ShadowDisplay",
       [](GameObject& root) {
         // The words follow the shadow quality behind each step: the medium step is hard shadows
         // only, the full one is all shadows.
         ChoiceRow<Sh>(root, Word{"UI/Settings/Shadows"},
                       {{"displayNah", &Sh::displayNah, kOff},
                        {"displayMedium", &Sh::displayMedium, Word{"UI/Settings/Value/HardOnly"}},
                        {"displayFull", &Sh::displayFull, Word{"UI/Settings/Value/All"}}});
       }},
      {"SoundLevelDisplay",
       [](GameObject& root) {
         GameObject& number = NumberRow(root, Word{"UI/Settings/SoundVolume"});
         root.AddComponent<SoundLevelDisplay>().displays = {number};
       }},
      {"TextProgressionDisplay",
       [](GameObject& root) {
         using D = TextProgressionDisplay;
         OnOffRow<D>(root, Word{"UI/Settings/TextProgression"}, &D::automaticDisplay, &D::manualDisplay,
                     "automaticDisplay", "manualDisplay", Word{"UI/Settings/Value/Automatic"},
                     Word{"UI/Settings/Value/Manual"});
       }},
      {"TutorialsEnabledDisplay", YeahNahRow<TutorialsEnabledDisplay>("UI/Settings/Tutorials")},
      {"UISizeDisplay",
       [](GameObject& root) {
         using D = UISizeDisplay;
         OnOffRow<D>(root, Word{"UI/Settings/UISize"}, &D::standardDisplay, &D::largeDisplay, "standardDisplay",
                     "largeDisplay", Word{"UI/Settings/Value/Standard"}, Word{"UI/Settings/Value/Large"});
       }},
      {"VoiceOverEnabledDisplay", YesNoRow<VoiceOverEnabledDisplay>("UI/Settings/VoiceOver")},
      {"VoiceOverMenusDisplay", YeahNahRow<VoiceOverMenusDisplay>("UI/Settings/VoiceOverMenus")},
      {"VsyncDisplay", YesNoRow<VsyncDisplay>("UI/Settings/Vsync")},
  };
  return rows;
}

}  // namespace

const std::vector<std::string>& SettingRows::DisplayNames() {
  // Copied from the table once, so the names cannot fall out of step with the rows.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, build] : Rows()) out.push_back(name);
    return out;
  }();
  return names;
}

std::string SettingRows::RowTemplate(std::string_view displayName) {
  return "Settings/Row/" + std::string(displayName);
}

void SettingRows::RegisterTemplates() {
  // The single rows are registered before the stacked template that looks them up.
  for (const auto& [name, build] : Rows()) engine::Templates::Register({RowTemplate(name), build, true});
  engine::Templates::Register({kAllRowsTemplate, [](GameObject& root) {
                                 RectTransform& rect = root.AddComponent<RectTransform>();
                                 // A float, so the halving below keeps its fraction: with an even
                                 // number of rows, count - 1 is odd.
                                 const auto count = static_cast<float>(Rows().size());
                                 rect.SetSizeDelta({kRowWidth, kRowHeight * count});
                                 // The centre of the top row, measured from the middle of the
                                 // stack. With 22 rows the stack is 792 high and y starts at 36 *
                                 // 21 / 2 = 378; half a row more gives the upper edge at 396. The
                                 // last row ends up at -378.
                                 float y = kRowHeight * (count - 1) / 2;
                                 for (const auto& [name, build] : Rows()) {
                                   // The result of Find is used without a test, so this relies on
                                   // every name in the table having been registered under
                                   // RowTemplate.
                                   GameObject& row = engine::Instantiate(*engine::Templates::Find(RowTemplate(name)),
                                                                         &root.transform());
                                   row.GetComponent<RectTransform>()->SetAnchoredPosition({0.0f, y});
                                   y -= kRowHeight;
                                 }
                               },
                               true});
}
