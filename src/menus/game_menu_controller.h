#pragma once
// GameMenuController: the pause menu of the game view. It opens on the menu
// request in the game view only, pauses a running factory while it is open
// and resumes on closing only the run it paused itself (a failed run behind
// a fail popup stays paused), shows the world and stage numbers, and offers
// skip, restart, hint, story replay, world select, kiosk restart and the
// settings pages. ShowHintConfirmationController asks before a hint; the
// pages are plain menus of setting rows opened over it. Main thread only.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/localization/localization.h"
#include "engine/text/rich_text.h"
#include "engine/ui/rect_transform.h"
#include "menus/menu_controller_base.h"

struct EvMainMenuRequest;

class GameMenuController : public MenuControllerBase {
 public:
  static constexpr const char* primaryHintMenuEntryLocKey = "UI/Menu/ShowHint";
  static constexpr const char* secondaryHintMenuEntryLocKey = "UI/Menu/ShowHint2";

  // True from the opening hook to the closing hook; guidance reads it.
  static inline bool menuOpen = false;

  // Scene content (all optional).
  engine::Ref<engine::GameObject> skipButton;
  engine::Ref<engine::GameObject> replayNarrativeButton;
  engine::Ref<engine::RichText> hintText;
  engine::Ref<engine::RichText> hintTextShadow;
  engine::Ref<engine::RectTransform> worldInfoContainer;
  engine::Ref<engine::RectTransform> worldInfoShadowContainer;
  engine::Ref<engine::RichText> worldNumber;
  engine::Ref<engine::RichText> worldNumberShadow;
  engine::Ref<engine::RichText> stageNumber;
  engine::Ref<engine::RichText> stageNumberShadow;

  void OnEnable() override;
  void OnDisable() override;
  // The number boxes fit their texts once every text of the frame is set.
  void LateUpdate() override;

  void OnMainMenuRequest(const EvMainMenuRequest& ev);
  void UpdateHintButtonText();
  void OnLanguageChanged() { UpdateHintButtonText(); }

  // The entries.
  void SkipToNextLevel();
  void RestartLevel();
  void ReplayNarrative();
  void GoToDonutBox();
  void RestartDemo();

  // This opening paused a running factory.
  bool pausedRun() const { return _pausedRun; }

 protected:
  void OnShowMenuPopup() override;
  void OnHideMenuPopup() override;

 private:
  bool _subscribed = false;
  bool _pausedRun = false;
  engine::Localization::ListenerId _languageListener{};
  bool _listening = false;
};

class ShowHintConfirmationController : public MenuControllerBase {
 public:
  static constexpr const char* primaryHintMenuEntryLocKey = "UI/Menu/ShowHintTitle";
  static constexpr const char* secondaryHintMenuEntryLocKey = "UI/Menu/ShowHint2";

  engine::Ref<GameMenuController> gameMenuController;
  engine::Ref<engine::RichText> hintText;
  engine::Ref<engine::RichText> hintTextShadow;

  // Closes itself and the pause menu (which resumes a run it paused), then lays the hint.
  void ShowHint();

 protected:
  void OnShowMenuPopup() override;
};

// The settings pages over the pause menu: lists of setting rows and page links.
class GameMenuSettingsController : public MenuControllerBase {};
class GameMenuVisualsController : public MenuControllerBase {};
class GameMenuAudioController : public MenuControllerBase {};
class GameMenuAccessibilityController : public MenuControllerBase {};
class GameMenuGameplayController : public MenuControllerBase {
 public:
  // A developer command: every catalogue stage visited, then close.
  void UnlockAllLevels();
};
