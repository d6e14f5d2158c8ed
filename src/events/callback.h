#pragma once
// Callbacks of the event bus: comparable, allocation-free delegates made of a
// target object, a function identity and a thunk. Two callbacks are equal when
// both are empty or when they bind the same function to the same object, so a
// component can unsubscribe with a callback made afresh:
//
//   EventManager::Subscribe<&ViewManager::OnStageLoaded>(this);
//   EventManager::Unsubscribe<&ViewManager::OnStageLoaded>(this);
//
// A callback bound to an engine object also carries its liveness token, so a
// channel can tell that the target was destroyed without unsubscribing.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "events/type_name.h"

namespace EventBusInternal {

// The most-derived address, so an object bound through any of its bases has
// one identity. A pointer of a non-polymorphic type cannot reach the whole
// object: its identity is its own address, so an object removed by target
// (UnsubscribeTarget) must be named through the type it was subscribed with,
// or through any polymorphic type of it.
template <typename C>
const void* TargetIdentity(const C* target) {
  if (!target) return nullptr;
  if constexpr (std::is_polymorphic_v<C>) {
    return dynamic_cast<const void*>(target);
  } else {
    return static_cast<const void*>(target);
  }
}

// The identity a callback is compared by: taken from the class that declares
// the handler, so the same handler bound through any pointer to one object
// matches, even a pointer to a non-polymorphic base.
template <typename Declaring, typename C>
const void* HandlerIdentity(const C* target) {
  return TargetIdentity(static_cast<const Declaring*>(target));
}

template <typename M>
struct MemberTraits;
#define GLAZE_EVENTBUS_MEMBER_TRAITS(QUALIFIERS)        \
  template <typename C, typename R, typename A>         \
  struct MemberTraits<R (C::*)(A) QUALIFIERS> {         \
    using Class = C;                                    \
    using Result = R;                                   \
    using Record = std::remove_cvref_t<A>;              \
  };
GLAZE_EVENTBUS_MEMBER_TRAITS()
GLAZE_EVENTBUS_MEMBER_TRAITS(const)
GLAZE_EVENTBUS_MEMBER_TRAITS(noexcept)
GLAZE_EVENTBUS_MEMBER_TRAITS(const noexcept)
#undef GLAZE_EVENTBUS_MEMBER_TRAITS

template <typename F>
struct FreeTraits;
template <typename R, typename A>
struct FreeTraits<R (*)(A)> {
  using Result = R;
  using Record = std::remove_cvref_t<A>;
};
template <typename R, typename A>
struct FreeTraits<R (*)(A) noexcept> : FreeTraits<R (*)(A)> {};

template <auto F>
struct FunctionTag {
  static constexpr char id = 0;
};

template <typename C>
std::string DescribeTarget(const void* object) {
  if constexpr (std::is_base_of_v<engine::Component, C>) {
    return static_cast<const C*>(object)->gameObject().name();
  } else if constexpr (std::is_base_of_v<engine::GameObject, C>) {
    return static_cast<const C*>(object)->name();
  } else {
    return std::string(TypeName<C>());
  }
}

}  // namespace EventBusInternal

namespace EventBus {

// A function of one event record, bound to an optional target. R is void for
// a plain callback and bool for a consuming one.
template <typename R, typename T>
class Delegate {
 public:
  Delegate() = default;

  template <auto M, typename C>
  static Delegate Bind(C* target) {
    using Traits = EventBusInternal::MemberTraits<decltype(M)>;
    static_assert(std::is_same_v<typename Traits::Record, T>, "handler takes another record type");
    static_assert(std::is_same_v<typename Traits::Result, R>, "handler returns another result");
    static_assert(std::is_base_of_v<typename Traits::Class, C>, "handler belongs to another class");
    Delegate d;
    if (!target) return d;
    d.thunk_ = [](void* object, const T& ev) -> R {
      // Through the declaring class, so the base adjustment is explicit.
      auto* declaring = static_cast<typename Traits::Class*>(static_cast<C*>(object));
      return (declaring->*M)(ev);
    };
    d.function_ = &EventBusInternal::FunctionTag<M>::id;
    d.object_ = const_cast<void*>(static_cast<const void*>(target));
    d.identity_ = EventBusInternal::TargetIdentity(target);
    d.handlerIdentity_ = EventBusInternal::HandlerIdentity<typename Traits::Class>(target);
    if constexpr (std::is_base_of_v<engine::Object, C>) d.token_ = static_cast<const engine::Object*>(target)->liveness();
    d.describe_ = &EventBusInternal::DescribeTarget<C>;
    d.functionName_ = EventBusInternal::FunctionName<M>();
    return d;
  }

  // A free (or static member) function: no target object.
  template <auto F>
  static Delegate Bind() {
    using Traits = EventBusInternal::FreeTraits<decltype(F)>;
    static_assert(std::is_same_v<typename Traits::Record, T>, "handler takes another record type");
    static_assert(std::is_same_v<typename Traits::Result, R>, "handler returns another result");
    Delegate d;
    d.thunk_ = [](void*, const T& ev) -> R { return F(ev); };
    d.function_ = &EventBusInternal::FunctionTag<F>::id;
    d.functionName_ = EventBusInternal::FunctionName<F>();
    return d;
  }

  R operator()(const T& ev) const { return thunk_(object_, ev); }
  explicit operator bool() const { return thunk_ != nullptr; }

  // Identity of the target object; null for a free function.
  const void* target() const { return identity_; }
  bool hasTarget() const { return identity_ != nullptr; }
  // True once an engine object it is bound to has been destroyed.
  bool targetDestroyed() const { return token_ && !*token_; }

  std::string TargetText() const {
    if (!identity_) return {};
    if (targetDestroyed()) return "(destroyed)";
    return describe_(object_);
  }
  std::string ToString() const { return functionName_.empty() ? std::string("(empty)") : std::string(functionName_); }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.function_ == b.function_ && a.handlerIdentity_ == b.handlerIdentity_;
  }

 private:
  R (*thunk_)(void*, const T&) = nullptr;
  const void* function_ = nullptr;
  void* object_ = nullptr;
  const void* identity_ = nullptr;
  const void* handlerIdentity_ = nullptr;
  std::shared_ptr<const bool> token_;
  std::string (*describe_)(const void*) = nullptr;
  std::string_view functionName_;
};

template <typename T>
using Callback = Delegate<void, T>;
template <typename T>
using TerminableCallback = Delegate<bool, T>;

// The callback of member function M bound to target, record type and kind
// deduced from M.
template <auto M, typename C>
auto MakeCallback(C* target) {
  using Traits = EventBusInternal::MemberTraits<decltype(M)>;
  return Delegate<typename Traits::Result, typename Traits::Record>::template Bind<M>(target);
}

template <auto F>
auto MakeCallback() {
  using Traits = EventBusInternal::FreeTraits<decltype(F)>;
  return Delegate<typename Traits::Result, typename Traits::Record>::template Bind<F>();
}

}  // namespace EventBus
