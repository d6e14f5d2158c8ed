/*
 * Runs the small title-screen widgets: world arrows, player name, version line and the fading
 * build information. AddWorldArrows builds each arrow and sets its type and label before
 * activating it, since WorldSelectButton::OnEnable reads both. From then on Update decides each
 * frame whether the arrow accepts clicks, and OnClick passes them to WorldSelectionManager.
 * UsernameDisplay filters a name before writing it to its two texts, after a first wait that all
 * its instances share through one static flag. SetVersionText writes once in Awake, while
 * BuildInfoController follows ViewManager's current view every frame.
 */
#include "menus/title_widgets.h"

#include <algorithm>
#include <cctype>

#include "engine/core/application.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/localization/localization.h"
#include "engine/render/physics.h"
#include "engine/text/font_asset.h"
#include "engine/text/world_text.h"
#include "engine/tween/tween.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "menus/menu_services.h"
#include "platform/console_helper.h"
#include "platform/kwb_data.h"
#include "presentation/world_view_data_manager.h"

// ---- WorldSelectButton -------------------------------------------------------------

void WorldSelectButton::OnEnable() {
  // Without view data or a label the arrow keeps its present colours. Outline and underlay both
  // take fontOutline, so the two always match.
  if (const WorldViewData* look = WorldViewDataManager::GetWorldViewData(GameplayManager::currentWorldNumber());
      look && textDisplay) {
    if (std::shared_ptr<engine::UiMaterial> material = textDisplay->fontMaterial()) {
      material->SetColor(OUTLINE_COLOR, look->fontOutline.vec4());
      material->SetColor(UNDERLAY_COLOR, look->fontOutline.vec4());
      material->SetColor(SPECULAR_COLOR, look->fontSpecular.vec4());
      material->SetColor(REFLECT_OUTLINE_COLOR, look->fontEnvironmentOutline.vec4());
    }
  }
  const bool atEnd = buttonType == WorldSelectButtonType::PreviousWorld ? GameplayManager::IsCurrentWorldFirstWorld()
                                                                        : GameplayManager::IsCurrentWorldLastWorld();
  // The end of the list is tested only on enabling, so a world change while the arrow stays active
  // does not hide it.
  if (atEnd) gameObject().SetActive(false);
}

void WorldSelectButton::Update() {
  const glm::vec3 position = transform().position();
  const glm::vec3 moved = position - _previousPosition;
  // The squared distance is compared, so 1e-10 stands for a move of 0.00001 units per frame. A
  // move of 0.001 gives 1e-6 and blocks the button. World positions are used, so an arrow carried
  // along by its moving parent counts as moving too.
  _isEnabled = glm::dot(moved, moved) < 1e-10f;
  _previousPosition = position;
}

void WorldSelectButton::OnClick() {
  if (!_isEnabled) return;
  WorldSelectionManager* worlds = WorldSelectionManager::instance();
  if (!worlds) return;
  if (buttonType == WorldSelectButtonType::NextWorld) {
    worlds->LoadNextWorld(true);
  } else {
    worlds->LoadPreviousWorld();
  }
}

void WorldSelectButton::OnPointerClick(engine::PointerEventData&) { OnClick(); }

void WorldSelectButton::OnPointerEnter(engine::PointerEventData&) {
  if (!_isEnabled || GameplayManager::isMobile()) return;
  MenuServices::PlaySound(SoundEffectType::Hover);
  engine::Tweens::Scale(transform(), HOVER_SCALE, HOVER_TRANSITION_DURATION);
}

void WorldSelectButton::OnPointerExit(engine::PointerEventData&) {
  // _isEnabled is not tested here: an arrow enlarged by hovering must shrink back even if it has
  // started to slide since.
  if (GameplayManager::isMobile()) return;
  engine::Tweens::Scale(transform(), 1.0f, HOVER_TRANSITION_DURATION);
}

// ---- UsernameDisplay ---------------------------------------------------------------

bool UsernameDisplay::IsValidName(const std::string& name) {
  bool blank = true;
  for (unsigned char c : name) {
    // The ASCII test comes first so that bytes of multi-byte UTF-8 characters are refused whatever
    // the C locale says. "Ann (2)" passes, "A-b" fails at the hyphen, and both "" and a run of
    // spaces fail as blank.
    const bool allowed = (c < 0x80 && std::isalnum(c)) || c == ' ' || c == '(' || c == ')' || c == '_';
    if (!allowed) return false;
    if (c != ' ') blank = false;
  }
  return !blank;
}

void UsernameDisplay::OnEnable() {
  // A user change during the first wait is ignored, because FirstWait reads the name itself when
  // it ends. The id is kept so that OnDisable can drop the subscription; otherwise each
  // re-enabling would add another.
  _replacedId = KWB::ConsoleHelper::ActiveUserReplaced.Subscribe([self = engine::Ref<UsernameDisplay>(this)](const void*) {
    if (self && _firstWaitDone) self->UpdateName();
  });
  // The flag is static: once one display has finished waiting, displays enabled later show their
  // name at once.
  if (_firstWaitDone) {
    UpdateName();
  } else {
    SetTexts("");
    StartRoutine(FirstWait());
  }
}

void UsernameDisplay::OnDisable() { KWB::ConsoleHelper::ActiveUserReplaced.Unsubscribe(_replacedId); }

engine::Routine UsernameDisplay::FirstWait() {
  co_await engine::WaitForSeconds(FIRST_WAIT);
  UpdateName();
  _firstWaitDone = true;
}

