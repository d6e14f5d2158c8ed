#pragma once
// A tween set up in the scene: its kind, end value, duration, ease and loops
// are scene data; code restarts it or plays it forwards and backwards (a
// popup shows with it and hides with it reversed). The start is the value the
// target has when the tween first plays, and it stays the start afterwards.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"

namespace engine {

enum class TweenAnimationType : std::uint8_t { LocalMove, AnchorPos, Scale, Fade, Color };

class TweenAnimation : public UIBehaviour {
 public:
  TweenAnimationType animationType = TweenAnimationType::Scale;
  float duration = 1.0f;
  float delay = 0.0f;
  Ease ease = Ease::OutQuad;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  // Menus animate while play is paused.
  bool ignoreTimeScale = true;
  bool autoPlay = false;
  // LocalMove, AnchorPos (x, y) and Scale use the vector; Fade the float
  // (a canvas group's alpha when the object has one, else its graphic's);
  // Color the colour of the graphic.
  glm::vec3 endValueV3{1.0f};
  float endValueFloat = 1.0f;
  glm::vec4 endValueColor{1.0f};

  // From the start, forwards.
  void Restart();
  void PlayForward();
  void PlayBackwards();
  void Complete();
  Tween tween() const { return tween_; }

  void Start() override;
  void OnDestroy() override;

 private:
  Tween& Ensure();
  Tween tween_;
};

}  // namespace engine
