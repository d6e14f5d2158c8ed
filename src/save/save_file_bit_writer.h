#pragma once
// Bit-level writer of the save formats. Bits fill each byte from bit 0 up; a
// number written with n bits gives its bits 0..n-1, lowest first. Text goes out
// as UTF-16 code units, each encoded as UTF-8 on its own.

#include <cstdint>
#include <string_view>
#include <vector>

#include "save/decimal_form.h"

namespace KWB {

class SaveFileBitWriter {
 public:
  // numBits outside 1..32 (1..64, 1..128) is an std::invalid_argument naming "numBits".
  void WriteUInt(std::uint32_t value, int numBits);
  void WriteULong(std::uint64_t value, int numBits);
  // Bits of lo, mid, hi, flags in that order.
  void WriteDecimal(const DecimalBits& value, int numBits);
  void WriteBytes(const std::vector<std::uint8_t>& bytes);
  void WriteByte(std::uint8_t byte) { WriteUInt(byte, 8); }
  // One UTF-16 unit as UTF-8 (1 to 3 bytes); a lone surrogate becomes U+FFFD.
  void WriteChar(char16_t unit);
  // UTF-8 text: its UTF-16 unit count (7-bit encoded), then each unit.
  void WriteString(std::string_view utf8);
  // 7 bits per byte, lowest group first, 0x80 on every byte but the last.
  void Write7BitEncodedInt(std::int32_t value);
  // Emits a last partial byte, high bits 0.
  void Flush();

  // The whole bytes written so far; a partial byte shows only after Flush.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void WriteBit(bool bit);
  std::vector<std::uint8_t> bytes_;
  std::uint8_t current_ = 0;
  int filled_ = 0;
};

}  // namespace KWB
