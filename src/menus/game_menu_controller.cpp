/*
 * Pauses play behind a menu and carries out the menu's entries. The show hook pauses the
 * simulation and refreshes numbers, buttons and hint text; the hide hook undoes the pause, with
 * _pausedRun carrying the decision from one to the other. Skip, restart and hint close the menu
 * before they ask GameViewServices to act on the game.
 */
#include "menus/game_menu_controller.h"

#include <string>

#include <fmt/format.h>

#include "achievements/achievement_manager.h"
#include "board/game_data_manager.h"
#include "engine/core/log.h"
#include "engine/ui/layout_group.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "input/input_manager.h"
#include "menus/game_view_services.h"
#include "menus/menu_services.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;

namespace {

// A number or hint is drawn as a text with a shadow copy, so both must get the same string; either
// may be unset.
void SetBoth(const engine::Ref<engine::RichText>& text, const engine::Ref<engine::RichText>& shadow,
             const std::string& value) {
  for (const engine::Ref<engine::RichText>& t : {text, shadow}) {
    if (t) t->SetText(value);
  }
}

void ShowBoth(const engine::Ref<engine::RichText>& text, const engine::Ref<engine::RichText>& shadow, bool show) {
  for (const engine::Ref<engine::RichText>& t : {text, shadow}) {
    if (t) t->gameObject().SetActive(show);
  }
}

}  // namespace

// ---- GameMenuController ----------------------------------------------------------

void GameMenuController::OnEnable() {
  // Two flags, one per registration, keep a repeated enable from registering twice and let
  // OnDisable remove just what was taken.
  if (!_subscribed) {
    EventManager::Subscribe<&GameMenuController::OnMainMenuRequest>(this);
    _subscribed = true;
  }
  if (!_listening) {
    // The listener captures a Ref and tests it before use, rather than relying on a bare this
    // pointer.
    _languageListener = engine::Localization::AddLanguageChangedListener([self = engine::Ref<GameMenuController>(this)] {
      if (self) self->OnLanguageChanged();
    });
    _listening = true;
  }
}

void GameMenuController::OnDisable() {
  if (_subscribed) {
    EventManager::Unsubscribe<&GameMenuController::OnMainMenuRequest>(this);
    _subscribed = false;
  }
  if (_listening) {
    engine::Localization::RemoveLanguageChangedListener(_languageListener);
    _listening = false;
  }
}

void GameMenuController::OnMainMenuRequest(const EvMainMenuRequest& ev) {
  // The open case is settled first and returns either way, so the view check below applies to
  // opening only and cannot keep an open menu from closing.
  if (isOpen()) {
    if (ev.ignoreIfMenuAlreadyOpen) return;
    // A page or a dialog over the menu handles the menu action itself.
    if (!GameInput::InputManager::exists() || !GameInput::InputManager::instance().HasControl(*this)) return;
    ClosePopup();
    return;
  }
  if (ViewManager::currentView() != View::Game) return;
  ShowPopup();
}

void GameMenuController::OnShowMenuPopup() {
  menuOpen = true;
  AchievementManager::OnPause();
  // Only a run this opening pauses is resumed on closing: a run already
  // paused (by its outcome, behind a fail popup) stays as it is.
  _pausedRun = GameplayManager::isPlaying;
  // Comes after _pausedRun is read: once paused, isPlaying could no longer tell whether a run had
  // been going.
  GameViewServices::PauseSimulation();

  SetBoth(worldNumber, worldNumberShadow, std::to_string(GameplayManager::currentWorldNumber()));
  SetBoth(stageNumber, stageNumberShadow, std::to_string(GameplayManager::currentStageNumber()));

  // Skip is hidden in the demo, and on a stage marked notSkippable until that stage has been
  // completed. With no current stage or data the button stays visible outside the demo.
  if (skipButton) {
    bool show = !GameplayManager::demoMode().isActive;
    if (show) {
      StageManager* stage = GameplayManager::currentStage.get();
      const StageData* data = stage ? stage->stageData().get() : nullptr;
      if (data && data->notSkippable && !SaveManager::GetStageCompleted(data->stageName)) show = false;
    }
    skipButton->SetActive(show);
  }
  if (replayNarrativeButton) replayNarrativeButton->SetActive(SettingsManager::narrativeEnabled());
  UpdateHintButtonText();
}

