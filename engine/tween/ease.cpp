/*
 * Turns linear progress into eased progress by passing it to the tweeny function that matches the
 * chosen curve. It keeps no state, so the result depends on the two arguments alone.
 */
#include "engine/tween/ease.h"

#include <cstdint>  // tweeny needs it declared first on g++ 12
#include <tweeny/easing.h>

namespace engine {

// The result is a fraction of the way from start to end, not a value: InQuad at t = 0.5 gives
// 0.25, which puts a move from 0 to 100 at 25.
float EaseValue(Ease ease, float t) {
  // Exact ends, so a finished tween lands on its end value (the exponential
  // eases of tweeny stop just short of 0 and 1).
  if (t <= 0.0f) return 0.0f;
  // Progress past the end is held too, so t = 1.2 gives 1 for every curve.
  if (t >= 1.0f) return 1.0f;
  using E = tweeny::easing;
  // With no default case, compilers that check enum switches can warn when a new Ease has no case
  // here.
  switch (ease) {
    case Ease::Linear: return E::linearEasing::run(t, 0.0f, 1.0f);
    case Ease::InSine: return E::sinusoidalInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutSine: return E::sinusoidalOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutSine: return E::sinusoidalInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InQuad: return E::quadraticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuad: return E::quadraticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuad: return E::quadraticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InCubic: return E::cubicInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutCubic: return E::cubicOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutCubic: return E::cubicInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InQuart: return E::quarticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuart: return E::quarticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuart: return E::quarticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InQuint: return E::quinticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuint: return E::quinticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuint: return E::quinticInOutEasing::run(t, 0.0f, 1.0f);
    // The curve is 2^(10(t - 1)), still about 0.001 at t = 0, hence the early returns above.
    case Ease::InExpo: return E::exponentialInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutExpo: return E::exponentialOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutExpo: return E::exponentialInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InCirc: return E::circularInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutCirc: return E::circularOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutCirc: return E::circularInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InElastic: return E::elasticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutElastic: return E::elasticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutElastic: return E::elasticInOutEasing::run(t, 0.0f, 1.0f);
    // Dips below 0 first: t = 0.5 gives about -0.088, so setters must cope with values outside the
    // start-to-end range.
    case Ease::InBack: return E::backInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutBack: return E::backOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutBack: return E::backInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InBounce: return E::bounceInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutBounce: return E::bounceOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutBounce: return E::bounceInOutEasing::run(t, 0.0f, 1.0f);
  }
  // Reached only by a value that is no named Ease, such as a bad cast; it then moves linearly.
  return t;
}

}  // namespace engine
