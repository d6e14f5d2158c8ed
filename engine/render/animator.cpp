/*
 * Runs a state machine over animation clips. AnimatorController holds the description, which
 * several Animators can share; an Animator keeps its own parameter values, current state and
 * playhead. LateUpdate tries transitions first, then advances the playhead and samples the clip
 * onto the object. Values are matched to the controller's parameters by index, so parameters must
 * be declared before an Animator using them is enabled.
 */
#include "engine/render/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

void AnimatorController::AddParameter(const std::string& name, AnimatorControllerParameterType type,
                                      float defaultValue) {
  if (FindParameter(name) >= 0) {
    Log::Error("Animator", "Parameter " + name + " is declared twice");
    return;
  }
  // Triggers start unset whatever default is passed.
  parameters_.push_back({name, type, type == AnimatorControllerParameterType::Trigger ? 0.0f : defaultValue});
}

// Order counts: OnEnable enters the first state added.
AnimatorState& AnimatorController::AddState(AnimatorState state) {
  states_.push_back(std::move(state));
  return states_.back();
}

// The source state must already exist, while the target is looked up by name when the transition
// is tried and may be added later.
void AnimatorController::AddTransition(const std::string& from, AnimatorTransition transition) {
  int index = FindState(from);
  if (index < 0) {
    Log::Error("Animator", "No state " + from + " to add a transition to " + transition.to + " from");
    return;
  }
  states_[index].transitions.push_back(std::move(transition));
}

void AnimatorController::AddAnyStateTransition(AnimatorTransition transition) {
  anyState_.push_back(std::move(transition));
}

int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // Swapping the controller while enabled restarts from its first state with default parameter
  // values.
  if (isActiveAndEnabled()) OnEnable();
}

// Gives getters and setters one float to read or write, whatever the parameter type. Unknown names
// and wrong types get a shared dummy, zeroed before it is handed out so that an earlier write to
// it cannot be read back. The warning comes once per name.
float& Animator::Slot(std::string_view name, AnimatorControllerParameterType type) const {
  static float ignored = 0.0f;
  int index = controller_ ? controller_->FindParameter(name) : -1;
  const bool known = index >= 0 && controller_->parameters()[index].type == type;
  if (known && index < static_cast<int>(values_.size())) return values_[index];
  ignored = 0.0f;
  // Not enabled yet: enabling starts from the defaults anyway, so nothing is lost.
  if (known) return ignored;
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    Log::Warning("Animator", "Parameter '" + std::string(name) + "' does not exist with that type on " +
                                 gameObject().name());
  }
  ignored = 0.0f;
  return ignored;
}

