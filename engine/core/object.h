#pragma once
// Base of scene objects and components, and Ref<T>, the non-owning reference
// to one. A Ref compares equal to nullptr once its target is destroyed, so code
// may hold references across frames without dangling.

#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Object {
 public:
  Object() : token_(std::make_shared<bool>(true)), serial_(NextSerial()) {}
  virtual ~Object() { *token_ = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Creation order across the process; deterministic searches break ties with it.
  std::uint64_t serial() const { return serial_; }
  std::shared_ptr<const bool> liveness() const { return token_; }

 protected:
  // Refs to this object read as null from now on, though its memory may live
  // a little longer (until the end of the frame).
  void MarkDead() { *token_ = false; }

 private:
  static std::uint64_t NextSerial() {
    static std::uint64_t next = 0;
    return ++next;
  }
  std::shared_ptr<bool> token_;
  std::uint64_t serial_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      target_ = target;
      token_ = static_cast<const Object*>(target)->liveness();
    }
  }
  Ref(T& target) : Ref(&target) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return token_ && *token_ ? target_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* target_ = nullptr;
  std::shared_ptr<const bool> token_;
};

}  // namespace engine
