/*
 * Reorders UTF-8 text line by line with FriBidi: decode to code points, reorder, encode again.
 * Newlines are split off first and put back unchanged, so no line affects another.
 */
#include "engine/localization/bidi.h"

#include <fribidi.h>

#include <vector>

namespace engine {
namespace {

std::string LineToVisual(std::string_view line) {
  if (line.empty()) return {};
  // A code point takes at least one byte, so the byte count bounds the decoded length.
  std::vector<FriBidiChar> logical(line.size() + 1);
  FriBidiStrIndex length = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, line.data(),
                                                      static_cast<FriBidiStrIndex>(line.size()), logical.data());
  std::vector<FriBidiChar> visual(static_cast<std::size_t>(length) + 1);
  FriBidiParType base = FRIBIDI_PAR_RTL;
  // Zero means failure; the line is then returned as it came.
  if (!fribidi_log2vis(logical.data(), length, &base, visual.data(), nullptr, nullptr, nullptr)) {
    return std::string(line);
  }
  // UTF-8 takes at most four bytes per code point.
  std::string out(static_cast<std::size_t>(length) * 4 + 1, '\0');
  FriBidiStrIndex bytes = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, visual.data(), length, out.data());
  out.resize(static_cast<std::size_t>(bytes));
  return out;
}

}  // namespace

std::string ToVisualOrder(std::string_view logical) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = logical.find('\n', start);
    out += LineToVisual(logical.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // Text ending in a newline gets here with an empty last line, which adds nothing.
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace engine
