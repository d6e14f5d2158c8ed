#pragma once
// The answers the play state gives to the parts of the game that cannot call
// it directly, through the seams they own: the save's "block saving" query,
// the catalogue's kiosk flags, what achievements read of play and settings,
// the current view and the shadow toggler for the settings, the kiosk flags
// for analytics, and the world looks' own (the glyph colours). The boot
// installs them before the platform starts (the save loads then); the scene
// harness installs them too.

class GameplayServices {
 public:
  GameplayServices() = delete;

  static void Install();
  // Every seam back to its default (tests).
  static void Uninstall();
};
