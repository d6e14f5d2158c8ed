#pragma once
// The engine owns the frame loop and the scenes. One Engine runs at a time
// (Engine::Current()); the static facades (Time, SceneManager, Destroy) act on it.
//
// One frame, in order:
//   Input hooks; Start of new components; fixed steps from the accumulator
//   (FixedUpdate, then routines waiting for a physics step); Update; routines;
//   LateUpdate; Audio hooks; Render hooks; end-of-frame routines and hooks;
//   deferred destruction; scene loads and unloads.
// Tests use a ManualClock and StepFrame; the game uses Run with the steady clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/object.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"

namespace engine {

enum class FramePhase : std::uint8_t { Input, Audio, Render, EndOfFrame };

struct EngineOptions {
  // Defaults to a ManualClock.
  std::shared_ptr<IClock> clock;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();

  void RunFrame();
  // Advances the manual clock by `seconds` and runs one frame.
  void StepFrame(double seconds = 1.0 / 60.0);
  void StepFrames(int count, double seconds = 1.0 / 60.0);
  // Runs frames until Quit, paced to Application's target frame rate.
  void Run();
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  using HookId = std::uint64_t;
  // Hooks of a phase run by ascending order, then in the order they were added.
  HookId AddFrameHook(FramePhase phase, std::function<void()> hook, int order = 0);
  void RemoveFrameHook(HookId id);

  // Application notifications, passed to every live component.
  void NotifyApplicationPause(bool paused);
  void NotifyApplicationFocus(bool focused);
  void NotifyApplicationQuit();

  RoutineScheduler& routines() { return routines_; }
  IClock& clock() { return *clock_; }
  ManualClock* manualClock() { return dynamic_cast<ManualClock*>(clock_.get()); }

  void QueueDestroy(Ref<GameObject> object, float delay);
  void QueueDestroy(Ref<Component> component);
  // Keeps destroyed objects' memory until the end of the frame.
  void Bury(std::unique_ptr<GameObject> object) { graveyard_.push_back(std::move(object)); }
  void Bury(std::unique_ptr<Component> component) { componentGraveyard_.push_back(std::move(component)); }

 private:
  friend class SceneManager;

  struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> operation;
    bool unload = false;
    bool async = false;
  };
  struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double dueTime = 0.0;
  };
  struct Hook {
    HookId id;
    FramePhase phase;
    int order;
    std::function<void()> call;
  };

  void AdvanceTime();
  void RunHooks(FramePhase phase);
  std::vector<Ref<Component>> LiveComponents() const;
  void StartNewComponents();
  void FlushDestroyed();
  void EmptyGraveyard();
  void ProcessSceneLoads();
  void BuildScene(const std::string& name, LoadSceneMode mode);
  void UnloadScene(Scene& scene);
  Scene& DontDestroyOnLoadScene();

  std::shared_ptr<IClock> clock_;
  double startTime_ = 0.0;
  double lastTime_ = 0.0;
  double accumulator_ = 0.0;
  bool quitRequested_ = false;
  bool quitNotified_ = false;

  RoutineScheduler routines_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* dontDestroyScene_ = nullptr;
  int nextSceneHandle_ = 1;
  std::vector<PendingLoad> pendingLoads_;
  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<Hook> hooks_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  HookId nextHookId_ = 1;
  struct SceneLoadedListener {
    std::uint64_t id;
    std::function<void(Scene&, LoadSceneMode)> call;
  };
  std::vector<SceneLoadedListener> sceneLoadedListeners_;
  std::uint64_t nextListenerId_ = 1;
  Engine* previous_ = nullptr;
};

}  // namespace engine