void UsernameDisplay::UpdateName() {
  const KWB::Platform platform = KWB::ConsoleHelper::PlatformSpecificProperties().Platform;
  const bool platformShowsName = platform == KWB::Platform::XboxOne || platform == KWB::Platform::SeriesX;
  // The platform's name is outside input: only the allowed characters are shown.
  const std::string candidate = InCredits || platformShowsName ? KWB::ConsoleHelper::ActiveUserName() : std::string();
  if (IsValidName(candidate)) {
    SetTexts(candidate);
  } else if (InCredits) {
    SetTexts(engine::Localization::GetTranslation(CREDITS_FALLBACK_TERM));
  } else {
    SetTexts("");
  }
}

void UsernameDisplay::SetTexts(const std::string& text) {
  if (Username) Username->SetText(text);
  if (UsernameShadow) UsernameShadow->SetText(text);
}

// ---- SetVersionText ----------------------------------------------------------------

std::string SetVersionText::VersionLine(const std::string& timestamp, const std::string& hash,
                                        const std::string& version, const std::string& buildName,
                                        const std::string& errorCode) {
  // Missing parts stay empty but keep their dashes, so the fields keep their places. With time
  // "T1", hash "abcdef012345", version "1.2", build name "B" and code "K10" the result is
  // "v.T1-abcdef01-1.2-B-K10".
  std::string line = "v." + timestamp + "-" + hash.substr(0, std::min<std::size_t>(8, hash.size())) + "-" + version +
                     "-" + buildName;
  if (errorCode != "OK") line += "-" + errorCode;
  return line;
}

namespace {
// A build resource's text without a trailing line end; empty when missing.
std::string BuildResource(const char* name) {
  if (!engine::Resources::TextExists(name)) return {};
  // Line ends left by the build, such as "\r\n", would otherwise split the version line in the
  // middle.
  std::string text = engine::Resources::LoadText(name);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}
}  // namespace

std::string SetVersionText::CurrentVersionLine() {
  KWB::KWBData::TryLoadAsset();
  const KWB::KWBData* studio = KWB::KWBData::Get();
  return VersionLine(BuildResource("buildtimestamp"), BuildResource("buildhash"), engine::Application::info().version,
                     studio ? studio->BuildName : std::string(), KWB::ConsoleHelper::KWBErrorCode);
}

void SetVersionText::Awake() {
  // The error code is read at this moment, so one set after Awake does not show up in the texts.
  const std::string line = CurrentVersionLine();
  if (headerText) headerText->SetText(line);
  if (backgroundText) backgroundText->SetText(line);
}

// ---- BuildInfoController -------------------------------------------------------------

void BuildInfoController::Awake() {
  if (buildInfo) buildInfo->SetAlpha(0.0f);
}

void BuildInfoController::Update() {
  if (buildInfo && _time < FADE_TIME) {
    // A linear blend from the alpha at the view change to the target. Starting at 0.25 towards 1,
    // halfway through the fade at 0.2 s it gives 0.25 + 0.5 * 0.75 = 0.625.
    buildInfo->SetAlpha(_start_alpha + std::clamp(_time / FADE_TIME, 0.0f, 1.0f) * (_targetAlpha - _start_alpha));
    _time += engine::Time::unscaledDeltaTime();
    // The last step of the fade lands on the target, so no faint trace stays.
    if (_time >= FADE_TIME) buildInfo->SetAlpha(_targetAlpha);
  }
  const View current = ViewManager::currentView();
  if (current != _previousView) {
    _previousView = current;
    _targetAlpha = current == View::StartScreen ? 1.0f : 0.0f;
    // Starting from the alpha now on screen lets a view change in the middle of a fade turn it
    // round without a jump. The new fade takes its first step in the next Update.
    _start_alpha = buildInfo ? buildInfo->alpha() : 0.0f;
    _time = 0.0f;
  }
}

// ---- Scene pieces --------------------------------------------------------------------

void TitleWidgets::AddWorldArrows(engine::GameObject& box, float halfWidth) {
  for (WorldSelectButtonType type : {WorldSelectButtonType::PreviousWorld, WorldSelectButtonType::NextWorld}) {
    const bool next = type == WorldSelectButtonType::NextWorld;
    // The box faces the camera along -z, so the next world lies on the camera's right (-x).
    engine::GameObject& arrow = box.scene().CreateGameObject(next ? "NextWorld" : "PreviousWorld", &box.transform(), false);
    // With a halfWidth of 2 the next arrow sits at x = -2 and the previous one at x = 2.
    arrow.transform().localPosition = {next ? -halfWidth : halfWidth, 0.0f, -0.6f};
    arrow.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(1.2f, 1.6f, 0.4f));
    engine::GameObject& label = box.scene().CreateGameObject("Text", &arrow.transform());
    label.transform().localScale = glm::vec3(0.03f);
    auto& text = label.AddComponent<engine::WorldText>();
    text.SetFont(engine::FontAsset::Default());
    text.SetFontSize(48.0f);
    text.SetAlignment(engine::TextAnchor::MiddleCenter);
    text.SetText(next ? ">" : "<");
    auto& button = arrow.AddComponent<WorldSelectButton>();
    button.buttonType = type;
    button.textDisplay = &text;
    // Activation comes last: OnEnable needs buttonType to know which end of the world list to
    // test, and textDisplay to colour the label.
    arrow.SetActive(true);
  }
}
