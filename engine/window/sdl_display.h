/*
 * Adapts SDL to the engine's display and cursor interfaces.
 */
#pragma once
// Screen and cursor backends over an SDL window.

#include <SDL.h>

#include "engine/render/cursor.h"
#include "engine/render/screen.h"

namespace engine {

class SdlDisplay final : public IDisplay {
 public:
  explicit SdlDisplay(SDL_Window* window) : window_(window) {}
  std::vector<Resolution> DisplayModes() const override;
  Resolution CurrentDisplayMode() const override;
  void RequestFullScreen(bool fullScreen) override;
  void RequestResolution(int width, int height, bool fullScreen) override;
  ScreenState Poll() override;

 private:
  int DisplayIndex() const;
  // Borrowed: this class never destroys it, so the window must outlive the display.
  SDL_Window* window_;
};

class SdlCursor final : public ICursorBackend {
 public:
  ~SdlCursor() override;
  void SetCursor(const Texture2D* texture, glm::vec2 hotSpot) override;
  void SetVisible(bool visible) override;

 private:
  // Owned; null until a SetCursor call succeeds, then freed on replacement or destruction.
  SDL_Cursor* current_ = nullptr;
  bool warned_ = false;
};

}  // namespace engine
