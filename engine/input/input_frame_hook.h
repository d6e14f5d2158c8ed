#pragma once
// Runs the input step in the engine's input phase, at the start of each frame
// before the fixed steps and every Update, on the frame's unscaled time. The
// device pump given (the window owner's SDL event loop, SdlInput::Poll) runs
// just before the step. Destroy the hook before the engine.

#include <functional>

#include "engine/core/engine.h"
#include "engine/input/input_system.h"

namespace engine {

class InputFrameHook {
 public:
  InputFrameHook(Engine& engine, InputSystem& system, std::function<void()> pumpDevices = {});
  ~InputFrameHook();
  InputFrameHook(const InputFrameHook&) = delete;
  InputFrameHook& operator=(const InputFrameHook&) = delete;

 private:
  Engine& engine_;
  Engine::HookId hook_;
};

}  // namespace engine
