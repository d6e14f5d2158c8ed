// The pause menu of the game view, its hint confirmation and its settings
// pages. Each page entry is a setting row (label and value display) with
// step buttons at its right end; confirm and a tap on the row step the value
// forwards, the left and right actions step it back and forth.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/localization/localized_text.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "gameplay/demo_components.h"
#include "menus/game_menu_controller.h"
#include "menus/game_view_terms.h"
#include "menus/menu_builders.h"
#include "menus/platform_components.h"
#include "scenes/game_view_ui.h"
#include "scenes/scene_parts.h"
#include "settings/setting_rows.h"
#include "settings/settings_manager.h"

namespace GameScenes {
namespace {

using engine::RectTransform;
using engine::RichText;

constexpr glm::vec4 kNumberColor{1.0f, 0.97f, 0.93f, 1.0f};
constexpr glm::vec4 kShadowColor{0.3f, 0.16f, 0.26f, 0.85f};
constexpr glm::vec2 kShadowOffset{5.0f, -5.0f};
constexpr glm::vec2 kPageEntrySize{1000.0f, 110.0f};
constexpr float kPageEntrySpacing = 128.0f;
constexpr float kRowScale = 1.6f;

RectTransform& WindowRect(PopupWindowController& popup) { return *popup._window->GetComponent<RectTransform>(); }

// The list is found by the name "List" under the window, so the builder that makes the menu and
// this lookup must agree on that name.
RectTransform& ListRect(MenuControllerBase& menu) {
  return *menu._window->transform().Find("List")->gameObject().GetComponent<RectTransform>();
}

// The same kind of lookup, by the name "Label" under the entry. The shadow made below goes by
// another name, so this still finds the original after it is added.
RichText& EntryLabel(MenuButton& entry) { return *entry.transform().Find("Label")->gameObject().GetComponent<RichText>(); }

// A shadow copy of an entry's label behind it; the menu writes both.
RichText& LabelShadow(MenuButton& entry) {
  RichText& label = EntryLabel(entry);
  auto& entryRect = *entry.gameObject().GetComponent<RectTransform>();
  engine::GameObject& go = engine::CreateUiObject("LabelShadow", entryRect);
  // Taking the label's own index pushes the label one place up among its siblings, so the shadow
  // is drawn before it and ends up underneath.
  go.transform().SetSiblingIndex(label.transform().GetSiblingIndex());
  auto& rect = *go.GetComponent<RectTransform>();
  // Stretched to the entry's full area with no size of its own, then moved by 0.6 of the shared
  // offset, that is (3, -3).
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetSizeDelta({0, 0});
  rect.SetAnchoredPosition(kShadowOffset * 0.6f);
  RichText& shadow = go.AddComponent<RichText>();
  shadow.SetFontSize(64.0f);
  shadow.SetAlignment(engine::TextAnchor::MiddleCenter);
  shadow.SetColor({0.9f, 0.72f, 0.78f, 1.0f});
  shadow.raycastTarget = false;
  return shadow;
}

// "World 3  Stage 12" in a row that fits its texts, with its shadow copy
// under it; the menu writes the numbers and rebuilds both rows while open.
void AddWorldInfo(GameMenuController& menu) {
  RectTransform& window = WindowRect(menu);
  // The shadow row is made first so that the real row, a later sibling, is drawn over it. It sits
  // at (5, 805), the real one at (0, 810).
  for (bool shadow : {true, false}) {
    engine::GameObject& go = engine::CreateUiObject(shadow ? "WorldInfoShadow" : "WorldInfo", window);
    auto& rect = *go.GetComponent<RectTransform>();
    rect.SetSizeDelta({960, 120});
    rect.SetAnchoredPosition(glm::vec2{0, 810} + (shadow ? kShadowOffset : glm::vec2{0, 0}));
    auto& layout = go.AddComponent<engine::HorizontalLayoutGroup>();
    layout.spacing = 24.0f;
    layout.childAlignment = engine::TextAnchor::MiddleCenter;
    // The layout sets the widths of its texts and doesn't stretch them over the row, so translated
    // words and longer numbers keep even gaps of 24.
    layout.childControlWidth = true;
    layout.childForceExpandWidth = false;
    const glm::vec4 color = shadow ? kShadowColor : kNumberColor;
    RichText* numbers[2] = {};
    int i = 0;
    // The order of the two terms decides the slots: numbers[0] belongs to the world and numbers[1]
    // to the stage, as the assignments below expect.
    for (const char* term : {GameViewTerms::kWorld, GameViewTerms::kStage}) {
      RichText& label = AddLabel(rect, term, 64.0f, {240, 110}, {0, 0});
      label.SetColor(color);
      label.gameObject().AddComponent<engine::LocalizedText>(term);
      // The "0" stands in until the menu writes the number, so this text gets no LocalizedText,
      // unlike its label.
      RichText& number = AddLabel(rect, "0", 84.0f, {140, 110}, {0, 0});
      number.SetColor(color);
      numbers[i++] = &number;
    }
    if (shadow) {
      menu.worldInfoShadowContainer = &rect;
      menu.worldNumberShadow = numbers[0];
      menu.stageNumberShadow = numbers[1];
    } else {
      menu.worldInfoContainer = &rect;
      menu.worldNumber = numbers[0];
      menu.stageNumber = numbers[1];
    }
  }
}

// ---- Settings pages ------------------------------------------------------------

using Step = void (SettingsManager::*)();

// One line of a settings page, as data for AddRowEntry. A step is given either as a
// SettingsManager member function in back and forward or as a callable in staticBack and
// staticForward; for each direction the member function wins when both are set.
struct SettingRow {
  // The row template's display ("" for a setting without one: a label only).
  const char* display;
  const char* labelTerm;
  Step back;
  Step forward;
  // For steps that need no manager object: a static member function converts to
  // std::function<void()>, while its type doesn't fit Step.
  std::function<void()> staticBack;
  std::function<void()> staticForward;
  bool videoOnly = false;
};

engine::Button& StepButton(RectTransform& entry, const char* glyph, glm::vec2 at, std::function<void()> onClick) {
  engine::GameObject& go = engine::CreateUiObject(std::string("Step") + glyph, entry);
  auto& rect = *go.GetComponent<RectTransform>();
  rect.SetSizeDelta({76, 88});
  rect.SetAnchoredPosition(at);
  engine::Image& plate = go.AddComponent<engine::Image>();
  plate.shape = engine::ImageShape::RoundedRectangle;
  plate.SetColor({0.96f, 0.78f, 0.82f, 1.0f});
  engine::Button& button = go.AddComponent<engine::Button>();
  button.onClick.AddListener(std::move(onClick));
  RichText& label = AddLabel(rect, glyph, 60.0f, {76, 88}, {0, 0});
  label.SetColor({0.35f, 0.2f, 0.3f, 1.0f});
  return button;
}

// Adds one setting to the page. The same two actions serve every way of stepping: forward is the
// entry's click, its right action and the ">" button, back is its left action and the "<" button.
// So a change to a row's steps reaches them all.
void AddRowEntry(MenuControllerBase& page, engine::Ref<SettingsManager> settings, const SettingRow& setting) {
  RectTransform& list = ListRect(page);
  const bool hasDisplay = setting.display[0] != '\0';
  // The closure keeps its own copies of the Ref and the step, since it outlives this call, and
  // tests the Ref on every use: once the manager is gone the button does nothing. With a null step
  // the fallback is returned as it is, without that test.
  auto call = [settings](Step step, const std::function<void()>& fallback) -> std::function<void()> {
    if (step) return [settings, step] { if (settings) (settings.get()->*step)(); };
    return fallback;
  };
  std::function<void()> back = call(setting.back, setting.staticBack);
  std::function<void()> forward = call(setting.forward, setting.staticForward);
  MenuButton& entry = MenuBuilders::AddListEntry(page, list, setting.labelTerm, forward, kPageEntrySize, kPageEntrySpacing);
  entry.onLeft.AddListener(back);
  entry.onRight.AddListener(forward);
  RectTransform& entryRect = *entry.gameObject().GetComponent<RectTransform>();
  RichText& label = EntryLabel(entry);
  // An empty display skips the lookup. A display whose template isn't found also gives null, and
  // both cases end in the plain label of the else branch.
  const engine::Template* rowTemplate = hasDisplay ? engine::Templates::Find(SettingRows::RowTemplate(setting.display)) : nullptr;
  if (rowTemplate) {
    // The row template brings its own label and value.
    label.gameObject().SetActive(false);
    engine::GameObject& row = engine::Instantiate(*rowTemplate, &entry.transform());
    row.transform().localScale = glm::vec3(kRowScale);
    row.GetComponent<RectTransform>()->SetAnchoredPosition({-90, 0});
  } else {
    label.SetFontSize(48.0f);
    label.SetAlignment(engine::TextAnchor::MiddleLeft);
    auto& labelRect = *label.gameObject().GetComponent<RectTransform>();
    labelRect.SetSizeDelta({-120, 0});
    labelRect.SetAnchoredPosition({-20, 0});
  }
  // Measured from the entry's centre: the buttons sit at 350 and 444, and being 76 wide they leave
  // 18 between them and 18 to the right edge at 500.
  StepButton(entryRect, "<", {kPageEntrySize.x / 2 - 150, 0}, back);
  StepButton(entryRect, ">", {kPageEntrySize.x / 2 - 56, 0}, forward);
  if (setting.videoOnly) entry.gameObject().AddComponent<DisableIfNoVideoAdjustSupport>();
}

// Makes a menu with a heading and places its list. The row count serves only the placement; the
// entries are added by the caller, which must pass the number it is going to add.
template <typename P>
P& AddPage(RectTransform& canvas, const std::string& name, const std::string& title, std::size_t rows) {
  auto& page = MenuBuilders::AddMenu<P>(canvas, name);
  RectTransform& window = WindowRect(page);
  RichText& heading = AddLabel(window, title, 88.0f, {960, 140}, {0, 830});
  heading.SetColor(kNumberColor);
  heading.gameObject().AddComponent<engine::LocalizedText>(title);
  // Rows centred on the screen below the title.
  const float top = kPageEntrySpacing * static_cast<float>(rows) / 2.0f;
  // Half the height of all rows above the middle: 5 rows give 320, 10 give 640. From 11 rows on,
  // where the result would be 704 or more, the limit of 680 keeps the list below the heading at
  // 830.
  ListRect(page).SetAnchoredPosition({0, std::min(top, 680.0f)});
  return page;
}

template <typename P>
P& AddSettingsPage(RectTransform& canvas, engine::Ref<SettingsManager> settings, const std::string& name,
                   const std::string& title, const std::vector<SettingRow>& rows) {
  // Plus one for the Back entry, which isn't in the table but takes up a row.
  P& page = AddPage<P>(canvas, name, title, rows.size() + 1);
  for (const SettingRow& row : rows) AddRowEntry(page, settings, row);
  // The callback holds a Ref rather than a C++ reference, so a click after the page is destroyed
  // is ignored instead of reaching a dead object.
  engine::Ref<P> self(&page);
  MenuBuilders::AddListEntry(page, ListRect(page), GameViewTerms::kBack, [self] { if (self) self->ClosePopup(); },
                             kPageEntrySize, kPageEntrySpacing);
  return page;
}

using S = SettingsManager;

// Where one toggle fills both slots, left and right do the same thing; the others have a previous
// and a next step. Antialiasing, shadows and vsync go through the static slots, so they leave back
// and forward null.
std::vector<SettingRow> VisualRows() {
  return {
      {"UISizeDisplay", "UI/Settings/UISize", &S::ToggleUIScale, &S::ToggleUIScale, {}, {}},
      {"HideUIDisplay", "UI/Settings/HideUI", &S::ToggleHideUI, &S::ToggleHideUI, {}, {}},
      {"BackgroundEffectsDisplay", "UI/Settings/BackgroundEffects", &S::ToggleBackgroundEffects,
       &S::ToggleBackgroundEffects, {}, {}},
      {"DonutRotationModeDisplay", "UI/Settings/DonutRotation", &S::PreviousDonutRotationMode,
       &S::NextDonutRotationMode, {}, {}},
      {"AntialiasingDisplay", "UI/Settings/Antialiasing", nullptr, nullptr, &S::PreviousAntialiasing,
       &S::NextAntialiasing, true},
      {"ShadowDisplay", "UI/Settings/Shadows", nullptr, nullptr, &S::PreviousShadows, &S::NextShadows, true},
      {"ResolutionDisplay", "UI/Settings/Resolution", &S::PreviousResolution, &S::NextResolution, {}, {}, true},
      {"FullScreenDisplay", "UI/Settings/FullScreen", &S::ToggleFullscreen, &S::ToggleFullscreen, {}, {}, true},
      {"VsyncDisplay", "UI/Settings/Vsync", nullptr, nullptr, &S::ToggleVsync, &S::ToggleVsync, true},
  };
}

// Volumes step down on the left and up on the right; the remaining rows toggle in both directions.
std::vector<SettingRow> AudioRows() {
  return {
      {"MusicLevelDisplay", "UI/Settings/MusicVolume", &S::DecreaseMusicVolume, &S::IncreaseMusicVolume, {}, {}},
      {"SoundLevelDisplay", "UI/Settings/SoundVolume", &S::DecreaseSoundVolume, &S::IncreaseSoundVolume, {}, {}},
      {"NarrationLevelDisplay", "UI/Settings/NarrationVolume", &S::DecreaseNarrationVolume,
       &S::IncreaseNarrationVolume, {}, {}},
      {"VoiceOverEnabledDisplay", "UI/Settings/VoiceOver", &S::ToggleVoiceOverEnabled, &S::ToggleVoiceOverEnabled, {},
       {}},
      {"VoiceOverMenusDisplay", "UI/Settings/VoiceOverMenus", &S::ToggleVoiceOverMenus, &S::ToggleVoiceOverMenus, {},
       {}},
      {"AudioOutputDisplay", "UI/Settings/AudioOutput", &S::ToggleAudioOutput, &S::ToggleAudioOutput, {}, {}},
  };
}

// The text scroll and scroll speed rows have no display name, so AddRowEntry keeps their plain
// label and looks up no template.
std::vector<SettingRow> AccessibilityRows() {
  return {
      {"TextProgressionDisplay", "UI/Settings/TextProgression", &S::ToggleTextProgression, &S::ToggleTextProgression,
       {}, {}},
      {"", GameViewTerms::kTextScroll, &S::ToggleTextScrollEnabled, &S::ToggleTextScrollEnabled, {}, {}},
      {"", GameViewTerms::kScrollSpeed, &S::DecreaseScrollSpeed, &S::IncreaseScrollSpeed, {}, {}},
      {"InputCooldownDisplay", "UI/Settings/InputCooldown", &S::DecreaseInputCooldown, &S::IncreaseInputCooldown, {},
       {}},
      {"BuildDeleteButtonStyleDisplay", "UI/Settings/BuildDeleteButtonStyle", &S::ToggleBuildDeleteButtonStyle,
       &S::ToggleBuildDeleteButtonStyle, {}, {}},
      {"ControllerVibrationDisplay", GameViewTerms::kVibration, &S::ToggleControllerVibration,
       &S::ToggleControllerVibration, {}, {}},
  };
}

// Language is the one row here with separate previous and next steps; its display is empty, so the
// label stands alone.
std::vector<SettingRow> GameplayRows() {
  return {
      {"FastModeDisplay", "UI/Settings/FastMode", &S::ToggleFastMode, &S::ToggleFastMode, {}, {}},
      {"TutorialsEnabledDisplay", "UI/Settings/Tutorials", &S::ToggleTutorialsEnabled, &S::ToggleTutorialsEnabled, {},
       {}},
      {"NarrativeEnabledDisplay", "UI/Settings/Narrative", &S::ToggleNarrativeEnabled, &S::ToggleNarrativeEnabled, {},
       {}},
      {"", GameViewTerms::kLanguage, &S::PreviousLanguage, &S::NextLanguage, {}, {}},
  };
}

// Makes a click on the entry show the page. The page has to exist first, so callers build the
// target pages before the entries that lead to them.
template <typename P>
void OpenOver(MenuButton& entry, P& page) {
  engine::Ref<P> ref(&page);
  entry.onClick.AddListener([ref] { if (ref) ref->ShowPopup(); });
}

// The templates must be registered before the pages are built: AddRowEntry looks them up at once,
// and an unknown one would leave just a label.
GameMenuSettingsController& AddSettingsPages(RectTransform& canvas, SettingsManager& settingsManager) {
  SettingRows::RegisterTemplates();
  engine::Ref<SettingsManager> settings(&settingsManager);
  auto& visuals = AddSettingsPage<GameMenuVisualsController>(canvas, settings, "VisualsPage", GameViewTerms::kVisuals,
                                                             VisualRows());
  auto& audio =
      AddSettingsPage<GameMenuAudioController>(canvas, settings, "AudioPage", GameViewTerms::kAudio, AudioRows());
  auto& accessibility = AddSettingsPage<GameMenuAccessibilityController>(
      canvas, settings, "AccessibilityPage", GameViewTerms::kAccessibility, AccessibilityRows());
  auto& gameplay = AddSettingsPage<GameMenuGameplayController>(canvas, settings, "GameplayPage",
                                                               GameViewTerms::kGameplay, GameplayRows());

  // The 5 counts the entries added below, four pages and Back, and places the list at 320. It has
  // to change along with them.
  auto& page = AddPage<GameMenuSettingsController>(canvas, "SettingsPage", GameViewTerms::kSettings, 5);
  engine::Ref<GameMenuSettingsController> self(&page);
  OpenOver(MenuBuilders::AddMenuEntry(page, GameViewTerms::kVisuals), visuals);
  OpenOver(MenuBuilders::AddMenuEntry(page, GameViewTerms::kAudio), audio);
  OpenOver(MenuBuilders::AddMenuEntry(page, GameViewTerms::kAccessibility), accessibility);
  OpenOver(MenuBuilders::AddMenuEntry(page, GameViewTerms::kGameplay), gameplay);
  MenuBuilders::AddMenuEntry(page, GameViewTerms::kBack, [self] { if (self) self->ClosePopup(); });
  return page;
}

// The dialog keeps a plain pointer to the pause menu, so the menu must live as long as the dialog
// may use it. Both texts start empty and are handed over for the controller to fill.
ShowHintConfirmationController& AddHintConfirmation(RectTransform& canvas, GameMenuController& pauseMenu) {
  auto& dialog = MenuBuilders::AddMenu<ShowHintConfirmationController>(canvas, "HintConfirmation");
  engine::Ref<ShowHintConfirmationController> self(&dialog);
  dialog.gameMenuController = &pauseMenu;
  RectTransform& window = WindowRect(dialog);
  RichText& shadow = AddLabel(window, "", 76.0f, {960, 300}, glm::vec2{0, 260} + kShadowOffset);
  shadow.SetColor(kShadowColor);
  RichText& question = AddLabel(window, "", 76.0f, {960, 300}, {0, 260});
  question.SetColor(kNumberColor);
  dialog.hintText = &question;
  dialog.hintTextShadow = &shadow;
  MenuBuilders::AddMenuEntry(dialog, "UI/Dialog/Yes", [self] { if (self) self->ShowHint(); });
  MenuBuilders::AddMenuEntry(dialog, "UI/Dialog/No", [self] { if (self) self->ClosePopup(); });
  return dialog;
}

}  // namespace

GameMenuController& AddPauseMenu(RectTransform& canvas, SettingsManager& settings) {
  auto& menu = MenuBuilders::AddMenu<GameMenuController>(canvas, "PauseMenu");
  engine::Ref<GameMenuController> self(&menu);
  AddWorldInfo(menu);
  ListRect(menu).SetAnchoredPosition({0, 600});

  ShowHintConfirmationController& confirmation = AddHintConfirmation(canvas, menu);
  GameMenuSettingsController& settingsPage = AddSettingsPages(canvas, settings);

  MenuBuilders::AddMenuEntry(menu, GameViewTerms::kContinue, [self] { if (self) self->ClosePopup(); });
  MenuButton& hint = MenuBuilders::AddMenuEntry(menu, GameMenuController::primaryHintMenuEntryLocKey);
  OpenOver(hint, confirmation);
  // The menu writes the hint label itself, by the hint level.
  EntryLabel(hint).gameObject().GetComponent<engine::LocalizedText>()->SetEnabled(false);
  // LabelShadow needs the entry's finished label, whose sibling index it takes over. The copy has
  // no LocalizedText of its own, so its text has to come from the menu too.
  menu.hintTextShadow = &LabelShadow(hint);
  menu.hintText = &EntryLabel(hint);
  MenuBuilders::AddMenuEntry(menu, GameViewTerms::kRestart, [self] { if (self) self->RestartLevel(); });
  // The menu gets the whole entry object here, not its button component, so label and button can
  // be switched together.
  menu.skipButton = &MenuBuilders::AddMenuEntry(menu, GameViewTerms::kSkip, [self] {
    if (self) self->SkipToNextLevel();
  }).gameObject();
  menu.replayNarrativeButton = &MenuBuilders::AddMenuEntry(menu, GameViewTerms::kReplayStory, [self] {
    if (self) self->ReplayNarrative();
  }).gameObject();
  OpenOver(MenuBuilders::AddMenuEntry(menu, GameViewTerms::kSettings), settingsPage);
  MenuBuilders::AddMenuEntry(menu, GameViewTerms::kWorldSelect, [self] { if (self) self->GoToDonutBox(); });
  MenuButton& restartDemo =
      MenuBuilders::AddMenuEntry(menu, GameViewTerms::kRestartDemo, [self] { if (self) self->RestartDemo(); });
  // Only the kiosk restarts its demo.
  restartDemo.gameObject().AddComponent<EnableForDemoMode>();
  return menu;
}

}  // namespace GameScenes
