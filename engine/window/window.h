#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES
// 3.0 where core is missing), the GL renderer and the render system on top.
//
// Each frame, in the engine's Input phase, the window drains SDL's event queue:
// it handles quitting, resizing, focus and minimising itself, then hands every
// event to the listeners other layers (input, UI) subscribed. In the Render
// phase the render system draws; the window then presents the frame.
//
// Without a display, SDL_VIDEODRIVER=offscreen gives the same context through
// EGL and Mesa's software renderer.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace engine {

namespace gl {
class GlRenderer;
}

struct WindowOptions {
  std::string title = "Glazeworks";
  // Portrait, as on a phone.
  int width = 540;
  int height = 960;
  bool resizable = true;
  bool fullScreen = false;
};

class Window {
 public:
  // Nullptr, with the reason in the log, when SDL or GL cannot start.
  static std::unique_ptr<Window> Open(Engine& engine, const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  using ListenerId = std::uint64_t;
  // Listeners run in the order they were added, on every event of the frame,
  // after the window's own handling.
  ListenerId AddEventListener(std::function<void(const SDL_Event&)> listener);
  void RemoveEventListener(ListenerId id);

  RenderSystem& renderSystem() { return *renderSystem_; }
  gl::GlRenderer& renderer() { return *renderer_; }
  SDL_Window* handle() const { return window_; }
  bool Screenshot(const std::string& path) { return renderSystem_->Screenshot(path); }

  // The Input-phase step; public so a caller without an engine loop can pump.
  void PumpEvents();

 private:
  Window(Engine& engine, SDL_Window* window, SDL_GLContext context);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void Present();

  struct Listener {
    ListenerId id;
    std::function<void(const SDL_Event&)> call;
  };

  Engine& engine_;
  SDL_Window* window_;
  SDL_GLContext context_;
  std::shared_ptr<gl::GlRenderer> renderer_;
  std::unique_ptr<RenderSystem> renderSystem_;
  std::vector<Listener> listeners_;
  ListenerId nextListener_ = 1;
  Engine::HookId inputHook_ = 0;
  Engine::HookId presentHook_ = 0;
  int swapInterval_ = -1;
  bool minimized_ = false;
};

}  // namespace engine
