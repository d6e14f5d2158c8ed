/*
 * Brings up SDL video, a window and a GL context, then ties them to the engine through two frame
 * hooks. Open does the steps that can fail and undoes them itself until a Window object exists;
 * after that the destructor does the cleaning up. The constructor also installs process-wide
 * screen, cursor, URL and sleep handlers, which the destructor takes out again. Each frame
 * PumpEvents passes the drawable size to the renderer before anything is drawn, and Present swaps
 * the buffers last.
 */
#include "engine/window/window.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/render/cursor.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/screen.h"
#include "engine/window/sdl_display.h"

namespace engine {
namespace {

// SDL reads these attributes when it creates a context, so they are set again before the second
// try. Null means both tries failed, and SDL_GetError then describes the second.
SDL_GLContext CreateContext(SDL_Window* window) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  if (SDL_GLContext c = SDL_GL_CreateContext(window)) return c;
  Log::Warning("Window", std::string("No OpenGL 3.3 core context (") + SDL_GetError() + "); trying OpenGL ES 3.0");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  return SDL_GL_CreateContext(window);
}

}  // namespace

std::unique_ptr<Window> Window::Open(Engine& engine, const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error("Window", std::string("Cannot start SDL video: ") + SDL_GetError());
    return nullptr;
  }
  // Multisampling happens in the renderer's own frame buffer, so the window's
  // needs neither samples nor depth.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // High DPI lets the drawable have more pixels than the window has points, which is why
  // PumpEvents measures both.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, options.width), std::max(1, options.height), flags);
  if (!window) {
    Log::Error("Window", std::string("Cannot open the window: ") + SDL_GetError());
    // Each start of the SDL video subsystem is counted, so each failing exit from here on must
    // give its own back.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = CreateContext(window);
  if (!context) {
    Log::Error("Window", std::string("Cannot create a GL context: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window(engine, window, context));
  // The object now owns the window and context, so dropping it here runs the full teardown, hooks
  // and handlers included.
  if (!w->renderer_->ok()) return nullptr;
  return w;
}

Window::Window(Engine& engine, SDL_Window* window, SDL_GLContext context)
    : engine_(engine), window_(window), context_(context) {
  // GL calls need a current context, so this comes before the version query and the renderer's
  // construction.
  SDL_GL_MakeCurrent(window_, context_);
  Log::Info("Window", std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                          reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  renderer_ = std::make_shared<gl::GlRenderer>();
  Screen::SetDisplay(std::make_shared<SdlDisplay>(window_));
  Cursor::SetBackend(std::make_shared<SdlCursor>());
  Application::SetOpenURLHandler([](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) Log::Warning("Application", "Cannot open " + url + ": " + SDL_GetError());
  });
  Application::SetSleepTimeoutHandler([](int timeout) {
    // A timeout of -1 keeps the screen awake; other values give the decision back to the system.
    if (timeout == -1) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
  });
  // Order matters: events first, then the render system's screen refresh and
  // drawing, then presenting.
  inputHook_ = engine_.AddFrameHook(FramePhase::Input, [this] { PumpEvents(); });
  renderSystem_ = std::make_unique<RenderSystem>(engine_, renderer_);
  presentHook_ = engine_.AddFrameHook(FramePhase::Render, [this] { Present(); });
}

// The hooks capture this, so they go first. The render system shares the renderer and is released
// before it, and the renderer is released while the context is still current, because GL objects
// can't be deleted without one. The context goes before its window, and SDL video last.
Window::~Window() {
  engine_.RemoveFrameHook(inputHook_);
  engine_.RemoveFrameHook(presentHook_);
  renderSystem_.reset();
  Cursor::SetBackend(nullptr);
  Screen::SetDisplay(nullptr);
  Application::SetOpenURLHandler(nullptr);
  Application::SetSleepTimeoutHandler(nullptr);
  SDL_GL_MakeCurrent(window_, context_);
  renderer_.reset();
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window::ListenerId Window::AddEventListener(std::function<void(const SDL_Event&)> listener) {
  // Ids count up from 1 and aren't reused, so a stale id can't remove a later listener and 0 never
  // names one.
  listeners_.push_back({nextListener_, std::move(listener)});
  return nextListener_++;
}

void Window::RemoveEventListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// minimized_ keeps these pause notices in pairs: two minimise events in a row pause once, and a
// maximise followed by a restore resumes once. Without it a plain maximise would report a resume
// that had no pause before it.
void Window::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      engine_.Quit();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      engine_.NotifyApplicationFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      engine_.NotifyApplicationFocus(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!minimized_) engine_.NotifyApplicationPause(true);
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (minimized_) engine_.NotifyApplicationPause(false);
      minimized_ = false;
      break;
    default:
      // Size changes reach the Screen when the render system polls it next.
      break;
  }
}

void Window::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) engine_.Quit();
    else if (event.type == SDL_WINDOWEVENT) HandleWindowEvent(event.window);
    else if (event.type == SDL_APP_WILLENTERBACKGROUND) engine_.NotifyApplicationPause(true);
    else if (event.type == SDL_APP_DIDENTERFOREGROUND) engine_.NotifyApplicationPause(false);
    // A listener may add or remove listeners; walk a copy.
    auto listeners = listeners_;
    // The copy is taken per event: a listener removed during this loop still gets the current
    // event, and one added starts with the next.
    for (const Listener& l : listeners) l.call(event);
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // Measured after the queue is drained, so this frame is presented at the size any resize left. A
  // 540 by 960 window at double density gives 1080 by 1920 here.
  renderer_->presentWidth = w;
  renderer_->presentHeight = h;
  // The pointer comes in window points; the input layer turns it into these pixels.
  if (InputSystem* input = InputSystem::Current()) {
    int pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &pw, &ph);
    input->SetSurfaceSize({pw, ph}, {w, h});
  }
}

void Window::Present() {
  int vsync = QualitySettings::vSyncCount();
  // swapInterval_ starts at -1, so a count of 0 or more is applied on the first frame. It is
  // stored even when SDL refuses, so the request and its message aren't repeated each frame; a
  // refusal to switch sync off isn't logged.
  if (vsync != swapInterval_) {
    if (SDL_GL_SetSwapInterval(vsync) != 0 && vsync != 0) {
      Log::Info("Window", std::string("Vertical sync unavailable: ") + SDL_GetError());
    }
    swapInterval_ = vsync;
  }
  SDL_GL_SwapWindow(window_);
}

}  // namespace engine
