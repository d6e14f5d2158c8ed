#pragma once
// What the pointer strip uses of the subsystems above input beyond the board
// input seams (input/board_input_seams.h): the three sound effects it plays
// and the action ids the narrative on screen names. The game library installs
// them; until then no sound plays and no narrative names anything. Main
// thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace GameInput {

// The strip's sounds; the sound effect manager plays them by its own kinds.
enum class StripSound : std::uint8_t { PowerUp, PowerDown, Hover };

class IStripSounds {
 public:
  virtual ~IStripSounds() = default;
  virtual void PlaySoundEffect(StripSound /*sound*/) {}
};

// The narrative manager's text on screen.
class INarrativeFocus {
 public:
  virtual ~INarrativeFocus() = default;
  // The sorted action ids (InputActionId) named by the narrative on screen.
  virtual std::vector<int> currentlyReferencedActionIds() const { return {}; }
};

class PointerStripSeams {
 public:
  static IStripSounds& sounds();
  static INarrativeFocus& narrative();
  // Null puts the default back.
  static void SetSounds(std::shared_ptr<IStripSounds> sounds);
  static void SetNarrative(std::shared_ptr<INarrativeFocus> narrative);
  static void ResetForTests();
};

}  // namespace GameInput
