/*
 * Reads numbers and texts bit by bit from a position that moves forward with each read, so a field
 * may start in the middle of a byte. Numbers are built from ReadBit, which checks for the end of
 * the data every time. Texts are a length and then one UTF-8 sequence per unit. Bad data throws
 * SaveFormatError, bad arguments throw invalid_argument, and a failed read does not restore the
 * position.
 */
#include "save/save_file_bit_reader.h"

#include "save/utf16_text.h"

namespace KWB {
namespace {

void CheckBits(int numBits, int max) {
  if (numBits < 1 || numBits > max) throw std::invalid_argument("numBits");
}

[[noreturn]] void Invalid() { throw SaveFormatError("Invalid UTF-8 sequence."); }

}  // namespace

bool SaveFileBitReader::ReadBit() {
  if (bitsLeft() == 0) throw SaveFormatError("Read past the end of the data.");
  const std::uint8_t byte = bytes_[static_cast<std::size_t>(position_ / 8)];
  // Lowest bit first: 0x05 gives 1, 0, 1 and then five zeros.
  const bool bit = (byte >> (position_ % 8)) & 1u;
  ++position_;
  return bit;
}

std::uint32_t SaveFileBitReader::ReadUInt(int numBits) {
  CheckBits(numBits, 32);
  std::uint32_t value = 0;
  // The first bit read is the lowest, so the bytes 0x34 0x12 read as 16 bits give 0x1234.
  for (int i = 0; i < numBits; ++i) value |= static_cast<std::uint32_t>(ReadBit()) << i;
  return value;
}

std::uint64_t SaveFileBitReader::ReadULong(int numBits) {
  CheckBits(numBits, 64);
  std::uint64_t value = 0;
  for (int i = 0; i < numBits; ++i) value |= static_cast<std::uint64_t>(ReadBit()) << i;
  return value;
}

DecimalBits SaveFileBitReader::ReadDecimal(int numBits) {
  CheckBits(numBits, 128);
  std::uint32_t words[4] = {0, 0, 0, 0};
  for (int i = 0; i < numBits; ++i) words[i / 32] |= static_cast<std::uint32_t>(ReadBit()) << (i % 32);
  // The values follow the member order of DecimalBits: lo, mid, hi, flags.
  return DecimalBits{words[0], words[1], words[2], words[3]};
}

std::vector<std::uint8_t> SaveFileBitReader::ReadBits(int count) {
  if (count < 0) throw std::invalid_argument("count");
  // Rounded up: 10 bits take 2 bytes, the last 6 bits staying 0.
  std::vector<std::uint8_t> out(static_cast<std::size_t>((count + 7) / 8), 0);
  for (int i = 0; i < count; ++i) {
    if (ReadBit()) out[static_cast<std::size_t>(i / 8)] = static_cast<std::uint8_t>(out[static_cast<std::size_t>(i / 8)] | (1u << (i % 8)));
  }
  return out;
}

char16_t SaveFileBitReader::ReadChar() {
  const std::uint8_t lead = ReadByte();
  if (lead < 0x80) return lead;
  if ((lead & 0xC0) == 0x80) throw SaveFormatError("Malformed unicode format.");
  // The 1 bits after the top bit count the continuation bytes (at most 7).
  int continuation = 0;
  // For 0xE2, bits 6 and 5 are set and bit 4 is clear, which gives 2.
  for (int bit = 6; bit >= 0 && (lead >> bit) & 1u; --bit) ++continuation;
  std::uint8_t sequence[8] = {lead};
  for (int i = 1; i <= continuation; ++i) sequence[i] = ReadByte();

  if (continuation > 3) Invalid();
  // Keeps the payload bits of the lead: 0xE2 gives 2, and with 0x82 0xAC the loop builds 0x20AC.
  char32_t cp = lead & (0x7F >> (continuation + 1));
  for (int i = 1; i <= continuation; ++i) {
    if ((sequence[i] & 0xC0) != 0x80) Invalid();
    cp = (cp << 6) | (sequence[i] & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // The table refuses overlong forms: 0xC0 0x80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (cp < kSmallest[continuation] || cp > 0x10FFFF || IsSurrogate(cp)) Invalid();
  if (cp >= 0x10000) return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
  return static_cast<char16_t>(cp);
}

std::u16string SaveFileBitReader::ReadChars(int count) {
  if (count < 0) throw std::invalid_argument("count");
  std::u16string out;
  for (int i = 0; i < count; ++i) out.push_back(ReadChar());
  return out;
}

std::uint64_t SaveFileBitReader::Read7BitEncodedCount() {
  std::uint64_t value = 0;
  for (int i = 0; i < 5; ++i) {
    const std::uint8_t byte = ReadByte();
    // The low 7 bits come first: 0xAC 0x02 is 44 + (2 << 7) = 300.
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  throw SaveFormatError("A text length runs past 5 bytes.");
}

std::string SaveFileBitReader::ReadString() {
  const std::uint64_t count = Read7BitEncodedCount();
  // Every unit takes at least one byte: a larger count is damage, not text.
  if (count > bitsLeft() / 8) throw SaveFormatError("A text length is larger than the bytes left.");
  return Utf16ToUtf8(ReadChars(static_cast<int>(count)));
}

}  // namespace KWB
