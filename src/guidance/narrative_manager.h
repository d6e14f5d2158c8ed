#pragma once
// NarrativeManager: the one scene-wide queue of narratives. Each frame it
// asks every registered narrative whether it should show, keeps those that do
// in a queue ordered by priority (lower first, stable) and shows only the
// head, hiding the old head first within the same frame. Under the hide-UI
// setting, the pause menu (with reset), a camera transition, the parade of
// completed stages and the intro it hides everything and asks nobody.
//
// A scene component with its own static instance; a second one destroys its
// object. Lists hold Refs, so a destroyed narrative is skipped and dropped;
// the walks tolerate a narrative leaving or joining a list from inside a call.
// Main thread only; nothing of it is saved.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class NarrativeBase;

class NarrativeManager : public engine::Component {
 public:
  static NarrativeManager* instance() { return _instance.get(); }
  static bool narrativeShowing() { return static_cast<bool>(_currentNarrative); }
  static NarrativeBase* currentNarrative() { return _currentNarrative.get(); }

  void RegisterNarrative(NarrativeBase& narrative);
  // Drops a destroyed narrative from every list.
  void UnregisterNarrative(NarrativeBase& narrative);
  // A queued narrative leaves the queue for the hidden list (hidden first if
  // it is on screen); one not queued is left alone.
  static void HideNarrative(NarrativeBase& narrative);
  void HideAllNarratives(bool reset);

  const std::vector<engine::Ref<NarrativeBase>>& hiddenNarratives() const { return _hiddenNarratives; }
  const std::vector<engine::Ref<NarrativeBase>>& queuedNarratives() const { return _queuedNarratives; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static bool Contains(const std::vector<engine::Ref<NarrativeBase>>& list, const NarrativeBase* narrative);
  static bool Remove(std::vector<engine::Ref<NarrativeBase>>& list, const NarrativeBase* narrative);
  void DropDestroyed();

  std::vector<engine::Ref<NarrativeBase>> _hiddenNarratives;
  std::vector<engine::Ref<NarrativeBase>> _queuedNarratives;
  std::vector<engine::Ref<NarrativeBase>> _narrativesToQueue;
  bool _isInstance = false;

  static inline engine::Ref<NarrativeManager> _instance;
  static inline engine::Ref<NarrativeBase> _currentNarrative;
};
