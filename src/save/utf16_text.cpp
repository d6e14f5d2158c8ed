/*
 * Converts text between UTF-8 and UTF-16 without failing on bad input. Utf8ToUtf16 decodes one
 * sequence at a time and checks its bytes against their allowed ranges, while Utf16ToUtf8 joins
 * surrogate pairs into code points and hands them to AppendUtf8. Both loops advance by at least
 * one unit per round, so damaged text still comes to an end.
 */
#include "save/utf16_text.h"

namespace KWB {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // Sequence length and the allowed range of the second byte, which rules
    // out overlong forms, surrogates and code points above U+10FFFF.
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // With length 0 the result is unused.
    char32_t cp = lead & (0x7F >> length);
    int taken = 1;
    for (; length > 0 && taken < length && i + static_cast<std::size_t>(taken) < s.size(); ++taken) {
      const unsigned char next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(taken)]);
      const unsigned char lo = taken == 1 ? low : 0x80;
      const unsigned char hi = taken == 1 ? high : 0xBF;
      if (next < lo || next > hi) break;
      cp = (cp << 6) | (next & 0x3F);
    }
    // A byte that broke the loop is not skipped, so it starts the next round: E2 82 41 gives one
    // U+FFFD and then 'A'.
    i += static_cast<std::size_t>(taken);
    if (length == 0 || taken < length) {
      out.push_back(kReplacementCharacter);
    } else if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600, which splits into 0xD800 + 0x3D and 0xDC00 + 0x200, the
      // pair D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    // The bound on i + 1 is tested before the next unit is read, so a high surrogate at the very
    // end counts as unpaired.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, IsSurrogate(u) ? char32_t{kReplacementCharacter} : u);
    }
  }
  return out;
}

}  // namespace KWB
