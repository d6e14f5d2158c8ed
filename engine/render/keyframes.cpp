#include "engine/render/keyframes.h"

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

void AnimationCurve::AddKey(const Keyframe& key) {
  keys_.push_back(key);
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  float span = b.time - a.time;
  if (span <= 0) return b.value;
  float t = (time - a.time) / span;
  float t2 = t * t, t3 = t2 * t;
  float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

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
