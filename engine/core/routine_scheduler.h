#pragma once
// Runs the routines of every component. Owned by the Engine; resumed at three
// points of the frame: after each fixed step, after Update, and at end of frame.

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Component;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component& owner, Routine routine);
  // Starts a child for the routine that is running now (same owner).
  RoutineHandle StartChild(Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);
  bool Finished(RoutineHandle handle) const;
  std::size_t runningCount() const;

  enum class Pass { AfterFixedStep, AfterUpdate, EndOfFrame };
  void Resume(Pass pass);

 private:
  struct Entry {
    std::uint64_t id = 0;
    Routine::Handle handle;
    Ref<Component> owner;
    const Component* ownerAddress = nullptr;
    std::uint64_t parent = 0;
    int suspendedFrame = 0;
    std::uint64_t suspendedFixedStep = 0;
    double waitUntil = 0.0;
    bool stopped = false;
    bool running = false;
  };

  Entry* Find(std::uint64_t id);
  const Entry* Find(std::uint64_t id) const;
  bool Due(const Entry& entry, Pass pass) const;
  // Runs one segment; returns false when the routine has finished.
  bool Step(Entry& entry);
  void NoteSuspension(Entry& entry);
  void StopTree(std::uint64_t id);
  void Sweep();

  std::vector<Entry> entries_;
  // Kept between passes so a frame's resumes allocate nothing.
  std::vector<std::uint64_t> resumeIds_;
  std::uint64_t nextId_ = 1;
  std::uint64_t current_ = 0;
};

}  // namespace engine
