/*
 * Remembers the cursor's image, hot spot and visibility in one static state and passes changes on
 * to a backend when there is one, so a backend installed late can catch up.
 */
#include "engine/render/cursor.h"

namespace engine {
namespace {
struct CursorState {
  std::shared_ptr<Texture2D> texture;
  glm::vec2 hotSpot{0.0f};
  bool visible = true;
  int changes = 0;
  std::shared_ptr<ICursorBackend> backend;
};
// Built on first use, so calls made during static initialisation find it ready.
CursorState& State() {
  static CursorState s;
  return s;
}
}  // namespace

void Cursor::SetCursor(std::shared_ptr<Texture2D> texture, glm::vec2 hotSpot, CursorMode) {
  CursorState& s = State();
  // The backend gets the new image while the old texture is still alive.
  if (s.backend) s.backend->SetCursor(texture.get(), hotSpot);
  s.texture = std::move(texture);
  s.hotSpot = hotSpot;
  ++s.changes;
}

const std::shared_ptr<Texture2D>& Cursor::texture() { return State().texture; }
glm::vec2 Cursor::hotSpot() { return State().hotSpot; }
bool Cursor::visible() { return State().visible; }

void Cursor::SetVisible(bool visible) {
  State().visible = visible;
  if (State().backend) State().backend->SetVisible(visible);
}

int Cursor::changeCount() { return State().changes; }

void Cursor::SetBackend(std::shared_ptr<ICursorBackend> backend) {
  CursorState& s = State();
  s.backend = std::move(backend);
  if (s.backend) {
    // With no remembered texture the new backend keeps its own cursor; visibility is passed on
    // either way.
    if (s.texture) s.backend->SetCursor(s.texture.get(), s.hotSpot);
    s.backend->SetVisible(s.visible);
  }
}

}  // namespace engine
