#pragma once
// Controller status of game consoles (which pads belong to the signed-in
// user). The view manager calls it every frame; off a console it does nothing.

namespace KWB {

class KWBInputUtil {
 public:
  KWBInputUtil() = delete;
  static void UpdateInputStatusForConsoles();
};

}  // namespace KWB
