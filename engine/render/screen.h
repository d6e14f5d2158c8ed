#pragma once
// The screen the game draws to: its size in pixels, safe area, the display's
// modes and full-screen mode. Requests (SetResolution, SetFullScreen) go to the
// display backend; the size they lead to is reported from the next frame on,
// when the render system refreshes the screen at the start of the frame.
//
// Without a window the NullDisplay stands in: tests set its reported modes and
// size directly.

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 0;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What a display backend reports at the start of a frame.
struct ScreenState {
  int width = 540;
  int height = 960;
  bool fullScreen = false;
  // In pixels from the bottom left; the whole screen when empty.
  Rect safeArea;
  float dpi = 96.0f;
};

class IDisplay {
 public:
  virtual ~IDisplay() = default;
  // The display's modes in the system's order, one per size and refresh rate.
  virtual std::vector<Resolution> DisplayModes() const = 0;
  // The display's own mode (the desktop), not the window's.
  virtual Resolution CurrentDisplayMode() const = 0;
  virtual void RequestFullScreen(bool fullScreen) = 0;
  virtual void RequestResolution(int width, int height, bool fullScreen) = 0;
  virtual ScreenState Poll() = 0;
};

// A display without hardware: requests take effect at the next Poll.
class NullDisplay final : public IDisplay {
 public:
  std::vector<Resolution> modes{{540, 960, 60}};
  Resolution displayMode{1080, 1920, 60};
  ScreenState state;

  std::vector<Resolution> DisplayModes() const override { return modes; }
  Resolution CurrentDisplayMode() const override { return displayMode; }
  void RequestFullScreen(bool fullScreen) override { pending_.fullScreen = fullScreen; hasPending_ = true; }
  void RequestResolution(int width, int height, bool fullScreen) override;
  ScreenState Poll() override;

 private:
  ScreenState pending_;
  bool hasPending_ = false;
};

class Screen {
 public:
  static int width();
  static int height();
  static bool fullScreen();
  static float dpi();
  static Rect safeArea();
  // The display's modes as the system reports them (sizes may repeat with
  // other refresh rates).
  static std::vector<Resolution> resolutions();
  static Resolution currentResolution();

  static void SetFullScreen(bool fullScreen);
  // Ignored with a warning when either side is not positive.
  static void SetResolution(int width, int height, bool fullScreen);

  // The display backend; a NullDisplay when none is installed. Returns the
  // previous one.
  static std::shared_ptr<IDisplay> SetDisplay(std::shared_ptr<IDisplay> display);
  static IDisplay& display();
  // Reads the backend's state; the render system calls it at the start of each frame.
  static void Refresh();
};

}  // namespace engine
