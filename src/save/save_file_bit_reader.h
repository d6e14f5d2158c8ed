#pragma once
// Bit-level reader of the save formats, the mirror of SaveFileBitWriter: bits
// come from each byte's bit 0 up and numbers are rebuilt lowest bit first.
// Text is strict UTF-8, one UTF-16 unit per encoded character. Every failure
// (past the end, bad UTF-8, absurd lengths) is a SaveFormatError.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "save/decimal_form.h"

namespace KWB {

class SaveFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SaveFileBitReader {
 public:
  // The bytes must outlive the reader.
  explicit SaveFileBitReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  // numBits outside 1..32 (1..64, 1..128) is an std::invalid_argument naming "numBits".
  std::uint32_t ReadUInt(int numBits);
  std::uint64_t ReadULong(int numBits);
  DecimalBits ReadDecimal(int numBits);
  std::uint8_t ReadByte() { return static_cast<std::uint8_t>(ReadUInt(8)); }
  // count bits into ceil(count / 8) bytes.
  std::vector<std::uint8_t> ReadBits(int count);
  // One UTF-8 encoded character; its first UTF-16 unit.
  char16_t ReadChar();
  std::u16string ReadChars(int count);
  // A unit count (7-bit encoded), then that many characters; as UTF-8.
  std::string ReadString();

  // Bits not yet read.
  std::uint64_t bitsLeft() const { return static_cast<std::uint64_t>(bytes_.size()) * 8 - position_; }

 private:
  bool ReadBit();
  std::uint64_t Read7BitEncodedCount();

  const std::vector<std::uint8_t>& bytes_;
  std::uint64_t position_ = 0;  // in bits
};

}  // namespace KWB
