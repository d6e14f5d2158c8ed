#pragma once
// Text as the save formats see it: UTF-16 code units. Game code holds UTF-8;
// these convert between the two, replacing what can't be converted by U+FFFD.

#include <string>
#include <string_view>

namespace KWB {

inline constexpr char16_t kReplacementCharacter = u'\uFFFD';

// Each ill-formed subsequence (longest valid prefix of a sequence) gives one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates give U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);
// A code point as UTF-8 (1 to 4 bytes); the caller passes a scalar value.
void AppendUtf8(std::string& out, char32_t codePoint);

inline bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace KWB
