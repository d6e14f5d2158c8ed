#pragma once
// GameMenuControlsController: the controls screen. A menu of remap rows, one
// per remappable action, with restore-defaults and back entries below them.
// Choosing a row runs the engine's interactive remapper for that action on
// the controller the player used last, with every button of the game locked
// until the remapper stops; the new bindings are saved when the screen
// closes. The rows scroll inside a masked viewport so that the row chosen with
// the navigation buttons stays in view.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/routine.h"
#include "engine/input/callback_list.h"
#include "engine/input/input_mapper.h"
#include "engine/ui/rect_transform.h"
#include "input/remap_button.h"
#include "menus/menu_button.h"
#include "menus/menu_controller_base.h"

struct EvControlsScreenRequest;

class GameMenuControlsController : public MenuControllerBase, public GameInput::IRemapScreen {
 public:
  static constexpr const char* DEFAULT_CATEGORY = "Default";
  static constexpr const char* LAYOUT = "Default";
  static constexpr int BLACKLIST_CATEGORY = 2;
  static constexpr float ENTRY_BUFFER = 10.0f;
  // The confirm press that chose a row must end within this many checks.
  static constexpr int RELEASE_CHECKS = 10;
  static constexpr float RELEASE_CHECK_SECONDS = 0.1f;

  // Scene content.
  engine::Ref<engine::RectTransform> viewportRect;
  engine::Ref<engine::RectTransform> contentRect;
  engine::Ref<MenuButton> restoreDefaultsButton;
  engine::Ref<MenuButton> backButton;
  std::vector<engine::Ref<GameInput::RemapButton>> _remapButtons;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void OnControlScreenRequest(const EvControlsScreenRequest& ev);
  void RestoreDefaults();

  // GameInput::IRemapScreen
  void TryStartRemap(int actionId, std::function<void()> onStartCallback) override;
  engine::CallbackId AddRemapStoppedCallback(std::function<void()> callback) override;
  void RemoveRemapStoppedCallback(engine::CallbackId id) override;

  bool dirty() const { return _dirty; }
  engine::InputMapper* inputMapper() const { return _inputMapper.get(); }

 protected:
  void OnShowMenuPopup() override;
  void OnHideMenuPopup() override;
  void OnRequestSelectButton(MenuButton& button, bool selectedWithButton) override;

 private:
  engine::Routine RemapRoutine(int actionId, std::function<void()> onStartCallback);
  // Picks the controller, map and binding and starts the remapper; false when it cannot.
  bool StartMapper(int actionId);
  void OnInputMapped(const engine::InputMappedInfo& info);
  void OnStopped(engine::MapperStopReason reason);
  engine::ConflictResponse OnConflictFound(const engine::ConflictInfo& info);
  void GiveLockBack();

  std::unique_ptr<engine::InputMapper> _inputMapper;
  engine::CallbackList<> _remapStopped;
  std::vector<engine::CallbackId> _mapperCallbacks;
  engine::RoutineHandle _remapRoutine;
  bool _holdsLock = false;
  bool _subscribed = false;
  bool _dirty = false;
};
