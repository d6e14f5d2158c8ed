#pragma once
// Schedules memory collection on unscaled time, so pauses and fast-forward
// don't change it. With no garbage collector, "collect" hands freed heap back
// to the system; the collector is a seam so tests can count calls.

#include <memory>

namespace KWB {

class IMemoryCollector {
 public:
  virtual ~IMemoryCollector() = default;
  virtual void Collect() = 0;
  virtual void SetAutomatic(bool on) = 0;
};

class GarbageCollectionManager {
 public:
  static bool isEnabled;
  // A countdown to the next collection, in seconds.
  static float timeSinceLastGarbageCollection;

  static void Start();
  static void Update();
  static void CollectGarbage();

  static void SetCollector(std::shared_ptr<IMemoryCollector> collector);
  static void ResetForTests();
};

}  // namespace KWB
