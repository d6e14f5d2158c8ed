/*
 * Reads a stage file and parses it, turning each failure into one line on std::cerr and an empty
 * result, so callers need no message of their own.
 */
#include "tools/stage_files.h"

#include <exception>
#include <iostream>

#include "board/stage_parser.h"
#include "engine/core/files.h"

std::optional<std::string> ReadStageText(const std::string& path) {
  std::optional<std::string> text = engine::Files::ReadAll(path);
  if (!text) {
    std::cerr << path << ": can't be read\n";
    return std::nullopt;
  }
  // These three bytes are the UTF-8 byte-order mark.
  if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return text;
}

std::shared_ptr<StageData> ParseStageFile(const std::string& path, const std::string& name, std::string* textOut) {
  std::optional<std::string> text = ReadStageText(path);
  if (!text) return nullptr;
  try {
    auto stage = StageParser::ParseLevelData(*text, name);
    // Moved only after parsing, which still needs the text; on failure textOut stays untouched.
    if (textOut) *textOut = std::move(*text);
    return stage;
  } catch (const std::exception& e) {
    std::cerr << path << ": " << e.what() << "\n";
    return nullptr;
  }
}
