/*
 * Moves narratives between a hidden and a queued list and keeps the head of the queue on screen.
 * Each Update drops dead Refs, asks the hidden ones whether to join and the queued ones whether to
 * leave, merges and sorts, then swaps the narrative on screen if the head differs. The static
 * _currentNarrative is cleared before a hide is called from here, so code run by a hide hook sees
 * nothing on screen.
 */
#include "guidance/narrative_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "guidance/guidance_services.h"
#include "guidance/narrative_base.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "gameplay/gameplay_manager.h"
#include "settings/settings_manager.h"

namespace {
constexpr const char* kTag = "Guidance";
}

void NarrativeManager::Awake() {
  // The second manager leaves before _isInstance is set, so its OnDestroy does not wipe the static
  // state of the first.
  if (_instance && _instance.get() != this) {
    engine::Log::Warning(kTag, "A second narrative manager destroys itself");
    engine::Destroy(gameObject(), 0.0f);
    return;
  }
  _instance = this;
  _isInstance = true;
}

void NarrativeManager::OnDestroy() {
  if (!_isInstance) return;
  _instance = nullptr;
  _currentNarrative = nullptr;
}

bool NarrativeManager::Contains(const std::vector<engine::Ref<NarrativeBase>>& list, const NarrativeBase* narrative) {
  return std::any_of(list.begin(), list.end(), [&](const auto& n) { return n.get() == narrative; });
}

bool NarrativeManager::Remove(std::vector<engine::Ref<NarrativeBase>>& list, const NarrativeBase* narrative) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.get() == narrative; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void NarrativeManager::RegisterNarrative(NarrativeBase& narrative) {
  // Registering twice is ignored. A newcomer starts hidden and has to pass ShouldShow in an Update
  // before it is queued.
  if (Contains(_hiddenNarratives, &narrative) || Contains(_queuedNarratives, &narrative)) return;
  _hiddenNarratives.emplace_back(narrative);
}

void NarrativeManager::UnregisterNarrative(NarrativeBase& narrative) {
  if (_currentNarrative.get() == &narrative) _currentNarrative = nullptr;
  Remove(_hiddenNarratives, &narrative);
  Remove(_queuedNarratives, &narrative);
  Remove(_narrativesToQueue, &narrative);
}

void NarrativeManager::HideNarrative(NarrativeBase& narrative) {
  NarrativeManager* manager = instance();
  if (!manager || !Remove(manager->_queuedNarratives, &narrative)) return;
  manager->_hiddenNarratives.emplace_back(narrative);
  if (_currentNarrative.get() == &narrative) _currentNarrative = nullptr;
  // Called for a queued narrative even when it is not the head; one that is still waiting has
  // isShown false and returns at once.
  narrative.HideNarrative(false);
}

void NarrativeManager::HideAllNarratives(bool reset) {
  // A copy: a hide hook may change the queue.
  const std::vector<engine::Ref<NarrativeBase>> queued = _queuedNarratives;
  // The queue is emptied before any hook runs, so a hook that calls the static HideNarrative finds
  // nothing queued and cannot move an entry a second time.
  _queuedNarratives.clear();
  NarrativeBase* current = _currentNarrative.get();
  _currentNarrative = nullptr;
  for (auto it = queued.rbegin(); it != queued.rend(); ++it) {
    NarrativeBase* narrative = it->get();
    if (!narrative) continue;
    // An earlier hide hook may have registered the narrative again, and a second entry would have
    // it asked twice.
    if (!Contains(_hiddenNarratives, narrative)) _hiddenNarratives.emplace_back(*narrative);
    if (narrative == current) narrative->HideNarrative(reset);
  }
}

void NarrativeManager::DropDestroyed() {
  auto dead = [](const engine::Ref<NarrativeBase>& n) { return !n; };
  std::erase_if(_hiddenNarratives, dead);
  std::erase_if(_queuedNarratives, dead);
}

void NarrativeManager::Update() {
  DropDestroyed();
  const bool menuOpen = GuidanceServices::MenuOpen();
  if (SettingsManager::GetHideUI() || menuOpen || CameraController::isTransitioning() ||
      GameplayManager::isPlayingBack || CinematicController::introCinematicIsPlaying) {
    // Since this empties the queue, each narrative has to pass ShouldShow again once the block is
    // over.
    HideAllNarratives(menuOpen);
    return;
  }

  _narrativesToQueue.clear();
  bool changed = false;

  // Walks go over copies, and an entry that left its list inside an earlier
  // call is skipped, so nobody is asked twice or after it left.
  const std::vector<engine::Ref<NarrativeBase>> hidden = _hiddenNarratives;
  // Walking backwards decides ties: if A, B and C are hidden with equal priority and A and C pass,
  // they join as C, A, behind any queued narrative of the same priority.
  for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) {
    NarrativeBase* narrative = it->get();
    if (!narrative || !Contains(_hiddenNarratives, narrative)) continue;
    if (!narrative->ShouldShow()) continue;
    if (!Remove(_hiddenNarratives, narrative)) continue;
    _narrativesToQueue.emplace_back(*narrative);
    changed = true;
  }

  // The joiners still wait in _narrativesToQueue at this point, so this walk does not ask them a
  // second time in the same frame.
  const std::vector<engine::Ref<NarrativeBase>> queued = _queuedNarratives;
  for (auto it = queued.rbegin(); it != queued.rend(); ++it) {
    NarrativeBase* narrative = it->get();
    if (!narrative || !Contains(_queuedNarratives, narrative)) continue;
    if (narrative->ShouldShow()) continue;
    if (!Remove(_queuedNarratives, narrative)) continue;
    _hiddenNarratives.emplace_back(*narrative);
    changed = true;
    if (_currentNarrative.get() == narrative) {
      _currentNarrative = nullptr;
      narrative->HideNarrative(false);
    }
  }

  for (const auto& narrative : _narrativesToQueue) {
    if (narrative && !Contains(_queuedNarratives, narrative.get())) _queuedNarratives.push_back(narrative);
  }
  _narrativesToQueue.clear();
  // The sort below dereferences each entry, so Refs that died during the walks must be gone first.
  DropDestroyed();

  // Without a joiner or leaver the order is kept, so a priority changed at run time takes effect
  // only at the next such change.
  if (changed) {
    std::stable_sort(_queuedNarratives.begin(), _queuedNarratives.end(),
                     [](const auto& a, const auto& b) { return a->priority() < b->priority(); });
  }

  if (_queuedNarratives.empty()) return;
  NarrativeBase* head = _queuedNarratives.front().get();
  if (head == _currentNarrative.get()) return;
  // The old head must be hidden before the new one is shown: its hide clears the shared action ids
  // and releases input, which would undo what the new narrative has just set up.
  if (NarrativeBase* old = _currentNarrative.get()) {
    _currentNarrative = nullptr;
    old->HideNarrative(false);
  }
  // The old head's hook may have changed the queue.
  if (_queuedNarratives.empty() || _queuedNarratives.front().get() != head) return;
  _currentNarrative = head;
  head->ShowNarrative();
}
