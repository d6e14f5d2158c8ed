#pragma once
// Easing functions for tweens: progress in [0, 1] in, eased progress out (the
// back and elastic eases overshoot). The maths comes from tweeny.

#include <cstdint>

namespace engine {

enum class Ease : std::uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

float EaseValue(Ease ease, float t);

}  // namespace engine
