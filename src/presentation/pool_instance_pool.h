#pragma once
// InstancePool: the facade through which the game takes views from their
// templates' pools and gives them back (see pool_poolable_instance.h).
//
//   engine::GameObject* belt = Pooling::InstancePool::GetObj(*beltTemplate);
//   belt->transform().SetParent(&board, false);   // the user sets it up fully
//   ...
//   Pooling::InstancePool::ReleaseObj(belt);
//
// A template whose root has no PoolableInstance, or an object no pool can take,
// is logged as an error and nothing happens (GetObj returns null). Each
// operation also exists as a shorthand named after the pool operation.

#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace Pooling {

class InstancePool {
 public:
  // Switches on the informational texts and warnings of the pools; nothing in
  // the game turns it on.
  static inline bool verboseLogging = false;

  // An instance of the template, handed out and active; null on error, or
  // when a capped pool is at its cap with nothing to take back.
  static engine::GameObject* GetObj(const engine::Template* t);
  static void ReleaseObj(engine::GameObject* instance);
  static void PopulatePoolWithObj(const engine::Template* t, std::int32_t amount);
  static void AddToPoolWithObj(const engine::Template* t, std::int32_t amount);
  static void IncrementPoolWithObj(const engine::Template* t);
  static void PopulateToDesiredWithObj(const engine::Template* t);
  static void ReleaseAndClearPoolWithObj(const engine::Template* t);

  // Every pool back to unused and the holders forgotten (tests).
  static void ResetForTests();
};

// The shorthands.
inline engine::GameObject* Get(const engine::Template& t) { return InstancePool::GetObj(&t); }
inline void Release(engine::GameObject& instance) { InstancePool::ReleaseObj(&instance); }
inline void PopulatePool(const engine::Template& t, std::int32_t amount) { InstancePool::PopulatePoolWithObj(&t, amount); }
inline void AddToPool(const engine::Template& t, std::int32_t amount) { InstancePool::AddToPoolWithObj(&t, amount); }
inline void IncrementPool(const engine::Template& t) { InstancePool::IncrementPoolWithObj(&t); }
inline void PopulateToDesired(const engine::Template& t) { InstancePool::PopulateToDesiredWithObj(&t); }
inline void ReleaseAndClearPool(const engine::Template& t) { InstancePool::ReleaseAndClearPoolWithObj(&t); }

}  // namespace Pooling
