#pragma once
// Per-view quality hooks of other platforms: an antialiasing level per view
// and shadows switched with the view. Here they change nothing (the toggler
// answers false: it never takes charge of the shadow quality). Tests watch
// the calls through an observer.

#include <functional>

class AntialiasingOverrideManager {
 public:
  AntialiasingOverrideManager() = delete;
  static void TryOverrideAntialiasing(int value);
  // Null removes it.
  static void SetObserverForTests(std::function<void(int value)> observer);
  static void ResetForTests() { SetObserverForTests(nullptr); }
};

class AutoShadowToggler {
 public:
  AutoShadowToggler() = delete;
  static bool ToggleShadowsWhenApplicable(bool shadowsOn);
  static void SetObserverForTests(std::function<void(bool shadowsOn)> observer);
  static void ResetForTests() { SetObserverForTests(nullptr); }
};
