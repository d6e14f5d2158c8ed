#pragma once
// The answers the play state gives to the subsystems below it, through the
// seams they own: the save's "block saving" query, the catalogue's kiosk flags
// and what achievements read of play. The boot installs them before the
// platform starts (the save loads then); the scene harness installs them too.

class GameplayServices {
 public:
  GameplayServices() = delete;

  static void Install();
  // Every seam back to its default (tests).
  static void Uninstall();
};
