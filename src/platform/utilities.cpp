#include "platform/utilities.h"

#include <algorithm>
#include <cctype>

namespace KWB {

bool Utilities::IsNullOrWhiteSpace(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string Utilities::CombinePaths(std::initializer_list<std::string_view> parts) {
  std::string path;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    // An absolute part starts the path over, as the path-join rule does.
    if (part.front() == '/') {
      path = std::string(part);
      continue;
    }
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
  }
  return path;
}

}  // namespace KWB
