/*
 * Steps a clock by a frame's time and calls the events it passes, in list order within each pass
 * rather than by time.
 */
#include "engine/render/keyframes.h"

namespace engine {

bool Playhead::Advance(float dt, const std::vector<TimedEvent>& events) {
  dt = std::max(0.0f, dt);
  auto fire = [&](float from, float to, bool inclusiveFrom) {
    for (const TimedEvent& e : events) {
      bool after = inclusiveFrom ? e.time >= from : e.time > from;
      if (after && e.time <= to && e.callback) e.callback();
    }
  };
  bool first = !started_;
  started_ = true;
  if (length <= 0) {
    fire(0, 0, first);
    time = 0;
    return true;
  }
  float from = time;
  float to = time + dt;
  if (!loop) {
    to = std::min(to, length);
    fire(from, to, first);
    time = to;
    return to >= length;
  }
  bool wrapped = false;
  // From 0.9 with dt 0.3 and length 1, this fires (0.9, 1] and leaves 0.2, so the final call fires
  // [0, 0.2].
  while (to >= length) {
    fire(from, length, first);
    first = true;  // the next pass starts at 0 and includes it
    from = 0;
    to -= length;
    wrapped = true;
  }
  fire(from, to, first);
  time = to;
  return wrapped;
}

}  // namespace engine
