#pragma once
// The walk menu entries and title entries share: follow one kind of link to
// the first entry whose own object is active. The walk remembers what it
// passed, so any loop ends: back at the start it answers the start when
// active, a loop elsewhere answers none.

#include <unordered_set>

#include "engine/core/game_object.h"

namespace EntryNavigation {

// `next(entry)` answers the entry the link leads to, or null.
template <typename B, typename Next>
B* WalkToActiveEntry(B* start, Next next) {
  std::unordered_set<const B*> passed{start};
  B* at = start;
  while (true) {
    B* to = next(*at);
    if (!to) return nullptr;
    if (to == start) return to->gameObject().activeSelf() ? to : nullptr;
    if (to->gameObject().activeSelf()) return to;
    if (!passed.insert(to).second) return nullptr;
    at = to;
  }
}

// Player 0 last used the mouse (a touch reports itself as the mouse).
bool LastControllerIsMouse();

}  // namespace EntryNavigation
