/*
 * Loads texts by resource path and derives a resource's name from the path alone.
 */
#include "board/text_resource.h"

#include "engine/core/resources.h"

TextResource TextResource::Load(std::string_view path) {
  return TextResource{ResourceName(path), engine::Resources::LoadText(path)};
}

std::string ResourceName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // A leading dot belongs to the name: ".txt" stays whole, while "a.b.txt" becomes "a.b".
  if (dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
  return std::string(name);
}

std::optional<std::string> TextResourceLoader::GetTextContents(std::string_view filePath) {
  // Asked first, because LoadText alone would make a missing text look like an empty one.
  if (!engine::Resources::TextExists(filePath)) return std::nullopt;
  return engine::Resources::LoadText(filePath);
}
