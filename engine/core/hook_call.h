#pragma once
// Calls a component hook on behalf of the engine. An exception escaping a hook
// is logged with the object's name and does not stop the frame.

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

template <typename F>
void CallHook(const Component& component, const char* hook, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error("Engine", std::string(hook) + " of " + component.gameObject().name() + " threw: " + e.what());
  }
}

}  // namespace engine
