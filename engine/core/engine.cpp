#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/hook_call.h"
#include "engine/core/live_changes.h"
#include "engine/core/log.h"
#include "engine/core/online_services.h"
#include "engine/core/time.h"

namespace engine {
namespace {

Engine*& CurrentEngine() {
  static Engine* current = nullptr;
  return current;
}

constexpr const char* kDontDestroyOnLoad = "DontDestroyOnLoad";

// The frame's passes walk raw pointers, not Refs: copying a Ref per component
// per pass cost about a millisecond a frame on a full board. A pointer stays
// valid for its pass because a component destroyed meanwhile is only buried,
// and the graveyard is not emptied while a pass runs (a frame stepped from a
// hook leaves it to the outer frame). Each call checks live_ first.
int passDepth = 0;

// The live components in scene, object and component order, kept until what
// is live or the order changes (internal::liveChanges): the walk over every
// object and component cost more than the rest of the engine's frame on a
// full board. A copy for each pass: a pass may change what is live, and a
// frame stepped from a hook rebuilds the list under it.
std::vector<Component*> LiveOf(const Engine* engine, const std::vector<std::unique_ptr<Scene>>& scenes) {
  static const Engine* owner = nullptr;
  static std::uint64_t builtAt = 0;
  static std::vector<Component*> live;
  if (owner != engine || builtAt != internal::liveChanges || live.empty()) {
    live.clear();
    for (const auto& scene : scenes) {
      for (const auto& go : scene->objects()) {
        for (const auto& c : go->components()) {
          if (c->isActiveAndEnabled()) live.push_back(c.get());
        }
      }
    }
    owner = engine;
    builtAt = internal::liveChanges;
  }
  return live;
}

struct PassScope {
  PassScope() { ++passDepth; }
  ~PassScope() { --passDepth; }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;
};

}  // namespace

Engine::Engine(EngineOptions options) : clock_(std::move(options.clock)) {
  if (!clock_) clock_ = std::make_shared<ManualClock>();
  previous_ = CurrentEngine();
  CurrentEngine() = this;
  Time::state() = Time::State{};
  startTime_ = lastTime_ = clock_->Now();
}

Engine::~Engine() {
  // Scenes go in reverse load order, each calling OnDisable and OnDestroy.
  while (!scenes_.empty()) {
    scenes_.back()->DestroyAll();
    scenes_.pop_back();
  }
  EmptyGraveyard();
  // Queued analytics events reach the disk before the process may end.
  Analytics::Flush();
  CurrentEngine() = previous_;
}

Engine* Engine::Current() { return CurrentEngine(); }

Engine::HookId Engine::AddFrameHook(FramePhase phase, std::function<void()> hook, int order) {
  auto at = std::find_if(hooks_.begin(), hooks_.end(), [order](const Hook& h) { return h.order > order; });
  hooks_.insert(at, {nextHookId_, phase, order, std::move(hook)});
  return nextHookId_++;
}

void Engine::RemoveFrameHook(HookId id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void Engine::RunHooks(FramePhase phase) {
  std::vector<std::function<void()>> calls;
  for (const Hook& h : hooks_) {
    if (h.phase == phase) calls.push_back(h.call);
  }
  for (auto& call : calls) call();
}

void Engine::AdvanceTime() {
  Time::State& t = Time::state();
  double now = clock_->Now();
  double elapsed = std::max(0.0, now - lastTime_);
  lastTime_ = now;
  float dt = static_cast<float>(std::min<double>(elapsed, t.maximumDeltaTime));
  t.frameCount += 1;
  t.unscaledDeltaTime = dt;
  t.deltaTime = dt * t.timeScale;
  t.unscaledTime += dt;
  t.time += t.deltaTime;
  t.realtimeSinceStartup = now - startTime_;
}

std::vector<Ref<Component>> Engine::LiveComponents() const {
  std::vector<Ref<Component>> live;
  for (const auto& scene : scenes_) {
    for (const auto& go : scene->objects()) {
      for (const auto& c : go->components()) {
        if (c->live_) live.emplace_back(c.get());
      }
    }
  }
  return live;
}

void Engine::StartNewComponents() {
  PassScope pass;
  for (Component* c : LiveOf(this, scenes_)) {
    if (c->live_ && !c->started_) {
      c->started_ = true;
      CallHook(*c, "Start", [&] { c->Start(); });
    }
  }
}

void Engine::RunFrame() {
  AdvanceTime();
  RunHooks(FramePhase::Input);
  StartNewComponents();

  Time::State& t = Time::state();
  accumulator_ += t.deltaTime;
  while (accumulator_ >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
    accumulator_ -= t.fixedDeltaTime;
    t.inFixedTimeStep = true;
    t.fixedTime += t.fixedDeltaTime;
    t.fixedUnscaledTime += Time::fixedUnscaledDeltaTime();
    t.fixedStepCount += 1;
    {
      PassScope pass;
      for (Component* c : LiveOf(this, scenes_)) {
        if (c->live_ && c->started_) CallHook(*c, "FixedUpdate", [&] { c->FixedUpdate(); });
      }
    }
    routines_.Resume(RoutineScheduler::Pass::AfterFixedStep);
    t.inFixedTimeStep = false;
  }

  {
    PassScope pass;
    for (Component* c : LiveOf(this, scenes_)) {
      if (c->live_ && c->started_) CallHook(*c, "Update", [&] { c->Update(); });
    }
  }
  routines_.Resume(RoutineScheduler::Pass::AfterUpdate);
  {
    PassScope pass;
    for (Component* c : LiveOf(this, scenes_)) {
      if (c->live_ && c->started_) CallHook(*c, "LateUpdate", [&] { c->LateUpdate(); });
    }
  }

  RunHooks(FramePhase::Audio);
  RunHooks(FramePhase::Render);
  routines_.Resume(RoutineScheduler::Pass::EndOfFrame);
  RunHooks(FramePhase::EndOfFrame);
  FlushDestroyed();
  ProcessSceneLoads();
  EmptyGraveyard();
}

void Engine::EmptyGraveyard() {
  if (passDepth > 0) return;
  // Destructors may bury more.
  while (!graveyard_.empty() || !componentGraveyard_.empty()) {
    auto objects = std::move(graveyard_);
    auto components = std::move(componentGraveyard_);
    graveyard_.clear();
    componentGraveyard_.clear();
  }
}

void Engine::StepFrame(double seconds) {
  if (ManualClock* manual = manualClock()) manual->Advance(seconds);
  RunFrame();
}

void Engine::StepFrames(int count, double seconds) {
  for (int i = 0; i < count; ++i) StepFrame(seconds);
}

void Engine::Run() {
  using clock = std::chrono::steady_clock;
  while (!quitRequested_) {
    auto begin = clock::now();
    RunFrame();
    int target = Application::targetFrameRate();
    if (target > 0) {
      auto frame = std::chrono::duration<double>(1.0 / target);
      auto elapsed = clock::now() - begin;
      if (elapsed < frame) std::this_thread::sleep_for(frame - elapsed);
    }
  }
  NotifyApplicationQuit();
}

void Engine::NotifyApplicationPause(bool paused) {
  for (const Ref<Component>& c : LiveComponents()) {
    if (c) CallHook(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
}

void Engine::NotifyApplicationFocus(bool focused) {
  for (const Ref<Component>& c : LiveComponents()) {
    if (c) CallHook(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
  }
}

void Engine::NotifyApplicationQuit() {
  if (quitNotified_) return;
  quitNotified_ = true;
  for (const Ref<Component>& c : LiveComponents()) {
    if (c) CallHook(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
  }
}

void Engine::QueueDestroy(Ref<GameObject> object, float delay) {
  pendingDestroys_.push_back({object, nullptr, Time::time() + std::max(0.0f, delay)});
}

void Engine::QueueDestroy(Ref<Component> component) {
  pendingDestroys_.push_back({nullptr, component, Time::time()});
}

void Engine::FlushDestroyed() {
  // Destroy hooks may queue more; those due now go in this same flush.
  while (true) {
    std::vector<PendingDestroy> due;
    double now = Time::time();
    auto split = std::stable_partition(pendingDestroys_.begin(), pendingDestroys_.end(),
                                       [now](const PendingDestroy& p) { return p.dueTime > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pendingDestroys_.end()));
    pendingDestroys_.erase(split, pendingDestroys_.end());
    if (due.empty()) break;
    for (PendingDestroy& p : due) {
      if (p.object) DestroyImmediate(*p.object);
      if (p.component) DestroyImmediate(*p.component);
    }
  }
}

Scene& Engine::DontDestroyOnLoadScene() {
  if (!dontDestroyScene_) {
    scenes_.push_back(std::make_unique<Scene>(kDontDestroyOnLoad, nextSceneHandle_++));
    dontDestroyScene_ = scenes_.back().get();
    dontDestroyScene_->MarkLoaded();
  }
  return *dontDestroyScene_;
}

void Engine::UnloadScene(Scene& scene) {
  scene.DestroyAll();
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
  if (activeScene_ == &scene) activeScene_ = nullptr;
  if (dontDestroyScene_ == &scene) dontDestroyScene_ = nullptr;
  if (it != scenes_.end()) scenes_.erase(it);
  if (!activeScene_) {
    for (const auto& s : scenes_) {
      if (s.get() != dontDestroyScene_) {
        activeScene_ = s.get();
        break;
      }
    }
  }
}

void Engine::BuildScene(const std::string& name, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    std::vector<Scene*> old;
    for (const auto& s : scenes_) {
      if (s.get() != dontDestroyScene_) old.push_back(s.get());
    }
    for (Scene* s : old) UnloadScene(*s);
  }
  scenes_.push_back(std::make_unique<Scene>(name, nextSceneHandle_++));
  Scene& scene = *scenes_.back();
  if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = &scene;
  SceneManager::BuildRegistered(name, scene);
  scene.MarkLoaded();
  // Listeners may add or remove listeners; one removed meanwhile is skipped.
  std::vector<std::uint64_t> ids;
  for (const SceneLoadedListener& l : sceneLoadedListeners_) ids.push_back(l.id);
  for (std::uint64_t id : ids) {
    auto it = std::find_if(sceneLoadedListeners_.begin(), sceneLoadedListeners_.end(),
                           [id](const SceneLoadedListener& l) { return l.id == id; });
    if (it == sceneLoadedListeners_.end()) continue;
    auto call = it->call;
    call(scene, mode);
  }
}

void Engine::ProcessSceneLoads() {
  std::vector<PendingLoad> loads = std::move(pendingLoads_);
  pendingLoads_.clear();
  std::vector<PendingLoad> waiting;
  for (PendingLoad& load : loads) {
    AsyncOperation& op = *load.operation;
    if (load.unload) {
      if (Scene* scene = SceneManager::GetSceneByName(load.name)) {
        UnloadScene(*scene);
      } else {
        Log::Warning("Scene", "Cannot unload " + load.name + ": it is not loaded");
      }
    } else if (load.async && op.progress_ < 0.9f) {
      // One frame of loading: the builder runs at activation.
      op.progress_ = 0.9f;
      waiting.push_back(std::move(load));
      continue;
    } else if (!op.allowSceneActivation) {
      waiting.push_back(std::move(load));
      continue;
    } else {
      BuildScene(load.name, load.mode);
    }
    op.progress_ = 1.0f;
    op.done_ = true;
    if (op.completed) op.completed();
  }
  // Loads asked for during this processing wait for the next frame.
  for (PendingLoad& load : pendingLoads_) waiting.push_back(std::move(load));
  pendingLoads_ = std::move(waiting);
}

}  // namespace engine
