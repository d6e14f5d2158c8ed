#pragma once
// Routines: C++20 coroutines that wait for time, frames or physics steps and
// resume. A component starts one (Component::StartRoutine); it runs to its first
// wait at once and stops when the component is disabled or destroyed.
//
//   Routine Blink(Light& l) {
//     co_await WaitForSeconds(0.5f);      // scaled time: pauses with timeScale 0
//     co_await WaitForSecondsRealtime(1); // unscaled time
//     co_await NextFrame();               // resumed after the next frame's Update
//     co_await NextPhysicsStep();         // after the next fixed step
//     co_await EndOfFrame();              // after rendering, this frame
//     co_await WaitUntil([&] { return l.on; });
//     co_await Other();                   // runs another routine to its end
//   }
//
// Waits for time and frames resume after Update, in the frame after the wait
// began at the earliest.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineHandle {
  std::uint64_t id = 0;
  bool valid() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind : std::uint8_t {
  None,
  Seconds,
  SecondsRealtime,
  NextFrame,
  NextPhysicsStep,
  EndOfFrame,
  Until,
  Routine,
};

struct Wait {
  WaitKind kind = WaitKind::None;
  double seconds = 0.0;
  std::function<bool()> predicate;
  RoutineHandle routine;
};

class Routine;

namespace detail {
// Registers a child routine with the running scheduler (same owner as the
// parent) and returns its handle; invalid when it finished at once.
RoutineHandle StartChildRoutine(Routine child);
bool RoutineFinished(RoutineHandle handle);
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    Wait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    template <typename Awaitable>
    Awaitable&& await_transform(Awaitable&& a) {
      return std::forward<Awaitable>(a);
    }
    auto await_transform(Routine child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // The scheduler takes the coroutine frame over.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter WaitForSeconds(float seconds) { return {Wait{WaitKind::Seconds, seconds, {}, {}}}; }
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
  return {Wait{WaitKind::SecondsRealtime, seconds, {}, {}}};
}
inline detail::WaitAwaiter NextFrame() { return {Wait{WaitKind::NextFrame, 0, {}, {}}}; }
inline detail::WaitAwaiter NextPhysicsStep() { return {Wait{WaitKind::NextPhysicsStep, 0, {}, {}}}; }
inline detail::WaitAwaiter EndOfFrame() { return {Wait{WaitKind::EndOfFrame, 0, {}, {}}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {Wait{WaitKind::Until, 0, std::move(predicate), {}}};
}

// Waits for a routine started elsewhere to finish (or be stopped).
struct WaitForRoutine {
  RoutineHandle handle;
  bool await_ready() const { return detail::RoutineFinished(handle); }
  void await_suspend(Routine::Handle h) { h.promise().wait = Wait{WaitKind::Routine, 0, {}, handle}; }
  void await_resume() const noexcept {}
};

inline auto Routine::promise_type::await_transform(Routine child) {
  return WaitForRoutine{detail::StartChildRoutine(std::move(child))};
}

}  // namespace engine
