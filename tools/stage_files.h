#pragma once
// Reading stage texts for the stage tool's commands. Errors go to stderr,
// named by the file, and the caller gets nothing.

#include <memory>
#include <optional>
#include <string>

struct StageData;

// The file's text without a leading byte-order mark.
std::optional<std::string> ReadStageText(const std::string& path);
// The parsed stage; the text read is stored in textOut when given.
std::shared_ptr<StageData> ParseStageFile(const std::string& path, const std::string& name,
                                          std::string* textOut = nullptr);
