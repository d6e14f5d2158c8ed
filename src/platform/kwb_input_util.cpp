#include "platform/kwb_input_util.h"

#include "platform/game_operations.h"

namespace KWB {

// No console backend exists on this platform, so there is nothing to update.
void KWBInputUtil::UpdateInputStatusForConsoles() {
  if (!GameOperations::IsConsole()) return;
}

}  // namespace KWB
