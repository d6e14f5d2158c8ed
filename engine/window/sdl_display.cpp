/*
 * Answers the engine's screen and cursor requests with SDL calls. Mode and DPI queries first look
 * up the display the window is on, so their results can change when it moves. The Request methods
 * return nothing; Poll reads back the state that really resulted. The cursor part holds one SDL
 * cursor and replaces it only once a new one exists.
 */
#include "engine/window/sdl_display.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

// SDL answers a negative index on failure; the first display stands in for it.
int SdlDisplay::DisplayIndex() const { return std::max(0, SDL_GetWindowDisplayIndex(window_)); }

std::vector<Resolution> SdlDisplay::DisplayModes() const {
  std::vector<Resolution> modes;
  int display = DisplayIndex();
  // A failed count is negative, so the loop is skipped and the list stays empty.
  int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back({m.w, m.h, m.refresh_rate});
  }
  // SDL lists the largest first; the game steps from small to large.
  std::reverse(modes.begin(), modes.end());
  return modes;
}

Resolution SdlDisplay::CurrentDisplayMode() const {
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(DisplayIndex(), &m) != 0) return {};
  return {m.w, m.h, m.refresh_rate};
}

void SdlDisplay::RequestFullScreen(bool fullScreen) {
  if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning("Screen", std::string("Full-screen change refused: ") + SDL_GetError());
  }
}

void SdlDisplay::RequestResolution(int width, int height, bool fullScreen) {
  if (fullScreen) {
    SDL_DisplayMode wanted{SDL_PIXELFORMAT_UNKNOWN, width, height, 0, nullptr};
    SDL_DisplayMode closest;
    // The mode has to be set before the switch that uses it. With no close match the window keeps
    // its earlier mode and the switch is still tried.
    if (SDL_GetClosestDisplayMode(DisplayIndex(), &wanted, &closest)) SDL_SetWindowDisplayMode(window_, &closest);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
      Log::Warning("Screen", std::string("Full-screen mode refused: ") + SDL_GetError());
    }
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, width, height);
  }
}

ScreenState SdlDisplay::Poll() {
  ScreenState s;
  SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
  // A drawable of 0 by 0 is reported as 1 by 1, so a caller can divide by either side.
  s.width = std::max(1, s.width);
  s.height = std::max(1, s.height);
  s.fullScreen = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
  float ddpi = 0;
  if (SDL_GetDisplayDPI(DisplayIndex(), &ddpi, nullptr, nullptr) == 0 && ddpi > 0) s.dpi = ddpi;
  return s;
}

SdlCursor::~SdlCursor() {
  if (current_) SDL_FreeCursor(current_);
}

void SdlCursor::SetCursor(const Texture2D* texture, glm::vec2 hotSpot) {
  SDL_Cursor* next = nullptr;
  if (texture) {
    // The surface borrows these pixels without copying, so the vector must outlive it.
    std::vector<std::uint8_t> pixels = texture->EncodeRgbaTopDown();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), texture->width(), texture->height(), 32,
                                                              texture->width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
      // The hot spot must lie inside the image: x = 40 on a 32-pixel-wide texture becomes 31.
      int hx = std::clamp(static_cast<int>(std::lround(hotSpot.x)), 0, texture->width() - 1);
      int hy = std::clamp(static_cast<int>(std::lround(hotSpot.y)), 0, texture->height() - 1);
      next = SDL_CreateColorCursor(surface, hx, hy);
      SDL_FreeSurface(surface);
    }
  } else {
    next = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  }
  // On failure the previous cursor stays up and stays owned.
  if (!next) {
    // The offscreen driver has no cursors; say so once.
    if (!warned_) Log::Info("Cursor", std::string("No hardware cursor here: ") + SDL_GetError());
    warned_ = true;
    return;
  }
  // The new cursor goes up before the old one is freed, so SDL never shows a freed one.
  SDL_SetCursor(next);
  if (current_) SDL_FreeCursor(current_);
  current_ = next;
}

void SdlCursor::SetVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace engine
