/*
 * Holds one replaceable implementation for each of five input interfaces. The setters fill a slot
 * and the getters return what is installed or a default object of the interface, so callers get a
 * usable reference without a null check. The slots are plain globals without locking.
 */
#include "input/board_input_seams.h"

namespace GameInput {

namespace {

// The installed seam, or the interface's own defaults.
template <typename I>
struct Slot {
  std::shared_ptr<I> installed;
  I& get() {
    // One object per interface type, created on the first get() even when something is installed.
    // The interface must therefore be default-constructible and not abstract.
    static I fallback;
    return installed ? *installed : fallback;
  }
};

Slot<IGameplay> gameplaySlot;
Slot<IConveyorSnapping> snappingSlot;
Slot<ICinematics> cinematicsSlot;
Slot<IWorldSelection> worldSelectionSlot;
Slot<IWorldLook> worldLookSlot;

}  // namespace

// Don't keep the reference across a Set call, which may destroy the object behind it.
IGameplay& InputSeams::gameplay() { return gameplaySlot.get(); }
IConveyorSnapping& InputSeams::conveyorSnapping() { return snappingSlot.get(); }
ICinematics& InputSeams::cinematics() { return cinematicsSlot.get(); }
IWorldSelection& InputSeams::worldSelection() { return worldSelectionSlot.get(); }
IWorldLook& InputSeams::worldLook() { return worldLookSlot.get(); }

// Passing null brings the fallback back.
void InputSeams::SetGameplay(std::shared_ptr<IGameplay> gameplay) { gameplaySlot.installed = std::move(gameplay); }
void InputSeams::SetConveyorSnapping(std::shared_ptr<IConveyorSnapping> snapping) {
  snappingSlot.installed = std::move(snapping);
}
void InputSeams::SetCinematics(std::shared_ptr<ICinematics> cinematics) {
  cinematicsSlot.installed = std::move(cinematics);
}
void InputSeams::SetWorldSelection(std::shared_ptr<IWorldSelection> selection) {
  worldSelectionSlot.installed = std::move(selection);
}
void InputSeams::SetWorldLook(std::shared_ptr<IWorldLook> look) { worldLookSlot.installed = std::move(look); }

void InputSeams::ResetForTests() {
  gameplaySlot.installed.reset();
  snappingSlot.installed.reset();
  cinematicsSlot.installed.reset();
  worldSelectionSlot.installed.reset();
  worldLookSlot.installed.reset();
}

}  // namespace GameInput
