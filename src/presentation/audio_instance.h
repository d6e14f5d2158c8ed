#pragma once
// The audio managers' duplicate rule: the first live manager keeps the static
// instance; a later one destroys its object and does nothing else. A
// destroyed manager's Ref reads null, which leaves room for the next.

#include "engine/core/game_object.h"
#include "engine/core/object.h"

template <typename T>
bool ClaimInstance(engine::Ref<T>& instance, T& self) {
  if (instance && instance.get() != &self) {
    engine::Destroy(self.gameObject());
    return false;
  }
  instance = &self;
  return true;
}
