#pragma once
// Where the engine's frame time comes from: the steady system clock, or a
// manual clock that tests advance by hand.

#include <chrono>

namespace engine {

class IClock {
 public:
  virtual ~IClock() = default;
  // Seconds since an arbitrary start; never goes back.
  virtual double Now() const = 0;
};

class SteadyClock final : public IClock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

class ManualClock final : public IClock {
 public:
  double Now() const override { return now_; }
  void Advance(double seconds) { now_ += seconds > 0 ? seconds : 0; }

 private:
  double now_ = 0.0;
};

}  // namespace engine
