#pragma once
// Rendering quality the player chooses. The GL backend reads these every frame:
// the antialiasing sample count sizes its multisampled frame buffer, the sync
// count sets the swap interval, the shadow quality turns the shadow map pass on.

#include <cstdint>

namespace engine {

enum class ShadowQuality : std::uint8_t { Disable = 0, HardOnly = 1, All = 2 };

class QualitySettings {
 public:
  static int antiAliasing();
  // 0, 2, 4 or 8 samples; other values are refused with a warning.
  static bool SetAntiAliasing(int samples);
  static int vSyncCount();
  // 0 off, 1 every display refresh; values above 1 are kept as 1.
  static void SetVSyncCount(int count);
  static ShadowQuality shadows();
  static void SetShadows(ShadowQuality quality);
  // Back to the start-up values (tests).
  static void Reset();
};

}  // namespace engine
