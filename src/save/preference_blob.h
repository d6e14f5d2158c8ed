#pragma once
// The preference blob, the binary form of the preference store:
//   format byte (0), then four sections, each a 16-bit count and its entries:
//   key times (string, 64-bit UTC ticks), texts (string, string),
//   integers (string, 32-bit two's complement), floats (string, 128-bit decimal).
// Little-endian throughout, written and read bit by bit with the save bit
// writer and reader. Pure functions: the store, the save tool and tests share them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "save/decimal_form.h"

namespace KWB {

struct PreferenceFloat {
  std::string key;
  float value = 0.0f;
  DecimalBits stored;  // the decimal as read (or as it will be written)
};

struct PreferenceBlob {
  std::uint8_t formatByte = 0;
  std::vector<std::pair<std::string, std::uint64_t>> times;
  std::vector<std::pair<std::string, std::string>> strings;
  std::vector<std::pair<std::string, std::int32_t>> ints;
  std::vector<PreferenceFloat> floats;
  // Where and why reading stopped; the entries before it were read.
  std::optional<std::string> error;
  // Damage that did not stop reading: a format byte other than 0, bytes after
  // the last section. Every entry was read.
  std::vector<std::string> warnings;
};

// Counts above 65535 can't be written: the caller keeps each table below that.
std::vector<std::uint8_t> WritePreferenceBlob(const PreferenceBlob& blob);
PreferenceBlob ReadPreferenceBlob(const std::vector<std::uint8_t>& bytes);

}  // namespace KWB
