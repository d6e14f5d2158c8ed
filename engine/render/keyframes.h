#pragma once
// Values over time, for animation clips and transitions written in code.
//
// Keyframes<T>: a track of values of any type that Lerp knows, linear or eased
// between keys (float curves with tangents are the tween layer's AnimationCurve).
// Playhead: a clock over a length that fires the timed events it passes.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/color.h"
#include "engine/tween/animation_curve.h"

namespace engine {

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
inline Color Lerp(const Color& a, const Color& b, float t) { return Color::LerpUnclamped(a, b, t); }
inline glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t) { return glm::slerp(a, b, t); }

// How a key moves to the next; apart from the tween layer's Ease, which names easing functions.
enum class KeyframeEase : std::uint8_t { Linear, InOut, Step };

template <typename T>
class Keyframes {
 public:
  struct Key {
    float time;
    T value;
    KeyframeEase ease = KeyframeEase::Linear;  // from this key to the next
  };
  Keyframes() = default;
  Keyframes(std::initializer_list<Key> keys) : keys_(keys) { Sort(); }
  Keyframes& Add(float time, T value, KeyframeEase ease = KeyframeEase::Linear) {
    keys_.push_back({time, std::move(value), ease});
    Sort();
    return *this;
  }
  bool empty() const { return keys_.empty(); }
  float duration() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // The first key's value before it, the last one's after it.
  T Evaluate(float time) const {
    if (keys_.empty()) return T{};
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& a = *(next - 1);
    const Key& b = *next;
    float span = b.time - a.time;
    float t = span > 0 ? (time - a.time) / span : 1.0f;
    if (a.ease == KeyframeEase::Step) return a.value;
    if (a.ease == KeyframeEase::InOut) t = t * t * (3 - 2 * t);
    return Lerp(a.value, b.value, t);
  }

 private:
  void Sort() {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& x, const Key& y) { return x.time < y.time; });
  }
  std::vector<Key> keys_;
};

struct TimedEvent {
  float time = 0;
  std::string name;
  std::function<void()> callback;
};

class Playhead {
 public:
  float time = 0;
  float length = 1;
  bool loop = false;

  // Moves on by dt, calling the events whose time lies in (old time, new time]
  // (an event at 0 fires when starting from Reset). A looping playhead wraps,
  // firing the events of each pass; another stops at its length. True when the
  // end was reached or passed in this step.
  bool Advance(float dt, const std::vector<TimedEvent>& events);
  void Reset() {
    time = 0;
    started_ = false;
  }

 private:
  bool started_ = false;
};

}  // namespace engine
