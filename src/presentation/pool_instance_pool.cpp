/*
 * Routes calls on templates and objects to the pools behind them. Template operations pass through
 * PoolOf, which finds the pool and checks that it can serve the template; a release starts from
 * the PoolableInstance found on the object instead.
 */
#include "presentation/pool_instance_pool.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "presentation/pool_poolable_instance.h"

namespace Pooling {
namespace {

using PoolingInternal::TemplatePool;

// For a template named Belt and the operation Get, the text ends in "Belt requires a
// PoolableInstance component for Get()".
void RequiresPoolable(std::string_view objectName, std::string_view operation) {
  engine::Log::Error("Pooling", fmt::format("ObjectPool - {0} requires a PoolableInstance component for {1}()",
                                            objectName, operation));
}

// The template's pool, or null (logged) when the template cannot be pooled.
TemplatePool* PoolOf(const engine::Template* t, std::string_view operation) {
  if (!t) {
    RequiresPoolable("(no template)", operation);
    return nullptr;
  }
  TemplatePool& pool = TemplatePool::For(*t);
  // For returns a reference and so cannot report an unsuitable template; this call does, and it is
  // made for every operation.
  if (!pool.LearnSettings()) {
    RequiresPoolable(t->name, operation);
    return nullptr;
  }
  return &pool;
}

}  // namespace

engine::GameObject* InstancePool::GetObj(const engine::Template* t) {
  TemplatePool* pool = PoolOf(t, "Get");
  return pool ? pool->Get() : nullptr;
}

void InstancePool::ReleaseObj(engine::GameObject* instance) {
  // A null object is ignored silently, whereas a null template is logged.
  if (!instance) return;
  auto* poolable = instance->GetComponent<PoolableInstance>();
  if (!poolable && instance->isDestroyed()) {
    // Given back by a destroy hook of its own tree, whose components read as gone already.
    for (const auto& c : instance->components()) {
      // The component list is read directly because GetComponent finds nothing on a destroyed
      // object. The cast picks out the right type.
      if (auto* p = dynamic_cast<PoolableInstance*>(c.get())) poolable = p;
    }
    // A destroyed object without the component is passed over unlogged; only a live one is
    // reported.
    if (!poolable) return;
  }
  if (!poolable) {
    RequiresPoolable(instance->name(), "Release");
    return;
  }
  poolable->Release();
}

void InstancePool::PopulatePoolWithObj(const engine::Template* t, std::int32_t amount) {
  // On null PoolOf has already logged the error, so the operation is just skipped, here and in the
  // methods below.
  if (TemplatePool* pool = PoolOf(t, "PopulatePool")) pool->PopulatePool(amount);
}

void InstancePool::AddToPoolWithObj(const engine::Template* t, std::int32_t amount) {
  if (TemplatePool* pool = PoolOf(t, "AddToPool")) pool->AddToPool(amount);
}

void InstancePool::IncrementPoolWithObj(const engine::Template* t) {
  if (TemplatePool* pool = PoolOf(t, "IncrementPool")) pool->IncrementPool();
}

void InstancePool::PopulateToDesiredWithObj(const engine::Template* t) {
  if (TemplatePool* pool = PoolOf(t, "PopulateToDesired")) pool->PopulateToDesired();
}

void InstancePool::ReleaseAndClearPoolWithObj(const engine::Template* t) {
  if (TemplatePool* pool = PoolOf(t, "ReleaseAndClearPool")) pool->ReleaseObjectsAndClearPool();
}

void InstancePool::ResetForTests() {
  TemplatePool::ResetAllForTests();
  // The flag is static and would otherwise carry over into the next test.
  verboseLogging = false;
}

}  // namespace Pooling
