/*
 * Holds two callbacks in one record with static lifetime and runs them on request. A call to an
 * empty one logs a single message instead, so callers need not test for a hook first.
 */
#include "settings/setting_display_hooks.h"

#include "engine/core/log.h"

namespace {

struct Hooks {
  std::function<void()> rumble;
  std::function<void(int)> narrationSample;
  bool rumbleMissingLogged = false;
  bool sampleMissingLogged = false;
};

Hooks& State() {
  static Hooks hooks;
  return hooks;
}

// The flag lives in the shared record, one per hook. Registering a hook does not clear it, so
// after a later unregister the message stays silent until ResetForTests replaces the record.
void LogMissingOnce(bool& logged, const char* what) {
  if (logged) return;
  logged = true;
  engine::Log::Info("Settings", std::string("No ") + what + " registered yet; the display goes without it");
}

}  // namespace

void SettingDisplayHooks::SetRumbleHook(std::function<void()> rumble) { State().rumble = std::move(rumble); }

void SettingDisplayHooks::SetNarrationSampleHook(std::function<void(int)> play) {
  State().narrationSample = std::move(play);
}

void SettingDisplayHooks::Rumble() {
  // A copy: the hook may unregister itself while it runs.
  const std::function<void()> rumble = State().rumble;
  if (!rumble) return LogMissingOnce(State().rumbleMissingLogged, "rumble hook");
  rumble();
}

void SettingDisplayHooks::PlayNarrationSample(int level) {
  const std::function<void(int)> play = State().narrationSample;
  if (!play) return LogMissingOnce(State().sampleMissingLogged, "narration sample hook");
  play(level);
}

void SettingDisplayHooks::ResetForTests() { State() = Hooks{}; }
