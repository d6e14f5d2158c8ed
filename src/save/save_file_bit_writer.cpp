/*
 * Packs numbers and text into a growing byte vector, one bit at a time. Every writer ends in
 * WriteBit, so a value may start in the middle of a byte and run on into the next. Flush closes a
 * partial byte, and whatever is written after it starts on a new byte.
 */
#include "save/save_file_bit_writer.h"

#include <stdexcept>
#include <string>

#include "save/utf16_text.h"

namespace KWB {
namespace {

void CheckBits(int numBits, int max) {
  if (numBits < 1 || numBits > max) throw std::invalid_argument("numBits");
}

}  // namespace

void SaveFileBitWriter::WriteBit(bool bit) {
  if (bit) current_ = static_cast<std::uint8_t>(current_ | (1u << filled_));
  if (++filled_ == 8) {
    bytes_.push_back(current_);
    current_ = 0;
    filled_ = 0;
  }
}

void SaveFileBitWriter::WriteUInt(std::uint32_t value, int numBits) {
  CheckBits(numBits, 32);
  // On an empty writer, WriteUInt(5, 3) then WriteUInt(1, 1) adds bits 1, 0, 1, 1, leaving 13 in
  // current_ and 4 in filled_.
  for (int i = 0; i < numBits; ++i) WriteBit((value >> i) & 1u);
}

void SaveFileBitWriter::WriteULong(std::uint64_t value, int numBits) {
  CheckBits(numBits, 64);
  for (int i = 0; i < numBits; ++i) WriteBit((value >> i) & 1u);
}

void SaveFileBitWriter::WriteDecimal(const DecimalBits& value, int numBits) {
  CheckBits(numBits, 128);
  const std::uint32_t words[4] = {value.lo, value.mid, value.hi, value.flags};
  for (int i = 0; i < numBits; ++i) WriteBit((words[i / 32] >> (i % 32)) & 1u);
}

void SaveFileBitWriter::WriteBytes(const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t b : bytes) WriteUInt(b, 8);
}

void SaveFileBitWriter::WriteChar(char16_t unit) {
  std::string utf8;
  AppendUtf8(utf8, IsSurrogate(unit) ? char32_t{kReplacementCharacter} : char32_t{unit});
  WriteBytes(std::vector<std::uint8_t>(utf8.begin(), utf8.end()));
}

void SaveFileBitWriter::WriteString(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  Write7BitEncodedInt(static_cast<std::int32_t>(units.size()));
  for (char16_t u : units) WriteChar(u);
}

void SaveFileBitWriter::Write7BitEncodedInt(std::int32_t value) {
  // Unsigned, so the shift brings in zeros and a negative value ends after five bytes. 300 gives
  // 0xAC, 0x02: 44 with the high bit set, then 2.
  std::uint32_t v = static_cast<std::uint32_t>(value);
  while (v >= 0x80) {
    WriteUInt((v & 0x7F) | 0x80, 8);
    v >>= 7;
  }
  WriteUInt(v, 8);
}

void SaveFileBitWriter::Flush() {
  if (filled_ > 0) {
    bytes_.push_back(current_);
    current_ = 0;
    filled_ = 0;
  }
}

}  // namespace KWB
