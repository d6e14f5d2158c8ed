/*
 * Keeps the quality choices in one process-wide record; setters check or limit a value before
 * storing it, and getters read it back. Nothing is pushed to a renderer, so a change shows when
 * the values are next read.
 */
#include "engine/render/quality_settings.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {
struct Quality {
  int antiAliasing = 4;
  int vSyncCount = 1;
  ShadowQuality shadows = ShadowQuality::Disable;
};
Quality& State() {
  static Quality q;
  return q;
}
}  // namespace

int QualitySettings::antiAliasing() { return State().antiAliasing; }

bool QualitySettings::SetAntiAliasing(int samples) {
  // A refused count leaves the earlier setting standing: after 4, asking for 3 returns false and 4
  // remains.
  if (samples != 0 && samples != 2 && samples != 4 && samples != 8) {
    Log::Warning("Quality", "Antialiasing of " + std::to_string(samples) + " samples refused; use 0, 2, 4 or 8");
    return false;
  }
  State().antiAliasing = samples;
  return true;
}

int QualitySettings::vSyncCount() { return State().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { State().vSyncCount = std::clamp(count, 0, 1); }
ShadowQuality QualitySettings::shadows() { return State().shadows; }

void QualitySettings::SetShadows(ShadowQuality quality) {
  // A cast can put a larger number in the enum's byte; it is lowered to All.
  if (quality > ShadowQuality::All) quality = ShadowQuality::All;
  State().shadows = quality;
}

void QualitySettings::Reset() { State() = Quality{}; }

}  // namespace engine
