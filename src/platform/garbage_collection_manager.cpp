/*
 * Runs a replaceable collector from a countdown that Update lowers by the unscaled frame time.
 * Update does nothing until Start has set isEnabled, whereas CollectGarbage works either way.
 */
#include "platform/garbage_collection_manager.h"

#include <malloc.h>

#include "engine/core/time.h"
#include "platform/kwb_data.h"

namespace KWB {
namespace {

class HeapTrimmer final : public IMemoryCollector {
 public:
  // malloc_trim is a glibc call that returns free heap memory to the system.
  void Collect() override { malloc_trim(0); }
  void SetAutomatic(bool) override {}
};

std::shared_ptr<IMemoryCollector>& Collector() {
  static std::shared_ptr<IMemoryCollector> collector = std::make_shared<HeapTrimmer>();
  return collector;
}

}  // namespace

bool GarbageCollectionManager::isEnabled = false;
float GarbageCollectionManager::timeSinceLastGarbageCollection = 0.0f;

void GarbageCollectionManager::Start() {
  Collector()->Collect();
  Collector()->SetAutomatic(false);
  isEnabled = true;
}

void GarbageCollectionManager::Update() {
  if (!isEnabled) return;
  timeSinceLastGarbageCollection -= engine::Time::unscaledDeltaTime();
  // The countdown begins at 0, so the first Update after Start collects at once. With an interval
  // of 60 and frames of 0.016 seconds, the next follows about 3750 frames later.
  if (timeSinceLastGarbageCollection <= 0.0f) {
    const BaseRuntimeConfig* config = BaseRuntimeConfig::Get();
    timeSinceLastGarbageCollection = config ? config->GarbageCollectionManagerInterval : 60.0f;
    Collector()->Collect();
  }
}

void GarbageCollectionManager::CollectGarbage() {
  if (isEnabled) {
    // Automatic mode is on only during this collection; afterwards it is off again, as Start left
    // it.
    Collector()->SetAutomatic(true);
    Collector()->Collect();
    Collector()->SetAutomatic(false);
  } else {
    Collector()->Collect();
  }
}

void GarbageCollectionManager::SetCollector(std::shared_ptr<IMemoryCollector> collector) {
  // Null brings back the default, so Collector() can be called without a null check.
  Collector() = collector ? std::move(collector) : std::make_shared<HeapTrimmer>();
}

void GarbageCollectionManager::ResetForTests() {
  isEnabled = false;
  timeSinceLastGarbageCollection = 0.0f;
  SetCollector(nullptr);
}

}  // namespace KWB
