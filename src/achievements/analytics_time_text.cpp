/*
 * Turns a length in seconds and a UTC tick count into text. Both work in whole 100 ns ticks. The
 * time stamp also needs a locale, which is looked up from the environment and held in a cache that
 * belongs to this code alone.
 */
#include "achievements/analytics_time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 1970-01-01 in ticks since 0001-01-01.
constexpr std::int64_t kUnixEpochTicks = 719'162LL * 86'400 * kTicksPerSecond;

std::string TimeLocaleName() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(var);
    // An empty variable counts as unset, so the next one in the list is tried.
    if (value && *value) return value;
  }
  return "C";
}

// Building a named locale reads the system's locale files, so the last one is
// kept for as long as the environment names it.
const std::locale& TimeLocale() {
  static std::string cachedName;
  static std::locale cached = std::locale::classic();
  std::string name = TimeLocaleName();
  if (name == cachedName) return cached;
  // The name is stored before the locale is built, so one that is not installed is tried once and
  // not at every stamp. The classic locale goes in first for the same reason: a failure must not
  // leave the previous locale under the new name.
  cachedName = name;
  cached = std::locale::classic();
  if (name != "C" && name != "POSIX") {
    try {
      cached = std::locale(name.c_str());
    } catch (const std::runtime_error&) {
      // Not installed: the C form.
    }
  }
  return cached;
}

}  // namespace

std::string FormatTimeSpan(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  // Beyond about 29,000 years the ticks would overflow; no run lasts that long.
  seconds = std::clamp(seconds, -9.0e11, 9.0e11);
  // For 3661.5 seconds this is 36,615,000,000 ticks: 3661 whole seconds and a fraction of
  // 5,000,000, written "01:01:01.5000000". 90061 seconds gives "1.01:01:01".
  std::int64_t ticks = std::llround(seconds * kTicksPerSecond);
  bool negative = ticks < 0;
  // The sign is taken off first, so that the divisions and remainders below work on a positive
  // count.
  std::uint64_t t = negative ? static_cast<std::uint64_t>(-ticks) : static_cast<std::uint64_t>(ticks);
  std::uint64_t fraction = t % kTicksPerSecond;
  std::uint64_t whole = t / kTicksPerSecond;
  std::uint64_t days = whole / 86'400;
  unsigned hours = static_cast<unsigned>(whole / 3'600 % 24);
  unsigned minutes = static_cast<unsigned>(whole / 60 % 60);
  unsigned secs = static_cast<unsigned>(whole % 60);
  char buffer[64];
  int n = 0;
  if (negative) buffer[n++] = '-';
  if (days > 0) n += std::snprintf(buffer + n, sizeof buffer - n, "%llu.", static_cast<unsigned long long>(days));
  n += std::snprintf(buffer + n, sizeof buffer - n, "%02u:%02u:%02u", hours, minutes, secs);
  if (fraction > 0) std::snprintf(buffer + n, sizeof buffer - n, ".%07llu", static_cast<unsigned long long>(fraction));
  return buffer;
}

std::string FormatLocalTimestamp(std::int64_t utcTicks) {
  std::time_t seconds = static_cast<std::time_t>((utcTicks - kUnixEpochTicks) / kTicksPerSecond);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  std::ostringstream out;
  // Only this stream gets the locale; the process keeps its own.
  out.imbue(TimeLocale());
  out << std::put_time(&local, "%x %X");
  return out.str();
}
