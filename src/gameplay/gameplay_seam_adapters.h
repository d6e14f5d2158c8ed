#pragma once
// The game's answers to the seams that input and guidance own: board input,
// the board cursor and the pointer strip read and command the gameplay
// controller and its current stage through GameInput::InputSeams and
// PointerStripSeams; guidance reads the stage's facts and drives the cursor
// through GuidanceServices; and the gameplay controller reaches board input,
// the cursor and the pointer strip through GameplayHooks. The adapters hold
// no state of their own: each call asks the controller and the scene again.
// World selection's seam is left to world select. Main thread only.

class GameplaySeamAdapters {
 public:
  GameplaySeamAdapters() = delete;

  // Installed with the other gameplay services (boot and the scene harness).
  static void Install();
  static void Uninstall();
};
