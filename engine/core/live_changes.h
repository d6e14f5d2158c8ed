#pragma once
// Counts changes to which components are live and to the order the frame's
// passes meet them in (objects and scenes added, moved or removed), so the
// engine keeps its list of live components until the count moves.

#include <cstdint>

namespace engine::internal {

inline std::uint64_t liveChanges = 0;

inline void NoteLiveChange() { ++liveChanges; }

}  // namespace engine::internal
