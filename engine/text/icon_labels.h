#pragma once
// The label drawn on each key cap of the icon face; empty for a plain cap.

#include <string>

namespace engine {

std::string IconLabel(char32_t c);

}  // namespace engine
