/*
 * Waits in a routine until the screen may take input, then registers with InputManager and turns
 * each mapped press into one world selection call. The gained and lost callbacks maintain the
 * shared hasControl flag.
 */
#include "input/world_select_input_manager.h"

#include "input/board_input_seams.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"

namespace DMInput {

using GameInput::InputActionId;
using GameInput::InputManager;
using GameInput::InputSeams;

namespace {
bool OutroPlaying() { return InputSeams::cinematics().outroCinematicIsPlaying(); }
}  // namespace

void WorldSelectInputManager::OnEnable() { StartRoutine(TakeControlWhenReady()); }

engine::Routine WorldSelectInputManager::TakeControlWhenReady() {
  // The wait ends when the queue clears or the outro starts, so the outro has to be tested again
  // before taking control.
  while (InputSeams::worldSelection().nextWorldAutoTransitionQueued() && !OutroPlaying()) {
    co_await engine::NextFrame();
  }
  if (!OutroPlaying()) InputManager::instance().TakeControl(*this);
}

// During the outro the entry is left in place, which is why the handlers below test
// isActiveAndEnabled. The exists() test avoids reaching for the manager once it is gone.
void WorldSelectInputManager::OnDisable() {
  // The engine has stopped the waiting routine with the component.
  if (!OutroPlaying() && InputManager::exists()) InputManager::instance().ReleaseControl(*this);
}

void WorldSelectInputManager::OnControlGained() {
  // An entry left on the stack under the outro must not drive a hidden screen.
  if (isActiveAndEnabled()) hasControl = true;
}

// Unconditional, unlike gaining, so the flag cannot stay set on a disabled screen.
void WorldSelectInputManager::OnControlLost() { hasControl = false; }

void WorldSelectInputManager::OnInputButtonDown(const GameInput::InputButtonEvent& event) {
  if (!isActiveAndEnabled()) return;
  GameInput::IWorldSelection& selection = InputSeams::worldSelection();
  // Primary and alternative ids share a case, and unmapped actions are ignored.
  switch (event.actionId) {
    case InputActionId::MENU:
    case InputActionId::UICANCEL: selection.ReturnToTitle(); break;
    case InputActionId::UP:
    case InputActionId::UPALT: selection.SelectPreviousStageUp(); break;
    case InputActionId::DOWN:
    case InputActionId::DOWNALT: selection.SelectNextStageDown(); break;
    case InputActionId::LEFT:
    case InputActionId::LEFTALT: selection.SelectPreviousStage(); break;
    case InputActionId::RIGHT:
    case InputActionId::RIGHTALT: selection.SelectNextStage(); break;
    case InputActionId::PREVIOUSWORLD: selection.LoadPreviousWorld(); break;
    case InputActionId::NEXTWORLD: selection.LoadNextWorld(true); break;
    case InputActionId::UICONFIRM: selection.StartGame(); break;
    default: break;
  }
}

}  // namespace DMInput
