#pragma once
// NarrativeBase: every text guidance puts on screen (tutorials, reminders,
// story lines) is a narrative. It never shows itself: the scene's
// NarrativeManager asks it once per frame whether it should show (ShouldShow:
// the shared filters, then the subclass's own rule) and shows and hides the
// head of its queue. A narrative refers to a text box object (narrativeObject,
// holding a NarrativeDisplayController) that several narratives may share.
//
// A manually advanced line owns input while shown: UICONFIRM and MENU, or the
// EvAdvanceText of the advance button, first complete the typing, then call
// OnAdvanceText. Main thread only; the fades run on scaled time.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "gameplay/view.h"
#include "input/input_types.h"
#include "simulation/simulation_types.h"

struct EvAdvanceText;
class NarrativeDisplayController;

class NarrativeBase : public engine::Component, public GameInput::IInputHandler {
 public:
  static constexpr float DEFAULT_NARRATIVE_DURATION = 10.0f;  // seconds
  static constexpr float NARRATIVE_DURATION_BUFFER = 1.0f;    // seconds
  static constexpr float FADE_DURATION = 0.6f;                // seconds
  static constexpr float V_PADDING = 0.75f;                   // world units below the board

  // Lower is more important.
  static constexpr int PRIORITY_ERROR_INFORMATION = 0;
  static constexpr int PRIORITY_STAGE_TUTORIAL = 100;
  static constexpr int PRIORITY_REMINDER_TUTORIAL = 500;
  struct PriorityChoice {
    int value;
    const char* label;
  };
  static constexpr std::array<PriorityChoice, 3> friendlyPriorityBuckets{{
      {PRIORITY_ERROR_INFORMATION, "Error Information (0)"},
      {PRIORITY_STAGE_TUTORIAL, "Stage Tutorial (100)"},
      {PRIORITY_REMINDER_TUTORIAL, "Reminder Tutorial (500)"},
  }};

  // ---- Scene data -----------------------------------------------------------
  engine::Ref<engine::GameObject> narrativeObject;
  View targetView = View::Game;
  bool blockDuringLoading = true;
  std::vector<SimulationResult> validSimResults{SimulationResult::None};
  bool setCustomPriority = false;
  int priorityBucket = 0;
  int customPriority = 0;
  std::vector<std::int32_t> referencedActionIds;

  // Looked up on creation from narrativeObject.
  engine::Ref<NarrativeDisplayController> displayController;
  engine::Ref<engine::CanvasGroup> _canvasGroup;

  // The last ShouldShow answer; other narratives read it.
  bool shouldShow = false;
  // This narrative is the one on screen.
  bool isShown = false;

  // The sorted referencedActionIds of the narrative on screen; the pointer
  // strip pulses the buttons the text names.
  static inline std::vector<std::int32_t> currentlyReferencedActionIds;

  int priority() const { return setCustomPriority ? customPriority : priorityBucket; }
  // Shown and its text box still typing.
  bool isTypingOut() const;
  // The text names input actions and the player remapped controls, so a
  // recorded voice would name the wrong buttons.
  bool HasReferencedActionIdAndIsOverridden() const;

  // The filter chain; the answer is kept in shouldShow.
  bool ShouldShow();
  void ShowNarrative();
  void HideNarrative(bool reset);
  // Completes the typing first, else OnAdvanceText.
  void AdvanceText();
  // Whether the last ShowNarrative took input (released by the matching hide).
  bool tookInput() const { return _tookInput; }

  void OnInputButtonDown(const GameInput::InputButtonEvent& data) override;
  void OnInputButtonUp(const GameInput::InputButtonEvent&) override {}
  void OnControlLost() override {}
  void OnControlGained() override {}

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The subclass's rule; runs at most once per frame, from the manager.
  virtual bool ShouldShowNarrative() = 0;
  // Fills the text box; the box is active and fading in.
  virtual void OnShowNarrative() = 0;
  // Stops what showing started; reset: forget that it was shown. isShown is
  // already false, so the narrative may disable itself here.
  virtual void OnHideNarrative(bool reset) = 0;
  virtual bool allowManualAdvancement() const = 0;

 protected:
  virtual void OnNarrativeAwake() {}
  // Only while the current view is targetView.
  virtual void OnNarrativeUpdate() {}
  virtual void OnNarrativeDisabled() {}
  virtual void OnNarrativeEnabled() {}
  virtual void OnAdvanceText() {}

 private:
  void OnAdvanceTextEvent(const EvAdvanceText& ev);

  std::optional<std::set<SimulationResult>> _vsr;
  bool _tookInput = false;
};
