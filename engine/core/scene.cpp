/*
 * Implements scene ownership, the scene manager and the template registry. A Scene owns its
 * objects through objects_, while roots_ separately holds the order of the parentless ones, so
 * moving an object between scenes must update both. Loads and unloads are only queued on the
 * current engine here, whereas CreateScene makes its scene at once. Builders and templates live in
 * process-wide maps that need no engine.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/live_changes.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Scene";

// Created on first call, so registration from static initialisers works in whatever order they
// run. The transparent comparator allows lookup by string_view.
std::map<std::string, SceneManager::Builder, std::less<>>& Builders() {
  static std::map<std::string, SceneManager::Builder, std::less<>> builders;
  return builders;
}

std::map<std::string, Template, std::less<>>& TemplateRegistry() {
  static std::map<std::string, Template, std::less<>> templates;
  return templates;
}

// For operations that can't work without an engine; the plain queries return null or zero instead.
Engine& RequireEngine() {
  Engine* engine = Engine::Current();
  if (!engine) throw std::logic_error("No engine is running");
  return *engine;
}

}  // namespace

Scene::Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) { internal::NoteLiveChange(); }

Scene::~Scene() {
  // Runs while both lists still exist. Left to member destruction, roots_ would go before the
  // objects in objects_.
  DestroyAll();
  internal::NoteLiveChange();
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent, bool active) {
  // A parent decides the scene: called on scene A with a parent in scene B, the object belongs to
  // B.
  Scene& owner = parent ? parent->gameObject().scene() : *this;
  auto object = std::make_unique<GameObject>(std::move(name), owner);
  GameObject& ref = *object;
  ref.activeSelf_ = active;
  owner.objects_.push_back(std::move(object));
  if (parent) {
    ref.transform_.parent_ = parent;
    parent->children_.push_back(&ref.transform_);
  } else {
    owner.roots_.push_back(&ref);
  }
  return ref;
}

void Scene::RemoveRoot(GameObject& object) { std::erase(roots_, &object); }

int Scene::RootIndex(const GameObject& object) const {
  auto it = std::find(roots_.begin(), roots_.end(), &object);
  // An object that isn't a root yields the number of roots, not -1.
  return static_cast<int>(it - roots_.begin());
}

void Scene::SetRootIndex(GameObject& object, int index) {
  RemoveRoot(object);
  // Clamped after the removal, so the index counts the other roots. With roots A, B, C, moving A
  // to 5 clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(roots_.size()));
  roots_.insert(roots_.begin() + index, &object);
}

std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == &object; });
  if (it == objects_.end()) return nullptr;
  // Ownership is taken out before the erase, which would otherwise destroy the object. roots_ is
  // left alone; the caller keeps it in step.
  std::unique_ptr<GameObject> owned = std::move(*it);
  objects_.erase(it);
  internal::NoteLiveChange();
  return owned;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
  if (!object) return;
  object->scene_ = this;
  objects_.push_back(std::move(object));
  internal::NoteLiveChange();
}

void Scene::MarkLoaded() {
  // Set before the refresh, so code run by it already sees the scene as loaded. The roots are
  // copied into Refs because that code may change roots_ or destroy a root that is still to come.
  loaded_ = true;
  std::vector<Ref<GameObject>> roots(roots_.begin(), roots_.end());
  for (const Ref<GameObject>& root : roots) {
    if (root) root->RefreshSubtree();
  }
}

// The front root is read anew each round, so the loop relies on DestroyImmediate taking it out of
// roots_.
void Scene::DestroyAll() {
  while (!roots_.empty()) DestroyImmediate(*roots_.front());
  objects_.clear();
  internal::NoteLiveChange();
}

// --- SceneManager --------------------------------------------------------

void SceneManager::RegisterScene(const std::string& name, Builder builder) { Builders()[name] = std::move(builder); }

bool SceneManager::IsRegistered(std::string_view name) { return Builders().find(name) != Builders().end(); }

void SceneManager::BuildRegistered(const std::string& name, Scene& scene) {
  // The queue holds names, so the builder registered at build time is the one that runs, even if
  // it was replaced after the request.
  auto it = Builders().find(name);
  if (it == Builders().end()) {
    Log::Error(kTag, "Scene " + name + " is not registered");
    return;
  }
  it->second(scene);
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Log::Error(kTag, "Scene " + name + " is not registered");
    return;
  }
  RequireEngine().pendingLoads_.push_back({name, mode, std::make_shared<AsyncOperation>(), false, false});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto operation = std::make_shared<AsyncOperation>();
  if (!IsRegistered(name)) {
    Log::Error(kTag, "Scene " + name + " is not registered");
    return operation;
  }
  RequireEngine().pendingLoads_.push_back({name, mode, operation, false, true});
  return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  auto operation = std::make_shared<AsyncOperation>();
  // The name isn't checked against the builders, as a scene from CreateScene needs none. The first
  // true marks the request as an unload.
  RequireEngine().pendingLoads_.push_back({name, LoadSceneMode::Additive, operation, true, true});
  return operation;
}

Scene& SceneManager::CreateScene(const std::string& name) {
  Engine& engine = RequireEngine();
  engine.scenes_.push_back(std::make_unique<Scene>(name, engine.nextSceneHandle_++));
  Scene& scene = *engine.scenes_.back();
  // There is no builder to wait for, so the scene counts as loaded from the start.
  scene.MarkLoaded();
  if (!engine.activeScene_) engine.activeScene_ = &scene;
  return scene;
}

Scene* SceneManager::GetActiveScene() {
  Engine* engine = Engine::Current();
  return engine ? engine->activeScene_ : nullptr;
}

void SceneManager::SetActiveScene(Scene& scene) { RequireEngine().activeScene_ = &scene; }

Scene* SceneManager::GetSceneByName(std::string_view name) {
  Engine* engine = Engine::Current();
  if (!engine) return nullptr;
  for (const auto& scene : engine->scenes_) {
    // Names need not be unique; the earliest scene in the list wins.
    if (scene->name() == name) return scene.get();
  }
  return nullptr;
}

int SceneManager::sceneCount() {
  Engine* engine = Engine::Current();
  return engine ? static_cast<int>(engine->scenes_.size()) : 0;
}

Scene* SceneManager::GetSceneAt(int index) {
  Engine* engine = Engine::Current();
  if (!engine || index < 0 || index >= static_cast<int>(engine->scenes_.size())) return nullptr;
  return engine->scenes_[static_cast<std::size_t>(index)].get();
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
  Transform* root = &object.transform();
  while (root->parent()) root = root->parent();
  Scene& target = RequireEngine().DontDestroyOnLoadScene();
  GameObject& go = root->gameObject();
  if (&go.scene() == &target) return;
  // Must come before the loop, since Adopt changes what go.scene() returns. The whole subtree then
  // changes owner, but only its top joins the target's roots.
  go.scene().RemoveRoot(go);
  for (const Ref<GameObject>& member : go.Subtree()) target.Adopt(member->scene().Release(*member.get()));
  target.AddRoot(go);
}

SceneManager::ListenerId SceneManager::AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener) {
  Engine& engine = RequireEngine();
  ListenerId id = engine.nextListenerId_++;
  engine.sceneLoadedListeners_.push_back({id, std::move(listener)});
  return id;
}

void SceneManager::RemoveSceneLoadedListener(ListenerId id) {
  // After the engine is gone there is nothing to remove from.
  if (Engine* engine = Engine::Current()) {
    std::erase_if(engine->sceneLoadedListeners_, [id](const auto& l) { return l.id == id; });
  }
}

// --- Templates -----------------------------------------------------------

void Templates::Register(Template t) {
  std::string name = t.name;
  // A repeated name replaces the template in place, so pointers from Find stay valid and see the
  // new one.
  TemplateRegistry()[name] = std::move(t);
}

const Template* Templates::Find(std::string_view name) {
  auto it = TemplateRegistry().find(name);
  return it == TemplateRegistry().end() ? nullptr : &it->second;
}

GameObject& Instantiate(const Template& t, Transform* parent) {
  Scene* scene = parent ? &parent->gameObject().scene() : SceneManager::GetActiveScene();
  // Reached only without a parent or an active scene. The new scene becomes the active one, so
  // later calls reuse it; with no engine this throws.
  if (!scene) scene = &SceneManager::CreateScene("Untitled");
  GameObject& root = scene->CreateGameObject(t.name, parent, /*active=*/false);
  if (t.build) t.build(root);
  // Activation comes last, so the components see a complete tree. A template with activeRoot false
  // stays inactive until its user activates it.
  root.SetActive(t.activeRoot);
  return root;
}

}  // namespace engine
