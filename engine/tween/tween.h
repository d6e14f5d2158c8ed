#pragma once
// Tweens: a value eased from where it stands to an end over a duration, with
// loops, a delay, an on-complete action, complete and kill. Tweens advance at
// the start of every frame (the engine's Input phase), before Update, on scaled
// time or, with SetUpdate(true), on unscaled time, so menus keep moving while
// play is paused. A tween whose target object is destroyed dies silently.
//
//   Tweens::LocalMoveX(button.transform(), 100.0f, 0.4f).SetEase(Ease::InOutQuad);
//   Tweens::PunchScale(t, {0.6f, 0.6f, 0.6f}, 0.3f, 2, 1.0f);
//   Tweens::Kill(t);  // every tween on that transform, without completing
//
// Tween is a handle: copies refer to the same tween, and a default-made or
// killed one answers IsActive() false and ignores every call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/tween/animation_curve.h"
#include "engine/tween/ease.h"

namespace engine {

class Object;
class Transform;

enum class LoopType : std::uint8_t { Restart, Yoyo };
enum class PathType : std::uint8_t { Linear, CubicBezier };

namespace detail {
struct TweenCore;
}

class Tween {
 public:
  Tween() = default;

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // Seconds played in the current loop, and loops completed so far.
  float Elapsed() const;
  int CompletedLoops() const;

  Tween& SetEase(Ease ease);
  Tween& SetEase(AnimationCurve curve);
  // loops: -1 for endless. Yoyo plays every second loop backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  // true: unscaled time.
  Tween& SetUpdate(bool unscaled);
  // false keeps a finished tween so it can be restarted or played backwards.
  Tween& SetAutoKill(bool autoKill);
  Tween& SetTarget(const Object& target);
  Tween& SetTarget(const Transform& target);
  Tween& OnComplete(std::function<void()> action);

  // Jumps to the end (the last loop's end; for endless loops the end of the
  // current pass), runs the on-complete action and dies unless auto-kill is off.
  void Complete();
  // Stops the tween where it stands; with complete, first jumps to the end.
  void Kill(bool complete = false);
  void Pause();
  void Play();
  // From the beginning, forwards, after its delay.
  void Restart();
  // Play towards the end, or back towards the start, from where it stands.
  void PlayForward();
  void PlayBackwards();

  friend bool operator==(const Tween& a, const Tween& b) { return a.core_ == b.core_; }

 private:
  friend class Tweens;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::TweenCore> core_;
};

class Tweens {
 public:
  // A float from getter's value to end. `setter` receives the interpolated value.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static Tween To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                  float duration);
  static Tween To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                  float duration);
  static Tween To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                  float duration);

  static Tween Move(Transform& t, glm::vec3 end, float duration);
  static Tween LocalMove(Transform& t, glm::vec3 end, float duration);
  static Tween LocalMoveX(Transform& t, float end, float duration);
  static Tween LocalMoveY(Transform& t, float end, float duration);
  static Tween Scale(Transform& t, glm::vec3 end, float duration);
  static Tween Scale(Transform& t, float end, float duration) { return Scale(t, glm::vec3(end), duration); }
  // Shakes the local scale around where it stands and returns to it: `vibrato`
  // oscillations that die away linearly; elasticity 1 swings as far below the
  // start as above it, 0 never below.
  static Tween PunchScale(Transform& t, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
  // Local position along waypoints from where it stands, at even speed. A cubic
  // Bezier path reads the waypoints in threes: two control points, then the
  // segment's end. `resolution` is the samples per segment for the speed table.
  static Tween LocalPath(Transform& t, std::vector<glm::vec3> waypoints, float duration,
                         PathType type = PathType::Linear, int resolution = 10);

  // Every tween on the target (as given to SetTarget, or the transform of the
  // transform tweens). Returns how many were affected.
  static int Kill(const void* target, bool complete = false);
  static int Kill(const Transform& target, bool complete = false) { return Kill(static_cast<const void*>(&target), complete); }
  static int Kill(const Object& target, bool complete = false) { return Kill(static_cast<const void*>(&target), complete); }
  static int Complete(const void* target);
  static int Complete(const Transform& target) { return Complete(static_cast<const void*>(&target)); }
  static int Complete(const Object& target) { return Complete(static_cast<const void*>(&target)); }
  static void KillAll(bool complete = false);
  static int TweensOnTarget(const void* target);
  static int ActiveCount();

  // Advances every tween; the engine's frame calls this. Tweens made during
  // the call first move in the next one.
  static void Update(float scaledDelta, float unscaledDelta);

  // A custom tween: `apply` gets the eased progress (0 at the start, 1 at the
  // end); `begin` runs once, when the tween first plays after its delay, to
  // capture start values.
  static Tween Custom(std::function<void()> begin, std::function<void(float)> apply, float duration);
};

}  // namespace engine
