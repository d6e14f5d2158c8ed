#pragma once
// The render system: once per frame, in the engine's Render phase, it collects
// the live cameras, renderers and particle systems into a RenderFrame and hands
// it to a backend. At the start of each frame (Input phase) it refreshes the
// Screen from the display backend.
//
// With the null backend (the default) the whole pipeline runs but nothing is
// drawn, so scenes run headless in tests.

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/render_backend.h"

namespace engine {

class RenderSystem {
 public:
  explicit RenderSystem(Engine& engine, std::shared_ptr<IRenderBackend> backend = nullptr);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  IRenderBackend& backend() { return *backend_; }
  // The frame's light; scene code sets it through Current().
  LightSettings light;

  // The render system drawing the frames (the last one made that still
  // lives); null when there is none, as in tests without one.
  static RenderSystem* Current();

  // What the next Render would draw (tests read it).
  RenderFrame BuildFrame() const;
  void Render();
  // Writes the last rendered frame as PNG; false (logged) without one.
  bool Screenshot(const std::string& path);

 private:
  Engine& engine_;
  std::shared_ptr<IRenderBackend> backend_;
  Engine::HookId inputHook_ = 0;
  Engine::HookId renderHook_ = 0;
};

}  // namespace engine
