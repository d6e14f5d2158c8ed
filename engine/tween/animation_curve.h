#pragma once
// A curve of keys with tangents, evaluated by cubic Hermite interpolation
// between keys; outside its keys it holds the first or last value. Scene data
// sets these (slides, fades, eases of layout moves).

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Flat tangents at both ends: slow start, slow end.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

  // Keeps the keys sorted by time; returns the new key's index.
  int AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }

  // 0 for a curve without keys.
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
