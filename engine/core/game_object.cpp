#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/hook_call.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(std::string name, Scene& scene) : name_(std::move(name)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() {
  // Components go first, while the object they belong to still stands.
  while (!components_.empty()) components_.pop_back();
}

bool GameObject::IsDestroyed(const Component& c) { return c.destroyed_; }

bool GameObject::activeInHierarchy() const {
  if (!activeSelf_ || destroyed_ || !scene_->isLoaded()) return false;
  const Transform* parent = transform_.parent();
  return parent ? parent->gameObject().activeInHierarchy() : true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  RefreshSubtree();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->gameObject_ = this;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  if (!destroyed_) raw->RefreshLifecycle();
}

namespace {

// Lists a subtree refresh works on, reused so that activating and parenting
// allocate nothing once warm (pooled views do both many times a frame). One
// set per nesting level: a hook may activate or parent objects while a
// refresh runs.
struct RefreshScratch {
  std::vector<Ref<GameObject>> objects;
  std::vector<GameObject*> stack;
  std::vector<Ref<Component>> components;
};

class ScratchLease {
 public:
  ScratchLease() {
    static std::vector<std::unique_ptr<RefreshScratch>> levels;
    if (depth_ == levels.size()) levels.push_back(std::make_unique<RefreshScratch>());
    scratch_ = levels[depth_++].get();
  }
  ~ScratchLease() {
    scratch_->objects.clear();
    scratch_->stack.clear();
    scratch_->components.clear();
    --depth_;
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  RefreshScratch& operator*() const { return *scratch_; }

 private:
  static inline std::size_t depth_ = 0;
  RefreshScratch* scratch_;
};

// The child moved out is most often near an end: the one added last (a pooled
// view leaving its holder) or the first (views given back in the order they
// were taken), so look from both ends at once.
std::vector<Transform*>::iterator FindFromBothEnds(std::vector<Transform*>& list, Transform* item) {
  auto front = list.begin();
  auto back = list.end();
  while (front < back) {
    if (*front == item) return front;
    --back;
    if (*back == item) return back;
    ++front;
  }
  return list.end();
}

}  // namespace

void GameObject::CollectSubtree(std::vector<Ref<GameObject>>& out, std::vector<GameObject*>& stack) {
  stack.push_back(this);
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    out.emplace_back(go);
    const auto& children = go->transform_.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
}

std::vector<Ref<GameObject>> GameObject::Subtree() {
  std::vector<Ref<GameObject>> out;
  std::vector<GameObject*> stack;
  CollectSubtree(out, stack);
  return out;
}

void GameObject::RefreshSubtree() {
  ScratchLease lease;
  RefreshScratch& scratch = *lease;
  CollectSubtree(scratch.objects, scratch.stack);
  for (const Ref<GameObject>& go : scratch.objects) {
    if (!go) continue;
    scratch.components.clear();
    for (const auto& c : go->components_) scratch.components.emplace_back(c.get());
    for (const Ref<Component>& c : scratch.components) {
      if (c) c->RefreshLifecycle();
    }
  }
}

void GameObject::Reparent(Transform* parent) {
  Scene* target = parent ? &parent->gameObject().scene() : scene_;
  if (transform_.parent_) {
    auto& siblings = transform_.parent_->children_;
    siblings.erase(FindFromBothEnds(siblings, &transform_));
  } else {
    scene_->RemoveRoot(*this);
  }
  if (target != scene_) {
    for (const Ref<GameObject>& go : Subtree()) target->Adopt(go->scene_->Release(*go.get()));
  }
  transform_.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&transform_);
  } else {
    scene_->AddRoot(*this);
  }
  RefreshSubtree();
}

int GameObject::RootIndex() const { return scene_->RootIndex(*this); }
void GameObject::SetRootIndex(int index) { scene_->SetRootIndex(*this, index); }

void GameObject::RemoveComponent(Component& component) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& c) { return c.get() == &component; });
  if (it == components_.end()) return;
  std::unique_ptr<Component> owned = std::move(*it);
  components_.erase(it);
  owned->MarkDead();
  if (Engine* engine = Engine::Current()) engine->Bury(std::move(owned));
}

void GameObject::RunDestroyHooks(const std::vector<Ref<GameObject>>& objects) {
  std::vector<Ref<Component>> components;
  for (const Ref<GameObject>& go : objects) {
    if (!go) continue;
    for (const auto& c : go->components()) components.emplace_back(c.get());
  }
  for (const Ref<Component>& c : components) {
    if (c) c->BeginDestroy();
  }
  for (const Ref<Component>& c : components) {
    if (c) c->FinishDestroy();
  }
}

void DestroyImmediate(GameObject& object) {
  if (object.destroyed_) return;
  std::vector<Ref<GameObject>> subtree = object.Subtree();
  for (const Ref<GameObject>& go : subtree) go->destroyed_ = true;
  GameObject::RunDestroyHooks(subtree);

  // Hooks may have added children under the dying objects; they go too.
  std::vector<Ref<GameObject>> late;
  for (const Ref<GameObject>& go : object.Subtree()) {
    if (!go->destroyed_) {
      go->destroyed_ = true;
      late.push_back(go);
    }
  }
  if (!late.empty()) GameObject::RunDestroyHooks(late);

  Scene& scene = object.scene();
  if (Transform* parent = object.transform_.parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &object.transform_));
    object.transform_.parent_ = nullptr;
  } else {
    scene.RemoveRoot(object);
  }
  std::vector<GameObject*> members;
  for (const Ref<GameObject>& go : object.Subtree()) members.push_back(go.get());
  std::vector<std::unique_ptr<GameObject>> doomed;
  for (GameObject* go : members) {
    for (const auto& c : go->components_) c->MarkDead();
    go->MarkDead();
    doomed.push_back(go->scene_->Release(*go));
  }
  // A hook of one of these objects may still be running further up the stack,
  // so the memory goes at the end of the frame. Children before parents, so no
  // child outlives the transform it points at.
  while (!doomed.empty()) {
    std::unique_ptr<GameObject> last = std::move(doomed.back());
    doomed.pop_back();
    if (Engine* engine = Engine::Current()) {
      engine->Bury(std::move(last));
    }
  }
}

void DestroyImmediate(Component& component) {
  if (component.destroyed_) return;
  component.BeginDestroy();
  component.FinishDestroy();
  component.gameObject().RemoveComponent(component);
}

void Destroy(GameObject& object, float delay) {
  if (object.destroyed_) return;
  Engine* engine = Engine::Current();
  if (!engine) {
    DestroyImmediate(object);
    return;
  }
  object.destroyRequested_ = true;
  engine->QueueDestroy(Ref<GameObject>(&object), delay);
}

void Destroy(Component& component) {
  Engine* engine = Engine::Current();
  if (!engine) {
    DestroyImmediate(component);
    return;
  }
  engine->QueueDestroy(Ref<Component>(&component));
}

}  // namespace engine
