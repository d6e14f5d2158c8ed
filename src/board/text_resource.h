#pragma once
// A stage text as a named resource: the text and the resource's own name (its
// file name without folder or extension), which is the name a stage is parsed
// under. Loaded through the engine's resources, so a missing text is empty
// and logged, never an exception.

#include <optional>
#include <string>
#include <string_view>

struct TextResource {
  std::string name;
  std::string text;

  // "Data/Stages/Stage_1_1" -> name "Stage_1_1" and the text of content/Data/Stages/Stage_1_1.txt.
  static TextResource Load(std::string_view path);
};

// The file name of a resource path without folder or extension.
std::string ResourceName(std::string_view path);

class TextResourceLoader {
 public:
  TextResourceLoader() = delete;
  // The text at `filePath`, or nullopt when there is no such resource.
  static std::optional<std::string> GetTextContents(std::string_view filePath);
};
