/*
 * Keeps one pool per template: idle clones wait inactive on a stack, Get pops one and switches it
 * on, and a release moves it back under a holder and pushes it again. The first use builds a
 * single clone to read the settings, and that clone then becomes the first stock. Capped or
 * persisted pools also list their handed-out instances, oldest first, so that a full capped pool
 * can take one back. Two process-wide holders parent the idle clones and carry the pools' scene
 * callbacks. A generation number ties each instance to its pool until the pool is cleared.
 */
#include "presentation/pool_poolable_instance.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "presentation/pool_container.h"
#include "presentation/pool_instance_pool.h"

namespace {

constexpr std::string_view kTag = "Pooling";

// The two holders, for the whole process; null once destroyed.
engine::Ref<PoolingInternal::PoolContainer> _tempContainer;
engine::Ref<PoolingInternal::PoolContainer> _persistedContainer;

// The key is the template's address, so two templates with equal contents still get separate
// pools. Each TemplatePool sits behind its own pointer, so its address holds while the map grows;
// instances and holder callbacks keep that address.
std::unordered_map<const engine::Template*, std::unique_ptr<PoolingInternal::TemplatePool>>& Pools() {
  static std::unordered_map<const engine::Template*, std::unique_ptr<PoolingInternal::TemplatePool>> pools;
  return pools;
}

// With no active scene a new one is created, so a pool can be used before a scene is up.
PoolingInternal::PoolContainer& MakeHolder(const char* name) {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (!scene) scene = &engine::SceneManager::CreateScene("Untitled");
  return scene->CreateGameObject(name).AddComponent<PoolingInternal::PoolContainer>();
}

// Depth first, in child order; the root always, descendants whose own active flag is set.
void SendReuseMessage(engine::GameObject& object, bool isRoot) {
  if (isRoot || object.activeSelf()) {
    for (Pooling::IPoolHooks* hooks : object.GetComponents<Pooling::IPoolHooks>()) hooks->OnReuse();
  }
  // The walk goes on below an inactive child, so an object whose own flag is set still gets
  // OnReuse under a parent that was skipped.
  for (engine::Transform* child : object.transform().children()) SendReuseMessage(child->gameObject(), false);
}

}  // namespace

namespace Pooling {

// ---- PoolableInstance ---------------------------------------------------------

bool PoolableInstance::IsTracked() const {
  // Clear raises the pool's generation: an instance stamped 1 stops matching once the pool stands
  // at 2. An object no pool made has a null pool and fails the first test.
  return _originalObject && _generation == _originalObject->generation_;
}

void PoolableInstance::Release() {
  // An untracked instance has no idle stack to go back to, so it is only switched off; nothing
  // here destroys it.
  if (!IsTracked()) {
    if (InstancePool::verboseLogging) {
      engine::Log::Warning(kTag, fmt::format("ObjectPool - {0} is being released but isn't tracked!", gameObject().name()));
    }
    gameObject().SetActive(false);
    return;
  }
  // A second release has to stop here, or the instance would be on the idle stack twice and be
  // handed to two users.
  if (!_isActive) {
    if (InstancePool::verboseLogging) {
      engine::Log::Warning(kTag, fmt::format("ObjectPool - Releasing {0} which is already considered released!",
                                             gameObject().name()));
    }
    return;
  }
  _originalObject->Released(*this);
}

void PoolableInstance::ReleaseOnNextTick() {
  if (!_tempContainer) _tempContainer = MakeHolder(PoolingInternal::PoolContainer::TEMP_NAME);
  _tempContainer->ReleaseOnNextTick(*this);
}

void PoolableInstance::Awake() {
  // Templates' own instances and objects placed in a scene by hand.
  if (sendCreationMessage && !_createMsgSent) SendCreationMessage(gameObject());
}

void PoolableInstance::OnDestroy() {
  // Only a handed-out instance still counts as live. A released one has already lowered the count,
  // and its entry on the idle stack is dealt with by DropDestroyedIdle or Clear.
  if (_isActive && IsTracked()) _originalObject->Destroyed(*this);
}

void PoolableInstance::SendCreationMessage(engine::GameObject& newObj) {
  // Set before the hooks run: AddToPool sends the message while the clone is inactive, and the
  // Awake that follows on its first activation must not send it again.
  if (auto* own = newObj.GetComponent<PoolableInstance>()) own->_createMsgSent = true;
  for (IPoolHooks* hooks : newObj.GetComponentsInChildren<IPoolHooks>(true)) hooks->OnCreate();
}

}  // namespace Pooling

