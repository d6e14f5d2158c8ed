#pragma once
// Resources loaded by path from the content folder: text assets ("Data/Hints/x"
// -> content/Data/Hints/x.txt) and records ("KWB/KWBData" -> content/KWB/KWBData.json).
// A missing or malformed resource yields an empty result and a logged warning;
// nothing here throws.
//
// The content root is found next to the binary (or in its parent folders);
// --content-dir or GLAZEWORKS_CONTENT_DIR override it. Content made at build
// time (the generated sounds) lives in a second root, the build's own
// "content" folder; a resource missing from the first root is looked for there.
// GLAZEWORKS_GENERATED_CONTENT_DIR overrides it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

class Resources {
 public:
  static std::filesystem::path ContentRoot();
  static void SetContentRoot(std::filesystem::path root);
  // Looks for a "content" folder beside the executable and in its parents.
  static std::filesystem::path FindDefaultContentRoot();
  static std::filesystem::path GeneratedContentRoot();
  static void SetGeneratedContentRoot(std::filesystem::path root);
  // The "content" folder of the build tree holding the executable, or the
  // one beside the executable outside a build tree.
  static std::filesystem::path FindDefaultGeneratedContentRoot();

  // The file of a resource with the given extension (".wav") in the first
  // root that has it; nullopt when none has it or the path is refused.
  static std::optional<std::filesystem::path> FindFile(std::string_view path, std::string_view extension);

  // Why a resource can't be loaded, naming the path and the reason (a refused
  // path, a content folder that is missing, a file or a link loop, a missing
  // file); empty when its file is there.
  static std::string ProblemWith(std::string_view path, std::string_view extension);

  // Text asset; a leading UTF-8 byte-order mark is stripped. Empty when missing.
  static std::string LoadText(std::string_view path);
  static bool TextExists(std::string_view path);
  // Record as parsed JSON; nullopt when missing or malformed.
  static std::optional<nlohmann::json> LoadJson(std::string_view path);
  // Every record directly under a folder, by resource path, sorted by name.
  static std::vector<std::pair<std::string, nlohmann::json>> LoadAll(std::string_view folder);

  // Record converted with nlohmann's from_json; nullopt when missing or when
  // the record does not convert.
  template <typename T>
  static std::optional<T> LoadRecord(std::string_view path) {
    std::optional<nlohmann::json> json = LoadJson(path);
    if (!json) return std::nullopt;
    try {
      return json->get<T>();
    } catch (const nlohmann::json::exception& e) {
      Log::Warning("Resources", "Record " + std::string(path) + " is malformed: " + e.what());
      return std::nullopt;
    }
  }
};

}  // namespace engine
