#pragma once
// Scenes and the scene manager. A scene is built by a C++ builder function
// registered by name (the game's builders live in src/scenes/). Loading takes
// effect at the end of the frame, so the caller of LoadScene never sees its own
// scene vanish under it; an asynchronous load can hold its activation.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class Scene {
 public:
  Scene(std::string name, int handle);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  // False while its builder runs: objects made then wake when the scene is whole.
  bool isLoaded() const { return loaded_; }

  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr, bool active = true);
  std::vector<GameObject*> GetRootGameObjects() const { return roots_; }
  // Every object of the scene in creation order.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class Engine;
  friend void DestroyImmediate(GameObject& object);

  void RemoveRoot(GameObject& object);
  void AddRoot(GameObject& object) { roots_.push_back(&object); }
  int RootIndex(const GameObject& object) const;
  void SetRootIndex(GameObject& object, int index);
  std::unique_ptr<GameObject> Release(GameObject& object);
  void Adopt(std::unique_ptr<GameObject> object);
  void MarkLoaded();
  void DestroyAll();

  std::string name_;
  int handle_;
  bool loaded_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
};

enum class LoadSceneMode : std::uint8_t { Single, Additive };

// Which components a scene search may return: enabled ones on active objects,
// any component on an active object, or any component at all.
enum class FindObjects : std::uint8_t { ActiveAndEnabled, ActiveObjects, IncludeInactive };

// Progress of an asynchronous scene load or unload. Loading reaches 0.9 and
// waits there while allowSceneActivation is false; activation builds the scene.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  // Called once, when done.
  std::function<void()> completed;

 private:
  friend class Engine;
  float progress_ = 0.0f;
  bool done_ = false;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  // Process-wide registry of scene builders.
  static void RegisterScene(const std::string& name, Builder builder);
  static bool IsRegistered(std::string_view name);

  // Takes effect at the end of the current frame. Unknown names are logged.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

  // An empty scene, loaded at once (tests, and objects made at run time).
  static Scene& CreateScene(const std::string& name);

  static Scene* GetActiveScene();
  static void SetActiveScene(Scene& scene);
  static Scene* GetSceneByName(std::string_view name);
  static int sceneCount();
  static Scene* GetSceneAt(int index);

  // Moves a root object (or the root above it) to the scene that survives loads.
  static void DontDestroyOnLoad(GameObject& object);

  // First component of type T in scene load order, then creation order.
  template <typename T>
  static T* FindFirstObjectOfType(FindObjects mode = FindObjects::ActiveAndEnabled) {
    for (int i = 0; i < sceneCount(); ++i) {
      for (const auto& go : GetSceneAt(i)->objects()) {
        if (mode != FindObjects::IncludeInactive && !go->activeInHierarchy()) continue;
        if (go->destroyRequested()) continue;
        for (T* c : go->GetComponents<T>()) {
          if (mode != FindObjects::ActiveAndEnabled || c->enabled()) return c;
        }
      }
    }
    return nullptr;
  }
  template <typename T>
  static T* FindFirstObjectOfType(bool includeInactive) {
    return FindFirstObjectOfType<T>(includeInactive ? FindObjects::IncludeInactive
                                                    : FindObjects::ActiveAndEnabled);
  }

  // Called after each scene load, in the order added. The id removes it; a
  // listener removed during a notification is not called from then on.
  using ListenerId = std::uint64_t;
  static ListenerId AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener);
  static void RemoveSceneLoadedListener(ListenerId id);

 private:
  friend class Engine;
  static void BuildRegistered(const std::string& name, Scene& scene);
};

// Named builders of object trees ("templates"): the instance pools call them.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;
  bool activeRoot = true;
};

class Templates {
 public:
  static void Register(Template t);
  static const Template* Find(std::string_view name);
};

// Builds the template under parent (or as a root of the active scene). The tree
// is built inactive and woken once whole.
GameObject& Instantiate(const Template& t, Transform* parent = nullptr);

}  // namespace engine
