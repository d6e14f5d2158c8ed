/*
 * Packs the preference lists into one byte array and unpacks them again. Both directions must walk
 * the sections in the same order and with the same widths, because the data has no tags or offsets
 * and one wrong width shifts everything after it. Writing relies on the caller for the limits;
 * reading reports damage in the returned blob instead of throwing SaveFormatError.
 */
#include "save/preference_blob.h"

#include "save/save_file_bit_reader.h"
#include "save/save_file_bit_writer.h"

namespace KWB {

std::vector<std::uint8_t> WritePreferenceBlob(const PreferenceBlob& blob) {
  SaveFileBitWriter writer;
  writer.WriteUInt(0, 8);
  writer.WriteUInt(static_cast<std::uint32_t>(blob.times.size()), 16);
  for (const auto& [key, ticks] : blob.times) {
    writer.WriteString(key);
    writer.WriteULong(ticks, 64);
  }
  writer.WriteUInt(static_cast<std::uint32_t>(blob.strings.size()), 16);
  for (const auto& [key, text] : blob.strings) {
    writer.WriteString(key);
    writer.WriteString(text);
  }
  writer.WriteUInt(static_cast<std::uint32_t>(blob.ints.size()), 16);
  for (const auto& [key, value] : blob.ints) {
    writer.WriteString(key);
    writer.WriteUInt(static_cast<std::uint32_t>(value), 32);
  }
  writer.WriteUInt(static_cast<std::uint32_t>(blob.floats.size()), 16);
  for (const PreferenceFloat& entry : blob.floats) {
    writer.WriteString(entry.key);
    // The decimal is made from the float at this point; entry.stored is not consulted.
    writer.WriteDecimal(DecimalForm::FromFloat(entry.value), 128);
  }
  writer.Flush();
  return writer.bytes();
}

PreferenceBlob ReadPreferenceBlob(const std::vector<std::uint8_t>& bytes) {
  PreferenceBlob blob;
  SaveFileBitReader reader(bytes);
  // Names the part being read for the error text, so it has to change before the count of each
  // section is read.
  const char* section = "format byte";
  try {
    blob.formatByte = reader.ReadByte();
    section = "key times";
    for (std::uint32_t n = reader.ReadUInt(16); n > 0; --n) {
      // The key is read in its own statement because the order in which call arguments are
      // evaluated is not fixed.
      std::string key = reader.ReadString();
      blob.times.emplace_back(std::move(key), reader.ReadULong(64));
    }
    section = "texts";
    for (std::uint32_t n = reader.ReadUInt(16); n > 0; --n) {
      std::string key = reader.ReadString();
      blob.strings.emplace_back(std::move(key), reader.ReadString());
    }
    section = "integers";
    for (std::uint32_t n = reader.ReadUInt(16); n > 0; --n) {
      std::string key = reader.ReadString();
      blob.ints.emplace_back(std::move(key), static_cast<std::int32_t>(reader.ReadUInt(32)));
    }
    section = "floats";
    for (std::uint32_t n = reader.ReadUInt(16); n > 0; --n) {
      PreferenceFloat entry;
      entry.key = reader.ReadString();
      entry.stored = reader.ReadDecimal(128);
      std::optional<float> value = DecimalForm::ToFloat(entry.stored);
      // Thrown before the push, so the bad entry is left out and the floats before it stay.
      if (!value) throw SaveFormatError("Invalid decimal.");
      entry.value = *value;
      blob.floats.push_back(std::move(entry));
    }
    // Fewer than 8 leftover bits are padding: 7 / 8 gives 0 and no warning.
    if (const std::uint64_t rest = reader.bitsLeft() / 8; rest > 0) {
      blob.warnings.push_back(std::to_string(rest) + " byte" + (rest == 1 ? "" : "s") + " follow the last section");
    }
  } catch (const SaveFormatError& e) {
    blob.error = std::string("in the ") + section + ": " + e.what();
  }
  // Placed after the catch, so a wrong format byte is listed even when a later section failed.
  if (!bytes.empty() && blob.formatByte != 0) {
    blob.warnings.insert(blob.warnings.begin(), "format byte is " + std::to_string(blob.formatByte) + ", not 0");
  }
  return blob;
}

}  // namespace KWB