// The trigger stays set until a transition that tests it is taken, or until it is reset.
void Animator::SetTrigger(std::string_view name) { Slot(name, AnimatorControllerParameterType::Trigger) = 1.0f; }
void Animator::ResetTrigger(std::string_view name) { Slot(name, AnimatorControllerParameterType::Trigger) = 0.0f; }
bool Animator::GetTrigger(std::string_view name) const {
  return Slot(name, AnimatorControllerParameterType::Trigger) != 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
  Slot(name, AnimatorControllerParameterType::Bool) = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const { return Slot(name, AnimatorControllerParameterType::Bool) != 0.0f; }
void Animator::SetInteger(std::string_view name, int value) {
  // Stored as a float, which holds whole numbers exactly up to 16777216.
  Slot(name, AnimatorControllerParameterType::Int) = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
  return static_cast<int>(std::lround(Slot(name, AnimatorControllerParameterType::Int)));
}
void Animator::SetFloat(std::string_view name, float value) { Slot(name, AnimatorControllerParameterType::Float) = value; }
float Animator::GetFloat(std::string_view name) const { return Slot(name, AnimatorControllerParameterType::Float); }

const std::string& Animator::currentStateName() const {
  static const std::string none;
  if (!controller_ || state_ < 0) return none;
  return controller_->states()[state_].name;
}

float Animator::normalizedTime() const {
  if (!controller_ || state_ < 0) return 0.0f;
  float length = controller_->states()[state_].clip.length;
  // Loops add up, because stateTime_ is not wrapped: 5 seconds into a 2 second clip gives 2.5, so
  // an exit time of 2 waits for two rounds. A clip without length counts as finished.
  return length > 0 ? stateTime_ / length : 1.0f;
}

void Animator::OnEnable() {
  values_.clear();
  // With no controller this stays -1, which makes Evaluate and the state queries return early.
  state_ = -1;
  if (!controller_) return;
  for (const auto& p : controller_->parameters()) values_.push_back(p.defaultValue);
  if (!controller_->states().empty()) Enter(0, 0.0f);
}

void Animator::Enter(int state, float normalizedTime) {
  state_ = state;
  const AnimationClip& clip = controller_->states()[state].clip;
  stateTime_ = normalizedTime * clip.length;
  playhead_.Reset();
  playhead_.length = clip.length;
  playhead_.loop = clip.loop;
  // For a 2 second clip entered at 1.25, stateTime_ is 2.5; the playhead wraps to 0.5 when looping
  // and stops at 2 otherwise.
  playhead_.time = clip.loop && clip.length > 0 ? std::fmod(stateTime_, clip.length) : std::min(stateTime_, clip.length);
  // Sampling at once shows the new state's pose without waiting for the next Evaluate.
  Sample();
}

void Animator::Play(std::string_view state, float normalizedTime) {
  int index = controller_ ? controller_->FindState(state) : -1;
  if (index < 0) {
    Log::Warning("Animator", "No state '" + std::string(state) + "' on " + gameObject().name());
    return;
  }
  // Enters directly: no conditions are checked and set triggers stay set.
  Enter(index, normalizedTime);
}

void Animator::Sample() {
  const AnimationClip& clip = controller_->states()[state_].clip;
  if (clip.sample) clip.sample(gameObject(), playhead_.time);
}

bool Animator::Holds(const AnimatorCondition& c) const {
  int index = controller_->FindParameter(c.parameter);
  if (index < 0) return false;
  float v = values_[index];
  switch (c.mode) {
    case ConditionMode::If: return v != 0.0f;
    case ConditionMode::IfNot: return v == 0.0f;
    case ConditionMode::Greater: return v > c.threshold;
    case ConditionMode::Less: return v < c.threshold;
    case ConditionMode::Equals: return v == c.threshold;
    case ConditionMode::NotEqual: return v != c.threshold;
  }
  return false;
}

bool Animator::TryTransition(const AnimatorTransition& t) {
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  // With neither conditions nor an exit time, the transition would fire on every call, so it is
  // treated as never ready.
  if (t.conditions.empty() && !t.hasExitTime) return false;
  for (const AnimatorCondition& c : t.conditions) {
    if (!Holds(c)) return false;
  }
  int target = controller_->FindState(t.to);
  // Checked before the triggers are cleared, so a transition to an unknown state does not use them
  // up.
  if (target < 0) return false;
  for (const AnimatorCondition& c : t.conditions) {
    // The index is valid here, because Holds has already failed any condition with an unknown
    // parameter.
    int index = controller_->FindParameter(c.parameter);
    if (controller_->parameters()[index].type == AnimatorControllerParameterType::Trigger) values_[index] = 0.0f;
  }
  Enter(target, 0.0f);
  return true;
}

void Animator::Evaluate(float dt) {
  if (!controller_ || state_ < 0) return;
  bool moved = false;
  // Any-state transitions go first, and at most one transition is taken per call; the state's own
  // are tried when none of these fired.
  for (const AnimatorTransition& t : controller_->anyStateTransitions()) {
    // Otherwise a condition that stays true would restart the current state on each call.
    if (!t.canTransitionToSelf && controller_->FindState(t.to) == state_) continue;
    if (TryTransition(t)) {
      moved = true;
      break;
    }
  }
  if (!moved) {
    const auto& transitions = controller_->states()[state_].transitions;
    for (const AnimatorTransition& t : transitions) {
      if (TryTransition(t)) break;
    }
  }
  // Read after the transitions, so a state just entered is advanced by this call's time.
  const AnimatorState& s = controller_->states()[state_];
  float rate = speed * s.speed;
  if (!s.speedParameter.empty()) {
    int index = controller_->FindParameter(s.speedParameter);
    if (index >= 0) rate *= values_[index];
  }
  // With speed 2, state speed 0.5, a speed parameter of 3 and dt 0.1, the step is 0.3. A negative
  // rate gives 0, which holds the pose instead of playing backwards.
  float step = std::max(0.0f, dt * rate);
  stateTime_ += step;
  playhead_.Advance(step, s.clip.events);
  Sample();
}

void Animator::LateUpdate() { Evaluate(Time::deltaTime()); }

}  // namespace engine