void GameMenuController::OnHideMenuPopup() {
  menuOpen = false;
  if (_pausedRun) GameViewServices::ResumeSimulation();
  // Cleared so that a later hide cannot resume a run this menu did not pause.
  _pausedRun = false;
  AchievementManager::OnUnpause();
}

void GameMenuController::LateUpdate() {
  if (!isOpen()) return;
  for (const engine::Ref<engine::RectTransform>& box : {worldInfoContainer, worldInfoShadowContainer}) {
    if (box) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*box);
  }
}

// Level 0 offers the first hint and level 1 the second; from 2 on both texts are hidden. Runs at
// each opening and again when the language changes.
void GameMenuController::UpdateHintButtonText() {
  if (!hintText) return;
  const std::int32_t level = GameplayManager::CurrentHintLevel();
  if (level >= 2) {
    ShowBoth(hintText, hintTextShadow, false);
    return;
  }
  ShowBoth(hintText, hintTextShadow, true);
  SetBoth(hintText, hintTextShadow,
          engine::Localization::GetTranslation(level == 0 ? primaryHintMenuEntryLocKey : secondaryHintMenuEntryLocKey));
}

void GameMenuController::SkipToNextLevel() {
  ClosePopup();
  const std::int32_t world = GameplayManager::currentWorldNumber();
  const std::int32_t stage = GameplayManager::currentStageNumber();
  // Looks up the stage being left, before LoadNextLevel moves on. If the catalogue has no such
  // stage, the menu has already been told to close and nothing is marked, loaded or unlocked.
  std::shared_ptr<StageData> data = GameDataManager::GetStageData(world, stage);
  if (!data) {
    engine::Log::Warning("Menus", fmt::format("Skip: the catalogue has no stage {} of world {}", stage, world));
    return;
  }
  SaveManager::SetStageVisited(data->stageName);
  GameViewServices::LoadNextLevel();
  AchievementManager::UnlockAchievement(KWB::AchievementType::MaybeLater);
  MenuServices::WriteAnalyticsEntry("SkipLevel");
}

void GameMenuController::RestartLevel() {
  ClosePopup();
  GameViewServices::Reset(true);
}

void GameMenuController::ReplayNarrative() {
  EventManager::SendEvent(
      EvRequestResetStageNarrative(GameplayManager::currentWorldNumber(), GameplayManager::currentStageNumber()));
  ClosePopup();
}

void GameMenuController::GoToDonutBox() {
  GameViewServices::GoToWorldSelect();
  MenuServices::WriteAnalyticsEntry("GoToDonutBox");
}

void GameMenuController::RestartDemo() { GameViewServices::RestartDemo(); }

// ---- ShowHintConfirmationController ------------------------------------------

void ShowHintConfirmationController::OnShowMenuPopup() {
  // These keys are this class's own, not the menu's: the first question has a separate title term,
  // while the later one reuses the menu entry's term and gets its question mark here.
  const std::string question =
      GameplayManager::CurrentHintLevel() == 0
          ? engine::Localization::GetTranslation(primaryHintMenuEntryLocKey)
          : engine::Localization::GetTranslation(secondaryHintMenuEntryLocKey) + "?";
  SetBoth(hintText, hintTextShadow, question);
}

void ShowHintConfirmationController::ShowHint() {
  ClosePopup();
  if (GameMenuController* menu = gameMenuController.get()) menu->ClosePopup();
  GameViewServices::ShowHint(true);
}

// ---- GameMenuGameplayController ----------------------------------------------

void GameMenuGameplayController::UnlockAllLevels() {
  // Sets visited marks, not completion, which the skip button checks separately.
  for (const std::string& name : GameDataManager::GetAllStageNames()) SaveManager::SetStageVisited(name);
  ClosePopup();
}
