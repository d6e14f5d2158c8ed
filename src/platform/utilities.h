#pragma once
// The studio's small string and path helpers.

#include <initializer_list>
#include <string>
#include <string_view>

namespace KWB {

class Utilities {
 public:
  // True for the empty text or one of whitespace characters only.
  static bool IsNullOrWhiteSpace(std::string_view text);
  // Joins the parts with "/", as resource paths are written.
  static std::string CombinePaths(std::initializer_list<std::string_view> parts);
};

}  // namespace KWB
