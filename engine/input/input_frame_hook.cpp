/*
 * Ties the input step to the engine's frame: the constructor registers a hook that pumps the
 * devices, then updates the system; the destructor removes it.
 */
#include "engine/input/input_frame_hook.h"

#include "engine/core/time.h"

namespace engine {

InputFrameHook::InputFrameHook(Engine& engine, InputSystem& system, std::function<void()> pumpDevices)
    : engine_(engine) {
  hook_ = engine_.AddFrameHook(FramePhase::Input, [&system, pump = std::move(pumpDevices)] {
    if (pump) pump();
    system.Update(Time::unscaledDeltaTime());
  });
}

InputFrameHook::~InputFrameHook() { engine_.RemoveFrameHook(hook_); }

}  // namespace engine
