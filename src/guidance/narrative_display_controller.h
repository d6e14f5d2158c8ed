#pragma once
// NarrativeDisplayController: the text box of narratives. It puts a line into
// its typed (or plain) text and their shadows, shifts the panel down by the
// screen's top inset and by the line's own offset, and shows the advance
// button, with one scrim use while it is on, when a line is advanced by hand.
// The button's label is the confirm glyph of the last active controller, a
// single space on touch screens and for mouse-only players. Main thread only.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/input/input_system.h"

namespace engine {
class GameObject;
class RichText;
}  // namespace engine
class TypeOutText;

class NarrativeDisplayController : public engine::Component {
 public:
  static constexpr const char* ADVANCE_PARAM = "UIConfirm";

  // ---- Scene data -----------------------------------------------------------
  engine::Ref<TypeOutText> typeOutText;
  engine::Ref<TypeOutText> shadowTypeOutText;
  engine::Ref<engine::RichText> text;
  engine::Ref<engine::RichText> shadowText;
  bool removeManualRagging = false;
  engine::Ref<engine::GameObject> advanceButton;
  engine::Ref<engine::RichText> advanceButtonText;
  engine::Ref<engine::RichText> advanceButtonShadow;
  engine::Ref<engine::GameObject> advanceClickCatch;

  void SetText(std::string textToSet, bool skipTypeOut, float yOffset);
  void SetAdvanceButtonActive(bool active);
  // The scrim's click action: asks the narrative on screen to advance.
  void AdvanceCurrentNarrative();
  void ForceCompleteText();
  bool isTypingOut() const;
  bool isInEndBuffer() const;
  void UpdateAdvanceButton();

  float defaultAnchoredPosition() const { return _defaultAnchoredPosition; }
  float safeYOffset() const { return _safeYOffset; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ApplyPanelPosition(float yOffset);
  void RemoveControllerCallback();

  engine::InputSystem* _player = nullptr;
  engine::CallbackId _controllerChanged{};
  bool _subscribed = false;
  bool _initialized = false;
  float _defaultAnchoredPosition = 0.0f;
  float _safeYOffset = 0.0f;
};
