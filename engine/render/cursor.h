#pragma once
// The hardware pointer cursor: an image from a texture's pixels with a hot
// spot, and its visibility. The window installs a backend that turns the
// pixels into a system cursor; without one the requests are only remembered.

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/render/texture.h"

namespace engine {

enum class CursorMode : std::uint8_t { Auto, ForceSoftware };

class ICursorBackend {
 public:
  virtual ~ICursorBackend() = default;
  // A null texture restores the system's arrow. The new cursor must be in place
  // before the old one is released.
  virtual void SetCursor(const Texture2D* texture, glm::vec2 hotSpot) = 0;
  virtual void SetVisible(bool visible) = 0;
};

class Cursor {
 public:
  // The pixels are read now: later writes to the texture need another SetCursor.
  // The hot spot is in pixels from the image's top left.
  static void SetCursor(std::shared_ptr<Texture2D> texture, glm::vec2 hotSpot, CursorMode mode = CursorMode::Auto);
  static const std::shared_ptr<Texture2D>& texture();
  static glm::vec2 hotSpot();
  static bool visible();
  static void SetVisible(bool visible);
  // Number of SetCursor calls that reached the backend (tests).
  static int changeCount();

  static void SetBackend(std::shared_ptr<ICursorBackend> backend);
};

}  // namespace engine