namespace PoolingInternal {

using Pooling::PoolableInstance;

// ---- TemplatePool: registry and set-up ------------------------------------------

TemplatePool::TemplatePool(const engine::Template& t) : template_(&t), name_(t.name) {}

TemplatePool& TemplatePool::For(const engine::Template& t) {
  auto& pools = Pools();
  auto it = pools.find(&t);
  // The constructor is private, so std::make_unique could not call it.
  if (it == pools.end()) it = pools.emplace(&t, std::unique_ptr<TemplatePool>(new TemplatePool(t))).first;
  return *it->second;
}

// Pools are emptied but stay in the map, so references obtained from For remain valid. Setting
// poolable_ again gives a template that was turned down another try.
void TemplatePool::ResetAllForTests() {
  for (auto& [t, pool] : Pools()) {
    pool->Clear();
    pool->settingsKnown_ = false;
    pool->poolable_ = true;
    pool->settings_ = {};
  }
  _tempContainer = nullptr;
  _persistedContainer = nullptr;
}

PoolContainer* TemplatePool::TempHolder() {
  if (!_tempContainer) _tempContainer = MakeHolder(PoolContainer::TEMP_NAME);
  // Registered outside the branch above, because another pool may have made the shared holder and
  // this pool still needs a callback of its own.
  _tempContainer->RegisterOnDestroy(this, [this] { SceneTransitioning(); });
  return _tempContainer.get();
}

PoolContainer* TemplatePool::PersistedHolder() {
  if (!_persistedContainer) {
    _persistedContainer = MakeHolder(PoolContainer::PERSISTED_NAME);
    _persistedContainer->SetAsPersisted();
  }
  if (settings_.persistAcrossScenes) _persistedContainer->RegisterOnLevelWasLoaded(this, [this] { Reregister(); });
  return _persistedContainer.get();
}

// Both holders are asked for whatever the settings say, since the temporary one carries the
// SceneTransitioning callback of persisted pools too.
void TemplatePool::Initialize() {
  _initialized = true;
  TempHolder();
  PersistedHolder();
}

engine::GameObject* TemplatePool::Build(engine::Transform* parent) {
  // Clones are born inactive; their wake-up runs when they are first handed out.
  engine::Template inactive = *template_;
  // Changed on a copy, so the registered template keeps its own flag.
  inactive.activeRoot = false;
  engine::GameObject& clone = engine::Instantiate(inactive, parent);
  ++clonesMade_;
  return &clone;
}

// Both outcomes are remembered, so a template without a PoolableInstance costs one clone and is
// not built again on later calls. On success the clone waits in firstClone_ until AddToPool takes
// it.
bool TemplatePool::LearnSettings() {
  if (settingsKnown_) return true;
  if (!poolable_) return false;
  engine::GameObject* clone = Build(&TempHolder()->transform());
  auto* instance = clone->GetComponent<PoolableInstance>();
  if (!instance) {
    poolable_ = false;
    engine::DestroyImmediate(*clone);
    return false;
  }
  // Copies just the PoolSettings part of the component, so later changes to an instance's settings
  // do not reach the pool.
  settings_ = static_cast<const Pooling::PoolSettings&>(*instance);
  settingsKnown_ = true;
  firstClone_ = clone;
  return true;
}

// ---- Filling and taking ------------------------------------------------------------

void TemplatePool::AddToPool(std::int32_t numberToAdd) {
  if (numberToAdd <= 0) return;
  if (Pooling::InstancePool::verboseLogging) {
    engine::Log::Info(kTag, fmt::format("Adding {0} {1} to  pool.", numberToAdd, name_));
  }
  if (!LearnSettings()) return;
  if (!_initialized) Initialize();
  for (std::int32_t i = 0; i < numberToAdd; ++i) {
    // Idle and live instances count together. With a cap of 10, 7 live and 2 idle, a request for 5
    // adds one clone and then stops at 10. The sum is made in 64 bits so that it cannot overflow.
    if (settings_.useCap &&
        static_cast<std::int64_t>(_mPooledObjs.size()) + _numOfActiveObjs >= settings_.capAmount) {
      break;
    }
    engine::Transform& holder = HolderOf()->transform();
    // The clone that taught the settings is used up before a new one is built, and moves from the
    // temporary holder to the one its settings call for. If it has been destroyed meanwhile, a
    // fresh clone takes its place.
    engine::GameObject* clone = firstClone_.get();
    firstClone_ = nullptr;
    if (clone) {
      clone->transform().SetParent(&holder, false);
    } else {
      clone = Build(&holder);
    }
    auto* instance = clone->GetComponent<PoolableInstance>();
    instance->_originalObject = this;
    instance->_generation = generation_;
    _mPooledObjs.push_back(instance);
    if (settings_.sendCreationMessage && !instance->_createMsgSent) PoolableInstance::SendCreationMessage(*clone);
    // One empty spare node per clone, so that handing the clone out later only has to splice it.
    if (settings_.useCap || settings_.persistAcrossScenes) _mPooledNodes.emplace_front();
    // A persisted clone already lives in the scene that survives loads, under its holder.
  }
}

void TemplatePool::PopulatePool(std::int32_t numberToPopulate) {
  // Only idle instances count towards the target: asking for 10 with 4 idle adds 6, however many
  // are live. With 12 idle the result is -2 and AddToPool does nothing. A cap still applies.
  AddToPool(numberToPopulate - static_cast<std::int32_t>(_mPooledObjs.size()));
}

// Only the top of the stack is trimmed, which is enough for Get because it takes from there. A
// destroyed instance further down stays in the idle count until it comes to the top.
void TemplatePool::DropDestroyedIdle() {
  while (!_mPooledObjs.empty() && !_mPooledObjs.back()) _mPooledObjs.pop_back();
}

// Takes the top idle instance, building one when the stack is empty; a capped pool with no room
// left recycles its oldest live instance instead. Callers must expect null, for a template that
// cannot be pooled or a capped pool with nothing to take back.
engine::GameObject* TemplatePool::Get() {
  if (!LearnSettings()) return nullptr;
  if (!_initialized) Initialize();
  DropDestroyedIdle();
  if (_mPooledObjs.empty()) {
    if (settings_.useCap && _numOfActiveObjs >= settings_.capAmount) {
      if (PoolableInstance* reused = ReuseObject()) return &reused->gameObject();
      engine::Log::Error(kTag, fmt::format("ObjectPool - {0} is at its cap of {1} and has no instance to take back",
                                           name_, settings_.capAmount));
      return nullptr;
    }
    AddToPool(1);
    DropDestroyedIdle();
    if (_mPooledObjs.empty()) {
      // Only a capped pool whose idle stack held destroyed instances gets here.
      if (PoolableInstance* reused = ReuseObject()) return &reused->gameObject();
      return nullptr;
    }
  }
  PoolableInstance& instance = *_mPooledObjs.back();
  _mPooledObjs.pop_back();
  instance._isActive = true;
  ++_numOfActiveObjs;
  if (settings_.useCap || settings_.persistAcrossScenes) TakeLiveNode(instance);
  // Last: its wake-up and enable steps may already use the pool.
  instance.gameObject().SetActive(true);
  return &instance.gameObject();
}

// Splicing keeps the iterator valid, so the instance can remember its node and later leave the
// middle of the list without a search. Adding at the end keeps the oldest hand-out in front.
void TemplatePool::TakeLiveNode(PoolableInstance& instance) {
  if (_mPooledNodes.empty()) _mPooledNodes.emplace_front();
  _mPooledNodes.front() = &instance;
  _mLiveObjs.splice(_mLiveObjs.end(), _mPooledNodes, _mPooledNodes.begin());
  instance._liveNode = std::prev(_mLiveObjs.end());
  instance._hasLiveNode = true;
}

void TemplatePool::ReturnLiveNode(PoolableInstance& instance) {
  // The flag guards the stored iterator: it is unset in pools that keep no live list and after the
  // node has gone back, when the iterator must not be used.
  if (!instance._hasLiveNode) return;
  *instance._liveNode = nullptr;
  _mPooledNodes.splice(_mPooledNodes.begin(), _mLiveObjs, instance._liveNode);
  instance._hasLiveNode = false;
}

// Looks from the oldest hand-out on, moving stale entries to the spares. The instance found is
// told as the settings ask and goes to the end as the newest. The handed-out count stays as it is,
// because the instance never stops being live.
PoolableInstance* TemplatePool::ReuseObject() {
  while (!_mLiveObjs.empty()) {
    auto node = _mLiveObjs.begin();
    PoolableInstance* instance = node->get();
    if (!instance || !instance->_isActive) {
      if (instance) instance->_hasLiveNode = false;
      *node = nullptr;
      _mPooledNodes.splice(_mPooledNodes.begin(), _mLiveObjs, node);
      continue;
    }
    switch (settings_.reuseMessaging) {
      case Pooling::ReuseMessageType::SendMessage:
        SendReuseMessage(instance->gameObject(), true);
        break;
      case Pooling::ReuseMessageType::EnableDisable:
        instance->gameObject().SetActive(false);
        instance->gameObject().SetActive(true);
        break;
      case Pooling::ReuseMessageType::None:
        break;
    }
    // The hooks may have given it back or destroyed it.
    if (!node->get() || !instance->_isActive) continue;
    _mLiveObjs.splice(_mLiveObjs.end(), _mLiveObjs, node);
    return instance;
  }
  return nullptr;
}

// ---- Giving back -------------------------------------------------------------------

void TemplatePool::LowerCount() { _numOfActiveObjs = std::max(0, _numOfActiveObjs - 1); }

// The node, flag and count are settled before the early returns, so the books are right even when
// the instance cannot rejoin the stack. The cleared flag also keeps a later OnDestroy from
// lowering the count again.
void TemplatePool::Released(PoolableInstance& instance) {
  ReturnLiveNode(instance);
  instance._isActive = false;
  LowerCount();
  // Given back by a destroy hook of its own tree: it goes with that tree.
  if (instance.gameObject().isDestroyed()) return;
  // While the holders are torn down the instance stays where it is, out of the pool.
  if (!_tempContainer || (settings_.persistAcrossScenes && !_persistedContainer)) return;
  PoolContainer* holder = settings_.persistAcrossScenes ? _persistedContainer.get() : _tempContainer.get();
  instance.transform().SetParent(&holder->transform(), false);
  instance.gameObject().SetActive(false);
  _mPooledObjs.push_back(instance);
}

// The same bookkeeping as Released, but the instance does not go back on the stack.
void TemplatePool::Destroyed(PoolableInstance& instance) {
  ReturnLiveNode(instance);
  instance._isActive = false;
  LowerCount();
}

// Each turn takes the front node off the list, either through Release, which ends in
// ReturnLiveNode, or directly for a stale entry, so the loop ends. Pools with neither a cap nor
// persistence keep no live list, and for them this does nothing.
void TemplatePool::ReleaseObjects() {
  while (!_mLiveObjs.empty()) {
    PoolableInstance* instance = _mLiveObjs.front().get();
    if (instance && instance->_isActive) {
      instance->Release();
    } else {
      if (instance) instance->_hasLiveNode = false;
      _mLiveObjs.front() = nullptr;
      _mPooledNodes.splice(_mPooledNodes.begin(), _mLiveObjs, _mLiveObjs.begin());
    }
  }
}

void TemplatePool::Clear() {
  while (!_mPooledObjs.empty()) {
    if (PoolableInstance* idle = _mPooledObjs.back().get()) engine::Destroy(idle->gameObject());
    _mPooledObjs.pop_back();
  }
  // This clone may not have joined the stack yet, so the loop above would miss it. The learned
  // settings are kept, and the next fill builds all its clones anew.
  if (firstClone_) engine::Destroy(*firstClone_);
  firstClone_ = nullptr;
  _mPooledNodes.clear();
  // This invalidates the iterators held by live instances. Raising the generation below makes
  // IsTracked fail for them, so Release and OnDestroy no longer touch those iterators.
  _mLiveObjs.clear();
  _numOfActiveObjs = 0;
  _initialized = false;
  // Instances still handed out are no longer tracked.
  ++generation_;
}

void TemplatePool::ReleaseObjectsAndClearPool() {
  if (!LearnSettings()) return;
  if (!_initialized) Initialize();
  // Must come before Clear, so that listed live instances are on the idle stack and get destroyed
  // with it.
  ReleaseObjects();
  Clear();
}

// ---- Scene changes -----------------------------------------------------------------

void TemplatePool::SceneTransitioning() {
  // Without persistence the idle clones sit under the holder that is going away, so the pool is
  // emptied; its next use sets it up again.
  if (!settings_.persistAcrossScenes) {
    Clear();
  } else if (settings_.releaseOnSceneTransition) {
    ReleaseObjects();
  }
}

// TempHolder makes a new holder if the old one is gone and registers SceneTransitioning on it, so
// the next scene change is heard too.
void TemplatePool::Reregister() { TempHolder(); }

}  // namespace PoolingInternal
