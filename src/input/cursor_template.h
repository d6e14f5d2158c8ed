#pragma once
// The board cursor's template: a frame around the cell with four material
// slots (0 belt, 1 base, 2 metal, 3 belt bed), a selection highlight under
// it, and the create and delete indicators above it, with the CursorManager
// on its root wired to those parts. Like every board view its root has its
// pivot at the cell's lower-left corner and covers [x, x + 1) x [y, y + 1);
// the turned part sits at the cell's middle. The board faces -z.

namespace CursorTemplate {

inline constexpr const char* Name = "Board/Cursor";

// Registers the template once (later calls do nothing).
void Register();

}  // namespace CursorTemplate
