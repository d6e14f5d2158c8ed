/*
 * Animates values over time: the factories in Tweens create a TweenCore and return a Tween handle
 * that shares it, and a frame hook on the engine calls Tweens::Update to advance the cores. New
 * cores wait in pending until the next Update, so setters chained on the handle take effect before
 * the first step. The start value is read when the motion begins, after any delay. Tween::Kill
 * only sets a flag; the next Update drops the core, and handles still holding it turn inactive.
 * Callbacks may create, kill or restart tweens while Update runs.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {
namespace detail {

struct TweenCore {
  std::function<void()> begin;
  std::function<void(float)> apply;
  float duration = 0.0f;
  float delay = 0.0f;
  // Counts down, while delay keeps the configured wait for Restart.
  float delayLeft = 0.0f;
  // The common default of tweening libraries: quick start, gentle landing.
  Ease ease = Ease::OutQuad;
  std::optional<AnimationCurve> curve;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool autoKill = true;
  const void* target = nullptr;
  // Keeps the flag readable after the target is gone. Advance and Complete check it before they
  // call apply, which may hold a plain reference to the target.
  std::shared_ptr<const bool> liveness;
  std::function<void()> onComplete;

  // Seconds into the current loop, not into the whole run.
  float position = 0.0f;
  int completedLoops = 0;
  bool begun = false;
  bool playing = true;
  bool backwards = false;
  bool complete = false;
  bool killed = false;

  bool TargetDead() const { return liveness && !*liveness; }

  float Progress() const {
    float raw = duration > 0.0f ? std::clamp(position / duration, 0.0f, 1.0f) : 1.0f;
    // Odd loops of a yoyo run in reverse: a quarter into the second loop gives 0.75 before easing.
    if (loopType == LoopType::Yoyo && completedLoops % 2 == 1) raw = 1.0f - raw;
    return curve ? curve->Evaluate(raw) : EaseValue(ease, raw);
  }

  // Runs once per tween, so a restarted tween keeps the start value it first read.
  void Begin() {
    if (begun) return;
    begun = true;
    if (begin) begin();
  }

  void Apply() {
    if (apply) apply(Progress());
  }

  void Finish() {
    complete = true;
    playing = false;
    if (onComplete) {
      auto action = onComplete;  // the action may kill or restart this tween
      action();
    }
    // An action that restarted the tween has cleared complete, so the tween survives here.
    if (autoKill && complete) killed = true;
  }

  void JumpToEnd() {
    Begin();
    // Progress needs the index of the last loop to get a yoyo's direction right: with two loops
    // the index is 1, so the tween ends at its start value. The full count is stored only after
    // Apply. An endless tween goes to the end of its current loop.
    if (loops >= 0) completedLoops = std::max(loops - 1, 0);
    position = duration;
    Apply();
    if (loops >= 0) completedLoops = std::max(loops, 1);
  }

  void Advance(float dt) {
    if (killed || !playing) return;
    if (TargetDead()) {
      killed = true;
      return;
    }
    if (backwards) {
      position -= dt;
      // Stepping back past a loop's start goes on from the end of the one before: with duration 1,
      // position 0.2 and dt 0.5, loop index 2 becomes 1 at position 0.7.
      while (position < 0.0f && completedLoops > 0) {
        --completedLoops;
        position += duration;
      }
      if (position <= 0.0f) {
        position = 0.0f;
        // Back at the start the tween only stops: no completion action and no auto-kill.
        playing = false;
      }
      Apply();
      return;
    }
    if (delayLeft > 0.0f) {
      delayLeft -= dt;
      if (delayLeft > 0.0f) return;
      // Time beyond the delay goes into the motion: 0.1 left and a step of 0.25 leave 0.15.
      dt = -delayLeft;
      delayLeft = 0.0f;
    }
    Begin();
    position += dt;
    // A long step may pass several loops. Each takes off one duration and keeps the rest, so loop
    // timing doesn't drift with the frame rate.
    while (position >= duration) {
      bool last = loops >= 0 && completedLoops + 1 >= loops;
      if (last || duration <= 0.0f) {
        if (!last) {  // an endless tween of no length would spin forever
          position = duration;
          Apply();
          return;
        }
        JumpToEnd();
        Finish();
        return;
      }
      position -= duration;
      ++completedLoops;
    }
    Apply();
  }
};

}  // namespace detail

namespace {

using detail::TweenCore;

struct Runner {
  std::vector<std::shared_ptr<TweenCore>> active;
  std::vector<std::shared_ptr<TweenCore>> pending;
  Engine* hookedEngine = nullptr;
};

Runner& runner() {
  static Runner r;
  return r;
}

// Lives inside the engine's frame hook; when the engine goes, so do its tweens.
struct HookSentinel {
  ~HookSentinel() {
    Runner& r = runner();
    r.hookedEngine = nullptr;
    // Marked before the lists let go, because Tween handles may still share these cores and must
    // see them as inactive.
    for (auto& c : r.active) c->killed = true;
    for (auto& c : r.pending) c->killed = true;
    r.active.clear();
    r.pending.clear();
  }
};

void EnsureHooked() {
  Runner& r = runner();
  Engine* engine = Engine::Current();
  // A second hook on the same engine would advance the tweens twice a frame. Without a current
  // engine, new tweens just wait in pending.
  if (!engine || r.hookedEngine == engine) return;
  r.hookedEngine = engine;
  // Shared, so the destructor runs when the last copy of the lambda goes, not with each temporary
  // copy.
  auto sentinel = std::make_shared<HookSentinel>();
  engine->AddFrameHook(FramePhase::Input, [sentinel] {
    Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime());
  });
}

std::shared_ptr<TweenCore> MakeCore(std::function<void()> begin, std::function<void(float)> apply, float duration) {
  auto core = std::make_shared<TweenCore>();
  core->begin = std::move(begin);
  core->apply = std::move(apply);
  core->duration = std::max(duration, 0.0f);
  EnsureHooked();
  runner().pending.push_back(core);
  return core;
}

// The two lambdas share start: the first fills it and the second blends from it, so start 2, end
// 10 and progress 0.25 give 4. Progress outside 0 to 1 extrapolates, which lets overshooting eases
// pass the end value.
template <typename V>
Tween ValueTween(std::function<V()> getter, std::function<void(V)> setter, V end, float duration) {
  auto start = std::make_shared<V>();
  return Tweens::Custom([getter, start] { *start = getter(); },
                        [setter, start, end](float p) { setter(*start + (end - *start) * p); }, duration);
}

// The callers' lambdas hold t by reference, so the tween has to be tied to its lifetime.
Tween Targeted(Tween tween, Transform& t) {
  tween.SetTarget(t);
  return tween;
}

}  // namespace

// --- Tween handle ---

bool Tween::IsActive() const { return core_ && !core_->killed; }
bool Tween::IsPlaying() const { return IsActive() && core_->playing; }
bool Tween::IsComplete() const { return core_ && core_->complete; }
float Tween::Elapsed() const { return core_ ? core_->position : 0.0f; }
int Tween::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }

Tween& Tween::SetEase(Ease ease) {
  if (IsActive()) {
    core_->ease = ease;
    // A curve takes precedence over the ease, so it has to go for the new ease to show.
    core_->curve.reset();
  }
  return *this;
}

Tween& Tween::SetEase(AnimationCurve curve) {
  if (IsActive()) core_->curve = std::move(curve);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (IsActive()) {
    // Zero becomes one loop, and a negative number means endless.
    core_->loops = loops < 0 ? -1 : std::max(loops, 1);
    core_->loopType = type;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (IsActive()) core_->delay = core_->delayLeft = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
  if (IsActive()) core_->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (IsActive()) core_->autoKill = autoKill;
  return *this;
}

Tween& Tween::SetTarget(const Object& target) {
  if (IsActive()) {
    core_->target = &target;
    core_->liveness = target.liveness();
  }
  return *this;
}

Tween& Tween::SetTarget(const Transform& target) {
  if (IsActive()) {
    core_->target = &target;
    // The game object supplies the liveness, but the stored address is the transform's, and that
    // is the one Tweens::Kill and Tweens::Complete compare.
    core_->liveness = target.gameObject().liveness();
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
  if (IsActive()) core_->onComplete = std::move(action);
  return *this;
}

void Tween::Complete() {
  if (!IsActive() || core_->complete) return;
  if (core_->TargetDead()) {
    core_->killed = true;
    return;
  }
  core_->backwards = false;
  core_->delayLeft = 0.0f;
  // This also works during the delay, since JumpToEnd calls Begin and so reads the start value
  // first.
  core_->JumpToEnd();
  core_->Finish();
}

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  if (complete) Complete();
  // Needed after Complete as well: with auto-kill off, or an action that restarts the tween, it
  // would live on.
  core_->killed = true;
}

void Tween::Pause() {
  if (IsActive()) core_->playing = false;
}

void Tween::Play() {
  if (IsActive() && !core_->complete) core_->playing = true;
}

// A killed tween ignores this, so replaying a finished one needs auto-kill off or a call from its
// completion action.
void Tween::Restart() {
  if (!IsActive()) return;
  TweenCore& c = *core_;
  c.position = 0.0f;
  c.completedLoops = 0;
  c.complete = false;
  c.backwards = false;
  c.playing = true;
  c.delayLeft = c.delay;
  // Shows the start value at once, before the delay runs again. A tween that never began has no
  // start value yet.
  if (c.begun) c.Apply();
}

void Tween::PlayForward() {
  if (!IsActive()) return;
  core_->backwards = false;
  if (!core_->complete) core_->playing = true;
}

void Tween::PlayBackwards() {
  if (!IsActive()) return;
  TweenCore& c = *core_;
  if (!c.begun) return;  // never played: already at its start
  if (c.complete && c.loops >= 0) {
    // JumpToEnd left the full loop count; three finished loops become loop index 2 at its end, so
    // the rewind covers all three.
    c.completedLoops = std::max(c.loops - 1, 0);
    c.position = c.duration;
  }
  c.complete = false;
  c.backwards = true;
  c.playing = c.position > 0.0f || c.completedLoops > 0;
}

// --- Runner ---

Tween Tweens::Custom(std::function<void()> begin, std::function<void(float)> apply, float duration) {
  return Tween(MakeCore(std::move(begin), std::move(apply), duration));
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  return ValueTween<float>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                 float duration) {
  return ValueTween<glm::vec2>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                 float duration) {
  return ValueTween<glm::vec3>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                 float duration) {
  return ValueTween<glm::vec4>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::Move(Transform& t, glm::vec3 end, float duration) {
  return Targeted(To([&t] { return t.position(); }, [&t](glm::vec3 v) { t.SetPosition(v); }, end, duration), t);
}

Tween Tweens::LocalMove(Transform& t, glm::vec3 end, float duration) {
  return Targeted(To([&t] { return t.localPosition; }, [&t](glm::vec3 v) { t.localPosition = v; }, end, duration), t);
}

Tween Tweens::LocalMoveX(Transform& t, float end, float duration) {
  return Targeted(To([&t] { return t.localPosition.x; }, [&t](float v) { t.localPosition.x = v; }, end, duration), t);
}

Tween Tweens::LocalMoveY(Transform& t, float end, float duration) {
  return Targeted(To([&t] { return t.localPosition.y; }, [&t](float v) { t.localPosition.y = v; }, end, duration), t);
}

Tween Tweens::Scale(Transform& t, glm::vec3 end, float duration) {
  return Targeted(To([&t] { return t.localScale; }, [&t](glm::vec3 v) { t.localScale = v; }, end, duration), t);
}

Tween Tweens::PunchScale(Transform& t, glm::vec3 punch, float duration, int vibrato, float elasticity) {
  auto start = std::make_shared<glm::vec3>();
  float cycles = static_cast<float>(std::max(vibrato, 1));
  float e = std::clamp(elasticity, 0.0f, 1.0f);
  Tween tween = Custom([&t, start] { *start = t.localScale; },
                       [&t, start, punch, cycles, e](float p) {
                         float wave = std::sin(2.0f * 3.14159265f * cycles * p);
                         // Elasticity shrinks only the swings against the punch; 0 removes them.
                         // With vibrato 2 and elasticity 0.5, p = 0.125 adds 0.875 of the punch
                         // and p = 0.375 adds -0.3125 of it.
                         if (wave < 0.0f) wave *= e;
                         t.localScale = *start + punch * ((1.0f - p) * wave);
                         if (p >= 1.0f) t.localScale = *start;
                       },
                       duration);
  return tween.SetEase(Ease::Linear).SetTarget(t);
}

namespace {

// Samples of a path with the distance travelled up to each, for even speed.
struct PathTable {
  std::vector<glm::vec3> points;
  std::vector<float> distance;

  void Build(glm::vec3 start, const std::vector<glm::vec3>& waypoints, PathType type, int resolution) {
    points = {start};
    if (type == PathType::Linear) {
      points.insert(points.end(), waypoints.begin(), waypoints.end());
    } else {
      int steps = std::max(resolution, 1);
      glm::vec3 p0 = start;
      for (std::size_t i = 0; i < waypoints.size(); i += 3) {
        // A short last group repeats its final point as the missing ones.
        glm::vec3 c1 = waypoints[i];
        glm::vec3 c2 = waypoints[std::min(i + 1, waypoints.size() - 1)];
        glm::vec3 p3 = waypoints[std::min(i + 2, waypoints.size() - 1)];
        // Starts at 1 because the group's first point is already in the list, as the start or the
        // previous group's end.
        for (int s = 1; s <= steps; ++s) {
          float u = static_cast<float>(s) / static_cast<float>(steps);
          float v = 1.0f - u;
          points.push_back(v * v * v * p0 + 3.0f * v * v * u * c1 + 3.0f * v * u * u * c2 + u * u * u * p3);
        }
        p0 = p3;
      }
    }
    distance.assign(points.size(), 0.0f);
    for (std::size_t i = 1; i < points.size(); ++i) distance[i] = distance[i - 1] + glm::length(points[i] - points[i - 1]);
  }

  glm::vec3 At(float p) const {
    // A path without length holds its first point until progress reaches 1.
    if (points.size() == 1 || distance.back() <= 0.0f) return p >= 1.0f ? points.back() : points.front();
    float d = std::clamp(p, 0.0f, 1.0f) * distance.back();
    auto it = std::lower_bound(distance.begin(), distance.end(), d);
    // Progress 0 finds index 0, which has no segment before it, hence the lower limit of 1.
    std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - distance.begin()), 1, points.size() - 1);
    float span = distance[i] - distance[i - 1];
    // With distances 0, 1 and 4, p = 0.5 gives d = 2, a third of the way along the last segment.
    float f = span > 0.0f ? (d - distance[i - 1]) / span : 1.0f;
    return points[i - 1] + (points[i] - points[i - 1]) * f;
  }
};

}  // namespace

Tween Tweens::LocalPath(Transform& t, std::vector<glm::vec3> waypoints, float duration, PathType type,
                        int resolution) {
  auto table = std::make_shared<PathTable>();
  Tween tween = Custom(
      [&t, table, waypoints = std::move(waypoints), type, resolution] {
        // Built when the motion begins, so the path leaves from where the object is then.
        table->Build(t.localPosition, waypoints, type, resolution);
      },
      [&t, table](float p) { t.localPosition = table->At(p); }, duration);
  return tween.SetTarget(t);
}

namespace {
// Returns owning copies, so completion actions may change the runner's lists while a caller loops
// over the result. A null target matches every live tween.
std::vector<std::shared_ptr<TweenCore>> LiveOn(const void* target) {
  Runner& r = runner();
  std::vector<std::shared_ptr<TweenCore>> found;
  for (auto* list : {&r.active, &r.pending}) {
    for (auto& c : *list) {
      if (!c->killed && (target == nullptr || c->target == target)) found.push_back(c);
    }
  }
  return found;
}
}  // namespace

int Tweens::Kill(const void* target, bool complete) {
  auto found = LiveOn(target);
  for (auto& c : found) Tween(c).Kill(complete);
  return static_cast<int>(found.size());
}

int Tweens::Complete(const void* target) {
  auto found = LiveOn(target);
  for (auto& c : found) Tween(c).Complete();
  return static_cast<int>(found.size());
}

void Tweens::KillAll(bool complete) {
  for (auto& c : LiveOn(nullptr)) Tween(c).Kill(complete);
}

int Tweens::TweensOnTarget(const void* target) { return static_cast<int>(LiveOn(target).size()); }

int Tweens::ActiveCount() { return static_cast<int>(LiveOn(nullptr).size()); }

void Tweens::Update(float scaledDelta, float unscaledDelta) {
  Runner& r = runner();
  // Tweens made since the last update join before the steps. Those made by callbacks during the
  // loop below stay in pending until the next update.
  r.active.insert(r.active.end(), r.pending.begin(), r.pending.end());
  r.pending.clear();
  auto snapshot = r.active;  // callbacks may make or kill tweens
  for (auto& c : snapshot) c->Advance(c->unscaled ? unscaledDelta : scaledDelta);
  std::erase_if(r.active, [](const std::shared_ptr<TweenCore>& c) { return c->killed; });
}

}  // namespace engine
