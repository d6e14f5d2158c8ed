/*
 * Answers questions about the screen from one cached ScreenState and passes requests on to the
 * installed display. The cache changes only in Refresh, which polls the display, so size and safe
 * area agree with each other between two refreshes. Mode lists bypass the cache and are asked of
 * the display directly.
 */
#include "engine/render/screen.h"

#include "engine/core/log.h"

namespace engine {
namespace {
struct ScreenGlobals {
  std::shared_ptr<IDisplay> display = std::make_shared<NullDisplay>();
  ScreenState state;
};
ScreenGlobals& Globals() {
  // Built on first use, so it is ready even for a call made during static initialisation.
  static ScreenGlobals globals;
  return globals;
}
}  // namespace

void NullDisplay::RequestResolution(int width, int height, bool fullScreen) {
  pending_.width = width;
  pending_.height = height;
  pending_.fullScreen = fullScreen;
  hasPending_ = true;
}

ScreenState NullDisplay::Poll() {
  if (hasPending_) {
    state.width = pending_.width;
    state.height = pending_.height;
    state.fullScreen = pending_.fullScreen;
    // The old safe area belonged to the old size; an empty one makes Screen::safeArea report the
    // whole new screen.
    state.safeArea = {};
    hasPending_ = false;
  }
  // The next request starts from the state just reported. RequestFullScreen sets only the flag,
  // yet Poll copies width and height with it, so these must already hold the current size.
  pending_ = state;
  return state;
}

int Screen::width() { return Globals().state.width; }
int Screen::height() { return Globals().state.height; }
bool Screen::fullScreen() { return Globals().state.fullScreen; }
float Screen::dpi() { return Globals().state.dpi; }

Rect Screen::safeArea() {
  const ScreenState& s = Globals().state;
  if (s.safeArea.width <= 0 || s.safeArea.height <= 0) {
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  }
  return s.safeArea;
}

std::vector<Resolution> Screen::resolutions() { return Globals().display->DisplayModes(); }
Resolution Screen::currentResolution() { return Globals().display->CurrentDisplayMode(); }

void Screen::SetFullScreen(bool fullScreen) { Globals().display->RequestFullScreen(fullScreen); }

void Screen::SetResolution(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) {
    Log::Warning("Screen", "Ignored a resolution of " + std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  Globals().display->RequestResolution(width, height, fullScreen);
}

std::shared_ptr<IDisplay> Screen::SetDisplay(std::shared_ptr<IDisplay> display) {
  // The move leaves the global pointer null until the next line fills it, and Refresh dereferences
  // it, so this order matters. Refreshing at once keeps the cache from describing the previous
  // display.
  auto previous = std::move(Globals().display);
  Globals().display = display ? std::move(display) : std::make_shared<NullDisplay>();
  Refresh();
  return previous;
}

IDisplay& Screen::display() { return *Globals().display; }

void Screen::Refresh() { Globals().state = Globals().display->Poll(); }

}  // namespace engine
