#pragma once
// Right-to-left text (Arabic, Hebrew) is stored in logical order; the text
// layout draws left to right, so lines are reordered into visual order first.

#include <string>
#include <string_view>

namespace engine {

// Each line of UTF-8 text in visual order, base direction right to left.
// Invalid UTF-8 comes back unchanged.
std::string ToVisualOrder(std::string_view logical);

}  // namespace engine
