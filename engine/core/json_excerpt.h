#pragma once
// Bounded views of outside JSON for messages and checks. nlohmann's dump() and
// copies recurse through a value, so a deeply nested record would overflow
// the stack: messages name a value's kind instead, and readers can refuse a
// text that nests deeper than their format ever does before parsing it.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Scalars as JSON text (a text cut to maxLength bytes, with "..."); lists and
// objects by kind and size: "a list of 3 items", "an object of 1 member".
inline std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxLength = 40) {
  auto count = [](std::size_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
  };
  if (value.is_array()) return "a list of " + count(value.size(), "item");
  if (value.is_object()) return "an object of " + count(value.size(), "member");
  constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() <= maxLength) return value.dump(-1, ' ', false, kReplace);
    return nlohmann::json(text.substr(0, maxLength)).dump(-1, ' ', false, kReplace) + "...";
  }
  return value.dump(-1, ' ', false, kReplace);  // a number, a boolean or null
}

// True when no list or object in the text lies more than maxDepth levels deep
// (the outermost value is level 1). Brackets inside strings don't count; the
// text need not be valid JSON.
inline bool JsonNestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (c == '"') {
      // Skip the string: to the next quote not escaped by an odd run of backslashes.
      for (;;) {
        const std::size_t quote = text.find('"', i);
        if (quote == std::string_view::npos) return true;
        std::size_t run = quote;
        while (run > i && text[run - 1] == '\\') --run;
        i = quote + 1;
        if ((quote - run) % 2 == 0) break;
      }
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return true;
}

}  // namespace engine
