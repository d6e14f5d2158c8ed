#pragma once
// The developer unlock of the pointer strip: three audio levels (music, sound
// effects, narration, each 0 to 11) that, stored as the player's levels when
// the reset button is pressed three times running, lay the stage's developer
// solution. The game ships no combination: it comes from the environment
// variable GLAZEWORKS_DEV_UNLOCK_LEVELS ("0,11,0"), read once, at first use.
// Unset or malformed, the unlock is off, which the log says once.

#include <array>
#include <optional>
#include <string_view>

namespace GameInput {

using AudioLevels = std::array<int, 3>;

class DeveloperUnlock {
 public:
  static constexpr const char* ENVIRONMENT_VARIABLE = "GLAZEWORKS_DEV_UNLOCK_LEVELS";

  // "m,s,n": three integers 0 to 11, spaces allowed around each; nullopt for
  // anything else.
  static std::optional<AudioLevels> Parse(std::string_view text);

  // The configured combination, or nullopt when the unlock is off.
  static std::optional<AudioLevels> Combination();
  // Whether the three levels open the unlock.
  static bool Matches(const AudioLevels& levels);

  // Tests: a combination as if configured (nullopt: off, said in the log as
  // for a missing variable). ResetForTests reads the environment again at the
  // next use.
  static void SetCombinationForTests(std::optional<AudioLevels> combination);
  static void ResetForTests();
};

}  // namespace GameInput
