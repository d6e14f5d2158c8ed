#pragma once
// The line structure of the stage text format, shared by the parser and the
// stage validation: line splitting, white space, UTF-8 decoding (grid rows
// count characters, not bytes) and the four kinds of line.

#include <string>
#include <string_view>
#include <vector>

enum class StageLineKind { Blank, Comment, Parameter, GridRow };

namespace stage_text {

// Split at every "\n" and "\r", dropping empty pieces.
std::vector<std::string_view> SplitLines(std::string_view text);
bool IsWhiteSpace(char32_t c);
// White space removed at both ends (Unicode white space, as the format allows).
std::string_view Trim(std::string_view text);
bool IsBlank(std::string_view text);
// Code points; each byte of an invalid sequence decodes to U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// True when the text before the first ":" is, trimmed, one of the twelve keys.
bool IsParameterKey(std::string_view key);
StageLineKind Classify(std::string_view line);
// The grid rows of a text, in text order, decoded.
std::vector<std::u32string> GridRows(std::string_view text);

}  // namespace stage_text
