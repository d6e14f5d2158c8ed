/*
 * Reads stage text by lines and by code points. Classify tries blank, comment and parameter in
 * turn and calls whatever is left a grid row, so no line is refused here. White space tests go
 * through DecodeAt, so blanks of several bytes are recognised and an invalid byte counts as a
 * visible character. The string views returned point into the caller's text, which must outlive
 * them, while DecodeUtf8 and GridRows return their own storage.
 */
#include "board/stage_text.h"

#include <algorithm>
#include <array>

namespace stage_text {
namespace {

// Compared exactly, case included. Each key also needs its branch in ParseStageParameter.
constexpr std::array<std::string_view, 12> kKeys = {
    "UsesReversedConveyors", "NotSkippable", "IncludedInDemo",   "ForceLandscape",
    "TutorialType",          "LandscapeException", "BlankSpacesBetweenNewDonuts", "SpawnSet",
    "WinOrder",              "EndPointTypes", "TeleportIds",     "StartingPoint",
};

// Decodes one code point at `pos` and advances it; invalid input gives U+FFFD
// and advances one byte.
char32_t DecodeAt(std::string_view text, std::size_t& pos) {
  // `pos` must be inside the text. The cast matters where char is signed: bytes from 0x80 up would
  // otherwise be negative and pass for ASCII.
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    ++pos;
    return U'\uFFFD';
  }
  // The text ends inside the sequence.
  if (pos + length > text.size()) {
    ++pos;
    return U'\uFFFD';
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      // Moving on by only one byte lets the next byte start a character of its own: E2 41 42 gives
      // U+FFFD, "A", "B".
      ++pos;
      return U'\uFFFD';
    }
    // Each further byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 41 = 233, U+00E9.
    value = (value << 6) | (next & 0x3F);
  }
  // The smallest value that needs each length, indexed by length. It refuses overlong forms such
  // as C0 AF, which would otherwise decode to "/".
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return U'\uFFFD';
  }
  pos += length;
  return value;
}

// Byte length of the white space run at the start (forward) of text.
std::size_t LeadingWhiteSpace(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Decoding moves a copy, so pos stays at the end of the run when a visible character follows.
    std::size_t next = pos;
    if (!IsWhiteSpace(DecodeAt(text, next))) break;
    pos = next;
  }
  return pos;
}

}  // namespace

// "\r\n" makes an empty piece between its two characters, which is dropped with the empty lines.
// Positions in the result are therefore not line numbers of the text.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) lines.push_back(text.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view Trim(std::string_view text) {
  text.remove_prefix(LeadingWhiteSpace(text));
  // Trailing: walk code points and remember where the last non-blank one ended.
  std::size_t pos = 0;
  std::size_t end = 0;
  while (pos < text.size()) {
    const char32_t c = DecodeAt(text, pos);
    if (!IsWhiteSpace(c)) end = pos;
  }
  return text.substr(0, end);
}

bool IsBlank(std::string_view text) { return LeadingWhiteSpace(text) == text.size(); }

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(DecodeAt(text, pos));
  return out;
}

bool IsParameterKey(std::string_view key) { return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end(); }

// The order matters: the blank test makes front() valid, and a comment that contains a key stays a
// comment. Only a ";" in the very first byte starts a comment. A colon after an unknown key leaves
// the line a grid row.
StageLineKind Classify(std::string_view line) {
  if (IsBlank(line)) return StageLineKind::Blank;
  if (line.front() == ';') return StageLineKind::Comment;
  const std::size_t colon = line.find(':');
  if (colon != std::string_view::npos && IsParameterKey(Trim(line.substr(0, colon)))) {
    return StageLineKind::Parameter;
  }
  return StageLineKind::GridRow;
}

std::vector<std::u32string> GridRows(std::string_view text) {
  std::vector<std::u32string> rows;
  for (std::string_view line : SplitLines(text)) {
    if (Classify(line) == StageLineKind::GridRow) rows.push_back(DecodeUtf8(line));
  }
  return rows;
}

}  // namespace stage_text
