#pragma once
// Text forms of times in the analytics: the run time as a time span and the
// relay's local time stamp. Neither touches the process locale, which the
// save formats and the stage parser rely on being "C".

#include <cstdint>
#include <string>

// [-][d.]hh:mm:ss[.fffffff]: days and the seven-digit fraction only when present.
std::string FormatTimeSpan(double seconds);

// The local date and time of a UTC stamp (100 ns ticks since 0001-01-01) as
// "%x %X" of the time locale named by LC_ALL, LC_TIME or LANG; the "C" form
// when none is set or that locale is not installed. Main thread.
std::string FormatLocalTimestamp(std::int64_t utcTicks);
