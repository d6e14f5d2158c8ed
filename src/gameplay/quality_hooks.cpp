/*
 * Forwards antialiasing and shadow requests to an observer if one is set, and otherwise does
 * nothing.
 */
#include "gameplay/quality_hooks.h"

#include <utility>

namespace {
// The function-local static is built on first use, so a call made during another file's static
// initialisation still finds a valid, empty observer.
std::function<void(int)>& AntialiasingObserver() {
  static std::function<void(int)> observer;
  return observer;
}
std::function<void(bool)>& ShadowObserver() {
  static std::function<void(bool)> observer;
  return observer;
}
}  // namespace

void AntialiasingOverrideManager::TryOverrideAntialiasing(int value) {
  if (AntialiasingObserver()) AntialiasingObserver()(value);
}

void AntialiasingOverrideManager::SetObserverForTests(std::function<void(int)> observer) {
  AntialiasingObserver() = std::move(observer);
}

bool AutoShadowToggler::ToggleShadowsWhenApplicable(bool shadowsOn) {
  if (ShadowObserver()) ShadowObserver()(shadowsOn);
  return false;
}

void AutoShadowToggler::SetObserverForTests(std::function<void(bool)> observer) {
  ShadowObserver() = std::move(observer);
}
