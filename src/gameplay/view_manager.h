#pragma once
// ViewManager: the registry of the game scene's three views and the only way
// to change between them (GoToView). It also pumps the platform facade, the
// achievement timers and the analytics log once per frame, and runs the quit
// step: "ApplicationClosed", a pending unlock pushed, the platform's end, then
// the analytics threads stopped. A scene singleton of the game scene; it lives as long as that scene.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "events/scene_singleton.h"
#include "gameplay/i_view.h"

class ViewManager : public SceneSingleton<ViewManager> {
 public:
  // Scene content: one object per view, each with an IView on itself or a child.
  std::vector<engine::Ref<engine::GameObject>> _viewObjects;
  float _transitionTime = 1.6f;

  // The view shown; the start screen when a game scene opens.
  static View currentView() { return _currentView; }

  void GoToView(View view);
  // Back to the title screen's start from anywhere (also the platform's
  // forced return).
  void GoToStartScreen();
  // A store-page hook of other platforms; nothing here.
  void ShowStorePage() {}

  // The view controller registered for `view`, or null.
  IView* Controller(View view) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  // The current view back to the start screen (tests).
  static void ResetForTests();

 private:
  struct Entry {
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Component> component;
    IView* view = nullptr;
  };
  engine::Routine ToggleShadowsLater(View view);

  std::vector<Entry> _views;
  std::map<View, Entry> _viewDict;
  std::uint64_t _forceReturnId = 0;
  static inline View _currentView = View::StartScreen;
};
