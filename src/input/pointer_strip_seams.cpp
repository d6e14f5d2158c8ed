/*
 * Keeps the installed sounds and narrative in one shared record and returns a do-nothing default
 * for an empty slot, so callers can use the reference without a check.
 */
#include "input/pointer_strip_seams.h"

namespace GameInput {
namespace {

struct Seams {
  std::shared_ptr<IStripSounds> sounds;
  std::shared_ptr<INarrativeFocus> narrative;
};

// Built on first use, so it does not depend on static initialisation order.
Seams& S() {
  static Seams seams;
  return seams;
}

}  // namespace

IStripSounds& PointerStripSeams::sounds() {
  static IStripSounds none;
  return S().sounds ? *S().sounds : none;
}

INarrativeFocus& PointerStripSeams::narrative() {
  static INarrativeFocus none;
  return S().narrative ? *S().narrative : none;
}

void PointerStripSeams::SetSounds(std::shared_ptr<IStripSounds> sounds) { S().sounds = std::move(sounds); }
void PointerStripSeams::SetNarrative(std::shared_ptr<INarrativeFocus> narrative) {
  S().narrative = std::move(narrative);
}
void PointerStripSeams::ResetForTests() { S() = {}; }

}  // namespace GameInput
