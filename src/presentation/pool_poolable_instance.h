#pragma once
// Instance pools: every board view (belts, walls, floor tiles, stations,
// donuts, hat icons) is taken from a pool of its template and given back,
// so loading or replaying a stage creates and destroys nothing once the pool
// holds enough idle views.
//
// A pool belongs to a registered template (engine::Templates). The template's
// builder puts a PoolableInstance on the root with the pool's settings; the
// pool learns them from its first clone. Everything the pool keeps about the
// template (idle stack, spare live-list nodes, live list, handed-out count)
// lives in its TemplatePool, one per template for the whole process. Idle
// instances are inactive under one of two holders (pool_container.h).
//
// Game code goes through the facade InstancePool (pool_instance_pool.h).
// Main thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace PoolingInternal {
class PoolContainer;
class TemplatePool;
}  // namespace PoolingInternal

namespace Pooling {

// Components of a pooled view implement these to hear of its life in the pool.
class IPoolHooks {
 public:
  virtual ~IPoolHooks() = default;
  // Once, right after the clone is made (inactive), on every component of the
  // clone and of its descendants, inactive ones included.
  virtual void OnCreate() {}
  // When a capped pool takes this live instance back for a new user
  // (ReuseMessageType::SendMessage).
  virtual void OnReuse() {}
};

enum class ReuseMessageType : std::int32_t { None = 0, EnableDisable = 1, SendMessage = 2 };

// A pool's settings, as the template's builder sets them on the root's
// PoolableInstance; every clone carries the same.
struct PoolSettings {
  bool sendCreationMessage = true;
  // Instances live under the persisted holder and survive scene loads.
  bool persistAcrossScenes = false;
  // A persisted pool takes its live instances back when the scene changes.
  bool releaseOnSceneTransition = true;
  // Idle and live instances together never exceed capAmount.
  bool useCap = false;
  std::int32_t capAmount = 0;
  // How a live instance taken back at the cap is told.
  ReuseMessageType reuseMessaging = ReuseMessageType::SendMessage;
  // Idle stock for PopulateToDesired.
  std::int32_t desiredPopulationAmount = 0;
};

class PoolableInstance : public engine::Component, public PoolSettings {
 public:
  using ReuseMessageType = Pooling::ReuseMessageType;

  // ---- Operations on an instance ---------------------------------------------
  // Gives the instance back to its pool; it must not be used until handed out again.
  void Release();
  // Gives it back in the temporary holder's next per-frame update.
  void ReleaseOnNextTick();

  // The instance is handed out.
  bool isHandedOut() const { return _isActive; }
  // The pool that made this instance; null on objects no pool made.
  PoolingInternal::TemplatePool* originalPool() const { return _originalObject; }

  void Awake() override;
  void OnDestroy() override;

  // Tells every component of `newObj` and its descendants that it was made.
  static void SendCreationMessage(engine::GameObject& newObj);

 private:
  friend class PoolingInternal::TemplatePool;
  using LiveNode = std::list<engine::Ref<PoolableInstance>>::iterator;

  // Made by a pool that has not been cleared since.
  bool IsTracked() const;

  PoolingInternal::TemplatePool* _originalObject = nullptr;
  // The clearing of the pool that made it; a cleared pool no longer tracks it.
  std::uint64_t _generation = 0;
  bool _isActive = false;
  bool _createMsgSent = false;
  bool _hasLiveNode = false;
  LiveNode _liveNode;
};

}  // namespace Pooling

namespace PoolingInternal {

// What a pool keeps about its template. Made on the template's first use and
// kept for the process; Clear empties it and the next use sets it up again.
class TemplatePool {
 public:
  // The pool of `t`, made on first use.
  static TemplatePool& For(const engine::Template& t);
  // Every pool back to unused, holders forgotten (tests).
  static void ResetAllForTests();

  const std::string& name() const { return name_; }
  // Builds the first clone when the settings are not known yet; false (the
  // clone destroyed) when the template's root has no PoolableInstance.
  bool LearnSettings();

  engine::GameObject* Get();
  void AddToPool(std::int32_t numberToAdd);
  void PopulatePool(std::int32_t numberToPopulate);
  void IncrementPool() { AddToPool(1); }
  void PopulateToDesired() { PopulatePool(settings_.desiredPopulationAmount); }
  void ReleaseObjectsAndClearPool();
  // The oldest live instance, handed out again; null when none is left.
  Pooling::PoolableInstance* ReuseObject();
  void ReleaseObjects();
  void Clear();
  // Destroy callback of the temporary holder.
  void SceneTransitioning();
  // Level-loaded callback of the persisted holder.
  void Reregister();

  // ---- Read by tests and benchmarks -------------------------------------------
  std::int32_t numOfActiveObjs() const { return _numOfActiveObjs; }
  std::size_t idleCount() const { return _mPooledObjs.size(); }
  std::size_t liveCount() const { return _mLiveObjs.size(); }
  bool initialized() const { return _initialized; }
  // Clones built so far, across clearings.
  std::uint64_t clonesMade() const { return clonesMade_; }
  const Pooling::PoolSettings& settings() const { return settings_; }

 private:
  friend class Pooling::PoolableInstance;
  explicit TemplatePool(const engine::Template& t);

  void Initialize();
  // The holders, made when missing, with this pool's callbacks registered on new ones.
  PoolContainer* TempHolder();
  PoolContainer* PersistedHolder();
  PoolContainer* HolderOf() { return settings_.persistAcrossScenes ? PersistedHolder() : TempHolder(); }
  engine::GameObject* Build(engine::Transform* parent);
  void DropDestroyedIdle();
  void LowerCount();
  void Released(Pooling::PoolableInstance& instance);
  void Destroyed(Pooling::PoolableInstance& instance);
  void TakeLiveNode(Pooling::PoolableInstance& instance);
  void ReturnLiveNode(Pooling::PoolableInstance& instance);

  const engine::Template* template_;
  std::string name_;
  Pooling::PoolSettings settings_;
  bool settingsKnown_ = false;
  bool poolable_ = true;
  // The clone that taught the settings, waiting to join the pool.
  engine::Ref<engine::GameObject> firstClone_;

  bool _initialized = false;
  std::int32_t _numOfActiveObjs = 0;
  std::uint64_t generation_ = 1;
  std::uint64_t clonesMade_ = 0;
  std::vector<engine::Ref<Pooling::PoolableInstance>> _mPooledObjs;
  // Spare nodes are spliced in and out of the live list, so taking and giving
  // back allocate nothing.
  std::list<engine::Ref<Pooling::PoolableInstance>> _mPooledNodes;
  std::list<engine::Ref<Pooling::PoolableInstance>> _mLiveObjs;
};

}  // namespace PoolingInternal
