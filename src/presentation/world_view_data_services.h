#pragma once
// The answers the world looks give to the parts below this library that
// cannot call the registry directly, through the seams they own: the colours
// the glyph texts name. The gameplay services install them with their own.

class WorldViewDataServices {
 public:
  WorldViewDataServices() = delete;

  static void Install();
  // Every seam back to its default (tests).
  static void Uninstall();
};
