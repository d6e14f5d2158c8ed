/*
 * Keeps keyframes ordered by time and interpolates between the two around a given time. The
 * constructor and AddKey maintain the order, which the binary search in Evaluate relies on. Keys
 * with equal times are allowed and can make the curve jump.
 */
#include "engine/tween/animation_curve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return AnimationCurve({{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  float span = timeEnd - timeStart;
  float slope = span != 0.0f ? (valueEnd - valueStart) / span : 0.0f;
  return AnimationCurve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

int AnimationCurve::AddKey(Keyframe key) {
  // A key goes after those with the same time: adding time 1 to 0, 1, 2 returns index 2.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  at = keys_.insert(at, key);
  return static_cast<int>(at - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The early returns leave a time strictly between the first and last key, so next has a key
  // before it and isn't the end.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  float t = (time - a.time) / span;
  float t2 = t * t;
  float t3 = t2 * t;
  float h00 = 2 * t3 - 3 * t2 + 1;
  float h10 = t3 - 2 * t2 + t;
  float h01 = -2 * t3 + 3 * t2;
  float h11 = t3 - t2;
  // Tangents are slopes per unit of time, so span scales them to t's range of 0 to 1.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace engine
