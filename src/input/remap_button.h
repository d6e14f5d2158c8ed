#pragma once
// RemapButton, one row of the controls remapping screen: shows the row's label
// (or, in toggle style, a glyph), with a keyboard note for keyboard and mouse
// players, starts a remap of its action on the screen, and shows the waiting
// prompt while the remap runs. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/input/input_system.h"
#include "engine/text/rich_text.h"

namespace GameInput {

// The remapping screen as its rows see it; the menus fill it.
class IRemapScreen {
 public:
  virtual ~IRemapScreen() = default;
  // Starts a remap of the action; onStart runs just before the remapper listens.
  virtual void TryStartRemap(int actionId, std::function<void()> onStart) = 0;
  // The remapper's stopped notification.
  virtual engine::CallbackId AddRemapStoppedCallback(std::function<void()> callback) = 0;
  virtual void RemoveRemapStoppedCallback(engine::CallbackId id) = 0;
};

class RemapButton : public engine::Component {
 public:
  static constexpr const char* REMAP_JOY_KEY = "UI/Controls/RemapTextJoy";
  static constexpr const char* REMAP_KBM_TERM = "UI/Controls/RemapTextKBM";

  // Scene-set fields.
  int actionId = 0;
  std::string keyTerm;
  bool differentToggleText = false;
  std::string toggleText;  // a glyph parameter name, shown in toggle style
  bool addTextIfKbm = false;
  std::string kbmText;
  engine::Ref<engine::RichText> displayText;
  engine::Ref<engine::RichText> shadowText;

  template <typename T>
    requires std::derived_from<T, engine::Object> && std::derived_from<T, IRemapScreen>
  void SetController(T& screen) {
    SetController(static_cast<IRemapScreen&>(screen), screen.liveness());
  }
  void SetController(IRemapScreen& screen, std::shared_ptr<const bool> liveness);

  void UpdateText();
  void StartRemap();
  void OnStartRemap();

  void OnEnable() override;
  void OnDisable() override;

 private:
  IRemapScreen* screen() const { return _controlsController && screenLiveness_ && *screenLiveness_ ? _controlsController : nullptr; }
  void SubscribeToScreen();
  void DropScreenSubscription();
  void Show(const std::string& text);

  IRemapScreen* _controlsController = nullptr;
  std::shared_ptr<const bool> screenLiveness_;
  engine::InputSystem* _player = nullptr;
  engine::CallbackId controllerChanged_ = 0;
  engine::CallbackId remapStopped_ = 0;
};

}  // namespace GameInput
