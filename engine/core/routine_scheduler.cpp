/*
 * Keeps running coroutines in one list and resumes each when its wait has ended. Start registers
 * an entry and steps it to its first wait; Resume then goes over the list at each pass, asks Due
 * about each entry and steps those that are ready. Stopping only flags entries, and Sweep later
 * destroys their frames when no step is in progress. current_ holds the id of the routine being
 * stepped, which links routines started from inside it to it as their parent.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace detail {
RoutineHandle StartChildRoutine(Routine child) {
  Engine* engine = Engine::Current();
  // With no engine the child is dropped unrun. The invalid handle then counts as finished, so the
  // awaiting routine carries on without suspending.
  if (!engine) return {};
  return engine->routines().StartChild(std::move(child));
}
bool RoutineFinished(RoutineHandle handle) {
  Engine* engine = Engine::Current();
  return !engine || engine->routines().Finished(handle);
}
}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_) {
    if (e.handle) e.handle.destroy();
  }
}

RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  Entry entry;
  entry.id = nextId_++;
  entry.handle = handle;
  entry.owner = Ref<Component>(&owner);
  entry.ownerAddress = &owner;
  entry.parent = current_;
  // The entry must be in the list before its first step: code in that step may start a child, and
  // StartChild finds the parent by current_.
  entries_.push_back(std::move(entry));
  std::uint64_t id = entries_.back().id;
  // Entries may move while the routine runs (it can start others), so look it up again.
  if (!Step(*Find(id))) {
    Sweep();
    return {};
  }
  return RoutineHandle{id};
}

RoutineHandle RoutineScheduler::StartChild(Routine routine) {
  Entry* parent = Find(current_);
  Component* owner = parent ? parent->owner.get() : nullptr;
  if (!owner) return {};
  return Start(*owner, std::move(routine));
}

bool RoutineScheduler::Finished(RoutineHandle handle) const {
  const Entry* e = Find(handle.id);
  // Swept entries are no longer found, and id 0 is never given out, so old and invalid handles
  // both read as finished.
  return !e || e->stopped || !e->handle || e->handle.done();
}

std::size_t RoutineScheduler::runningCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

void RoutineScheduler::StopTree(std::uint64_t id) {
  Entry* e = Find(id);
  if (!e || e->stopped) return;
  // Flagged before descending, so a second visit returns at once. Children are matched by parent
  // id, whichever component owns them.
  e->stopped = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].parent == id) StopTree(entries_[i].id);
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  StopTree(handle.id);
  Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].ownerAddress == &owner) StopTree(entries_[i].id);
  }
  Sweep();
}

// Frames of stopped routines are destroyed here, never while one of them runs.
void RoutineScheduler::Sweep() {
  // A nested call may come from inside a coroutine whose frame is on the list, so flagged entries
  // stay until a later sweep. Finished already reports them as ended.
  bool anyRunning = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.running; });
  if (anyRunning) return;
  std::erase_if(entries_, [](Entry& e) {
    if (!e.stopped) return false;
    if (e.handle) e.handle.destroy();
    return true;
  });
}

void RoutineScheduler::NoteSuspension(Entry& entry) {
  Wait& wait = entry.handle.promise().wait;
  entry.suspendedFrame = Time::frameCount();
  entry.suspendedFixedStep = Time::fixedStepCount();
  // The deadline is fixed when the wait begins: 0.5 seconds awaited at time 2.0 gives 2.5.
  if (wait.kind == WaitKind::Seconds) entry.waitUntil = Time::time() + wait.seconds;
  if (wait.kind == WaitKind::SecondsRealtime) entry.waitUntil = Time::realtimeSinceStartup() + wait.seconds;
}

bool RoutineScheduler::Step(Entry& entry) {
  std::uint64_t id = entry.id;
  Routine::Handle handle = entry.handle;
  // Saved and restored because steps nest: when routine 1 starts routine 2, current_ goes 0, 1, 2,
  // 1, 0.
  std::uint64_t previous = std::exchange(current_, id);
  entry.running = true;
  // Clears the previous wait, so an awaitable that sets none leaves None, which Due handles like
  // NextFrame.
  handle.promise().wait = Wait{};
  handle.resume();
  current_ = previous;
  Entry* e = Find(id);  // the vector may have grown
  e->running = false;
  if (handle.promise().error) {
    try {
      std::rethrow_exception(handle.promise().error);
    } catch (const std::exception& ex) {
      Log::Error("Routine", std::string("A routine threw: ") + ex.what());
    } catch (...) {
      Log::Error("Routine", "A routine threw an unknown exception");
    }
    e->stopped = true;
    return false;
  }
  if (handle.done()) {
    e->stopped = true;
    return false;
  }
  NoteSuspension(*e);
  return true;
}

bool RoutineScheduler::Due(const Entry& e, Pass pass) const {
  if (e.stopped || e.running) return false;
  if (!e.owner) return false;
  const Wait& wait = e.handle.promise().wait;
  switch (wait.kind) {
    case WaitKind::NextPhysicsStep:
      return pass == Pass::AfterFixedStep && Time::fixedStepCount() > e.suspendedFixedStep;
    case WaitKind::EndOfFrame:
      return pass == Pass::EndOfFrame;
    case WaitKind::None:
    case WaitKind::NextFrame:
      // The strict comparison keeps a wait begun in frame 10 from ending before frame 11.
      return pass == Pass::AfterUpdate && Time::frameCount() > e.suspendedFrame;
    case WaitKind::Seconds:
      return pass == Pass::AfterUpdate && Time::frameCount() > e.suspendedFrame && Time::time() >= e.waitUntil;
    case WaitKind::SecondsRealtime:
      return pass == Pass::AfterUpdate && Time::frameCount() > e.suspendedFrame &&
             Time::realtimeSinceStartup() >= e.waitUntil;
    case WaitKind::Until:
      // An empty predicate counts as met.
      return pass == Pass::AfterUpdate && (!wait.predicate || wait.predicate());
    case WaitKind::Routine:
      return pass == Pass::AfterUpdate && Finished(wait.routine);
  }
  return false;
}

void RoutineScheduler::Resume(Pass pass) {
  // Routines started during this pass wait for the next one. The list is
  // taken from the member, so a pass started from inside a step gets its own.
  std::vector<std::uint64_t> ids = std::move(resumeIds_);
  ids.clear();
  for (const Entry& e : entries_) ids.push_back(e.id);
  for (std::uint64_t id : ids) {
    // Looked up afresh for each id, since an earlier step may have grown entries_ and moved its
    // elements.
    Entry* e = Find(id);
    if (!e) continue;
    if (!e->owner) {
      e->stopped = true;
      continue;
    }
    if (Due(*e, pass)) Step(*e);
  }
  resumeIds_ = std::move(ids);
  Sweep();
}

}  // namespace engine
