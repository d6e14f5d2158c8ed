#pragma once
// Field reads that never throw: outside data with a field of the wrong type
// falls back to the default like a missing field.

#include <string>

#include <nlohmann/json.hpp>

namespace engine::input_json {

inline std::string StringOr(const nlohmann::json& object, const char* key, std::string fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

inline bool BoolOr(const nlohmann::json& object, const char* key, bool fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

inline int IntOr(const nlohmann::json& object, const char* key, int fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

}  // namespace engine::input_json
