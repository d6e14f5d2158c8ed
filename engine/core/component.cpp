/*
 * Keeps a component's hooks in step with its state: RefreshLifecycle compares the object's
 * activation and enabled_ with live_ and calls a hook only when they differ. Destruction goes
 * through BeginDestroy and then FinishDestroy, and destroyed_ stops further refreshes in between.
 * Routine calls pass to the current Engine's scheduler, with the component as owner; with no
 * Engine, stops do nothing.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/hook_call.h"
#include "engine/core/live_changes.h"
#include "engine/core/log.h"

namespace engine {

Component::~Component() {
  if (Engine* engine = Engine::Current()) engine->routines().StopAll(*this);
}

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  RefreshLifecycle();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  Engine* engine = Engine::Current();
  if (!engine) {
    Log::Error("Routine", "No engine is running; routine not started on " + gameObject_->name());
    return {};
  }
  // Awake may start routines: the component is about to be enabled.
  if (destroyed_ || !enabled_ || !gameObject_->activeInHierarchy()) {
    Log::Warning("Routine", "Routine not started: " + gameObject_->name() + " is not active and enabled");
    return {};
  }
  return engine->routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  if (Engine* engine = Engine::Current()) engine->routines().Stop(handle);
}

void Component::StopAllRoutines() {
  if (Engine* engine = Engine::Current()) engine->routines().StopAll(*this);
}

void Component::RefreshLifecycle() {
  if (destroyed_) return;
  bool active = gameObject_->activeInHierarchy();
  if (active && !awoken_) {
    awoken_ = true;
    CallHook(*this, "Awake", [this] { Awake(); });
    // Awake may have destroyed this component or changed its object's activation, so both are read
    // again before OnEnable is considered.
    if (destroyed_) return;
    active = gameObject_->activeInHierarchy();
  }
  bool shouldLive = active && enabled_;
  if (shouldLive && !live_) {
    // Set before the hook runs: if OnEnable calls SetEnabled(false), the nested refresh sees a
    // live component and pairs it with OnDisable.
    live_ = true;
    internal::NoteLiveChange();
    CallHook(*this, "OnEnable", [this] { OnEnable(); });
  } else if (!shouldLive && live_) {
    live_ = false;
    internal::NoteLiveChange();
    StopAllRoutines();
    CallHook(*this, "OnDisable", [this] { OnDisable(); });
  }
}

void Component::BeginDestroy() {
  if (destroyed_) return;
  // Set before OnDisable, so a SetEnabled call inside that hook can't bring the component live
  // again.
  destroyed_ = true;
  if (live_) {
    live_ = false;
    internal::NoteLiveChange();
    StopAllRoutines();
    CallHook(*this, "OnDisable", [this] { OnDisable(); });
  }
}

void Component::FinishDestroy() {
  destroyed_ = true;
  if (awoken_) CallHook(*this, "OnDestroy", [this] { OnDestroy(); });
}

}  // namespace engine
