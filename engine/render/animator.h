#pragma once
// Animators: a state machine over parameters, whose clips are code.
//
// An AnimatorController (shared by every instance of a template) declares the
// parameters (float, int, bool, trigger), the states, each with a clip, and the
// transitions between them. A clip is a function of the animated object and the
// clip's time that sets transforms, colours or activation, plus timed events.
//
// Each frame, in LateUpdate (so values set in any Update count that frame), an
// enabled Animator takes at most one transition, from the any-state list first,
// then from its current state: the first whose conditions all hold (and whose
// exit time has come, when it has one). A transition that fires consumes the
// triggers its conditions name; a trigger nobody consumes stays set until
// ResetTrigger. Then the state's time moves on by the scaled frame time x
// Animator::speed x the state's speed (x its speed parameter, when it names
// one), its events fire, and the clip is sampled.
//
// Enabling an animator (also when a pooled view is taken again) puts every
// parameter back to its default and enters the default state at time 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/keyframes.h"

namespace engine {

class GameObject;
class Animator;

enum class AnimatorControllerParameterType : std::uint8_t { Float, Int, Bool, Trigger };

struct AnimationClip {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  // Time runs from 0 to length (wrapping when looping).
  std::function<void(GameObject& animated, float time)> sample;
  std::vector<TimedEvent> events;
};

enum class ConditionMode : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  // If: a bool is true or a trigger is set. Greater, Less, Equals, NotEqual
  // compare a float or int with the threshold.
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  std::string to;
  std::vector<AnimatorCondition> conditions;
  // With an exit time the transition waits until the state's normalised time
  // reaches it (1 = the clip's end).
  bool hasExitTime = false;
  float exitTime = 1.0f;
  // Any-state transitions only: may fire into the state the animator is in.
  bool canTransitionToSelf = false;
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  float speed = 1.0f;
  std::string speedParameter;
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
 public:
  void AddParameter(const std::string& name, AnimatorControllerParameterType type, float defaultValue = 0.0f);
  // The first state added is the default one.
  AnimatorState& AddState(AnimatorState state);
  // Logs an error and does nothing when `from` is not a state.
  void AddTransition(const std::string& from, AnimatorTransition transition);
  void AddAnyStateTransition(AnimatorTransition transition);

  struct Parameter {
    std::string name;
    AnimatorControllerParameterType type;
    float defaultValue;
  };
  const std::vector<Parameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& anyStateTransitions() const { return anyState_; }
  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;

 private:
  std::vector<Parameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> anyState_;
};

class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller) : controller_(std::move(controller)) {}

  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }

  float speed = 1.0f;

  // Unknown parameters, or one of another type, are logged (once per name) and ignored.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;

  // Jumps to a state by name at a normalised time, sampling it at once.
  void Play(std::string_view state, float normalizedTime = 0.0f);
  const std::string& currentStateName() const;
  bool IsInState(std::string_view state) const { return currentStateName() == state; }
  // Time in the current state over its clip's length (keeps growing past 1
  // for a clip that does not loop).
  float normalizedTime() const;
  // Runs one evaluation of `dt` seconds now (tests, and previews).
  void Evaluate(float dt);

  void OnEnable() override;
  void LateUpdate() override;

 private:
  float& Slot(std::string_view name, AnimatorControllerParameterType type) const;
  bool Holds(const AnimatorCondition& c) const;
  bool TryTransition(const AnimatorTransition& t);
  void Enter(int state, float normalizedTime);
  void Sample();

  std::shared_ptr<const AnimatorController> controller_;
  mutable std::vector<float> values_;
  int state_ = -1;
  float stateTime_ = 0.0f;  // unwrapped seconds in the state
  Playhead playhead_;
  mutable std::vector<std::string> warned_;
};

}  // namespace engine
