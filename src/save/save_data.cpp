/*
 * Writes the progress record as one line of JSON and reads such text back. Reading checks the
 * nesting depth, the syntax, the top-level object and then the type of each member. The helpers
 * throw on a wrong type and FromJson turns that into an error text, so the caller gets a whole
 * record or none. For a missing member, lists come back empty and single values keep what a fresh
 * SaveData holds.
 */
#include "save/save_data.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/json_excerpt.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

// The record nests two levels (the object and its lists); anything far deeper
// is damage, refused before parsing.
constexpr int kMaxNesting = 16;

// Carries the error text from the member helpers to the catch in FromJson.
struct FormatError {
  std::string message;
};

std::int32_t ToInt32(const nlohmann::json& value, const char* member) {
  // A number written as 5.0 is a float to the parser and is refused.
  if (value.is_number_integer()) {
    // Large unsigned values need their own branch: read as signed, 18446744073709551615 would
    // become -1 and pass the range check.
    if (value.is_number_unsigned()) {
      const auto v = value.get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return static_cast<std::int32_t>(v);
    } else {
      const auto v = value.get<std::int64_t>();
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(v);
      }
    }
  }
  throw FormatError{std::string(member) + " holds " + engine::JsonExcerpt(value) + ", not a 32-bit integer"};
}

// The pointer leads into the object and is good only while that object lives unchanged.
const nlohmann::json* Member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::vector<std::string> TextList(const nlohmann::json& object, const char* name) {
  std::vector<std::string> out;
  const nlohmann::json* list = Member(object, name);
  if (!list) return out;
  if (!list->is_array()) throw FormatError{std::string(name) + " is not a list"};
  for (const nlohmann::json& item : *list) {
    if (item.is_null()) {  // no text recorded
      // The empty text holds the place, so later layouts keep the index of their level.
      out.emplace_back();
      continue;
    }
    if (!item.is_string()) throw FormatError{std::string(name) + " holds " + engine::JsonExcerpt(item) + ", not a text"};
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Unlike in TextList, a null entry is an error here, since ToInt32 takes integers only.
std::vector<std::int32_t> IntList(const nlohmann::json& object, const char* name) {
  std::vector<std::int32_t> out;
  const nlohmann::json* list = Member(object, name);
  if (!list) return out;
  if (!list->is_array()) throw FormatError{std::string(name) + " is not a list"};
  for (const nlohmann::json& item : *list) out.push_back(ToInt32(item, name));
  return out;
}

// A missing member leaves the field untouched; one that is present but null throws.
void ReadInt(const nlohmann::json& object, const char* name, std::int32_t& field) {
  if (const nlohmann::json* value = Member(object, name)) field = ToInt32(*value, name);
}

void ReadBool(const nlohmann::json& object, const char* name, bool& field) {
  const nlohmann::json* value = Member(object, name);
  if (!value) return;
  // The numbers 0 and 1 are not taken as booleans.
  if (!value->is_boolean()) throw FormatError{std::string(name) + " holds " + engine::JsonExcerpt(*value) + ", not true or false"};
  field = value->get<bool>();
}

}  // namespace

std::string SaveData::ToJson() const {
  // The ordered type keeps the members in the order they are assigned; plain nlohmann::json would
  // sort them by name.
  OrderedJson j;
  j["visitedLevels"] = visitedLevels;
  j["completedLevels"] = completedLevels;
  j["completedLevelsLayouts"] = completedLevelsLayouts;
  j["completedLevelsIterations"] = completedLevelsIterations;
  j["currentWorld"] = currentWorld;
  j["currentStage"] = currentStage;
  j["totalNumberOfDonutsDelivered"] = totalNumberOfDonutsDelivered;
  j["completedAchievements"] = completedAchievements;
  j["isNewSave"] = isNewSave;
  j["hasSeenOutro"] = hasSeenOutro;
  // Invalid UTF-8 in a text is written as U+FFFD rather than failing the save.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SaveData::Parsed SaveData::FromJson(std::string_view text) {
  Parsed parsed;
  if (!engine::JsonNestingWithin(text, kMaxNesting)) {
    parsed.error = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
    return parsed;
  }
  // The false turns parse exceptions off; a syntax error gives a discarded value instead.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    parsed.error = "not JSON";
    return parsed;
  }
  if (!j.is_object()) {
    parsed.error = "not a JSON object";
    return parsed;
  }
  try {
    // Filled locally and moved out last, so a throw halfway leaves the record empty.
    SaveData data;
    data.visitedLevels = TextList(j, "visitedLevels");
    data.completedLevels = TextList(j, "completedLevels");
    data.completedLevelsLayouts = TextList(j, "completedLevelsLayouts");
    data.completedLevelsIterations = IntList(j, "completedLevelsIterations");
    ReadInt(j, "currentWorld", data.currentWorld);
    ReadInt(j, "currentStage", data.currentStage);
    ReadInt(j, "totalNumberOfDonutsDelivered", data.totalNumberOfDonutsDelivered);
    for (std::int32_t number : IntList(j, "completedAchievements")) {
      // With LastAchievement at 77, 77 is kept and 78 or -1 is dropped with a note, while an entry
      // that is no 32-bit integer fails the whole record.
      if (number < 0 || number > LastAchievement) {
        parsed.corrections.push_back("achievement " + std::to_string(number) + " does not exist; dropped");
        continue;
      }
      data.completedAchievements.push_back(number);
    }
    ReadBool(j, "isNewSave", data.isNewSave);
    ReadBool(j, "hasSeenOutro", data.hasSeenOutro);
    parsed.record = std::move(data);
  } catch (const FormatError& e) {
    // Corrections noted before the throw stay in the result beside the error.
    parsed.error = e.message;
  }
  return parsed;
}
