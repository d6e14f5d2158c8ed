#pragma once
// Reading back what a GL test drew: one pixel of the window's last frame, and
// frames of 1/60 s on the engine's manual clock.

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/window/window.h"

namespace testing_support {

struct WindowPixel {
  int r = 0;
  int g = 0;
  int b = 0;
  int sum() const { return r + g + b; }
};

// The pixel at x, y counted from the top left; black when the read fails or
// the point is off the picture.
inline WindowPixel PixelAt(engine::Window& window, int x, int yFromTop) {
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgba;
  if (!window.renderer().ReadPixels(w, h, rgba) || x < 0 || yFromTop < 0 || x >= w || yFromTop >= h) return {};
  const std::size_t i = (static_cast<std::size_t>(yFromTop) * w + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

inline void RunFrames(engine::Engine& engine, double seconds) {
  for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) engine.StepFrame(1.0 / 60.0);
}

}  // namespace testing_support
