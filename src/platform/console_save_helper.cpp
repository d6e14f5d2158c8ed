/*
 * Moves save data between one flat byte string and a table of blobs held in a single
 * function-local state. Raw bytes enter through SetLastReadsFromRawData, which has ReadContainer
 * fill the shared table; single blobs are then swapped or fetched by index, and
 * ConcatinateDataSaves turns the table back into bytes. The byte string carries no slot or blob
 * counts, so reader and writer must use the same slot configuration or the lengths are read at the
 * wrong places. ReadContainer, WriteContainer and EmptyTable leave the shared state alone and work
 * only on what they are given.
 */
#include "platform/console_save_helper.h"

#include "engine/core/log.h"

namespace KWB {
namespace {

struct State {
  bool built = false;
  std::vector<SaveSlot> slots;
  BlobTable table;
  ContainerReadReport report;
};

State& S() {
  static State s;
  return s;
}

// Built from the configuration on first use.
State& Table() {
  State& s = S();
  // The configuration is consulted once. The table keeps that shape until ResetForTests, whatever
  // the configuration says later.
  if (!s.built) {
    s.built = true;
    const BaseRuntimeConfig* config = BaseRuntimeConfig::Get();
    s.slots = config ? config->SaveSlots : BaseRuntimeConfig::BuildDefault().SaveSlots;
    s.table = EmptyTable(s.slots);
  }
  return s;
}

// The caller must make sure that four bytes exist from `at` on. For example 2C 01 00 00 gives 300,
// and FF FF FF FF gives -1.
std::int32_t ReadInt32(const Bytes& bytes, std::size_t at) {
  std::uint32_t v = static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                    static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  return static_cast<std::int32_t>(v);
}

void WriteInt32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

bool InRange(const BlobTable& table, int slot, int blob) {
  // The signs are tested before the casts, because a negative index would become a huge size_t.
  // The slot is checked before it is used to index the table.
  return slot >= 0 && static_cast<std::size_t>(slot) < table.size() && blob >= 0 &&
         static_cast<std::size_t>(blob) < table[static_cast<std::size_t>(slot)].size();
}

}  // namespace

bool ConsoleSaveHelper::HasReadDataForCurrentUser = false;

BlobTable EmptyTable(const std::vector<SaveSlot>& slots) {
  BlobTable table;
  // A negative BlobCount gives a slot with no entries; otherwise each entry starts as null.
  for (const SaveSlot& slot : slots) table.emplace_back(static_cast<std::size_t>(std::max(0, slot.BlobCount)));
  return table;
}

void ReadContainer(const Bytes& bytes, const std::vector<SaveSlot>& slots, int slotNumber, bool fromLocal,
                   BlobTable& table, bool* anyData, ContainerReadReport* report) {
  auto problem = [&](std::string text) {
    if (report) report->problems.push_back(std::move(text));
  };
  if (bytes.empty()) return;
  // A different format byte is only reported; the rest is still read in the one known layout.
  if (bytes[0] != 0) problem("format byte is " + std::to_string(bytes[0]) + ", not 0");
  std::uint64_t cursor = 1;
  bool truncated = false;
  for (std::size_t s = 0; s < slots.size() && s < table.size(); ++s) {
    // A skipped slot consumes no bytes. With a slot number, the input must therefore hold that
    // slot alone, as WriteContainer writes it for the same number.
    if (slotNumber != -1 && static_cast<int>(s) != slotNumber) continue;
    for (std::size_t b = 0; b < table[s].size(); ++b) {
      std::int64_t length = 0;
      // Input that ends exactly between two blobs leaves length at 0, so the remaining blobs read
      // as none without a problem being noted. One to three leftover bytes count as truncation.
      if (!truncated && cursor + 4 <= bytes.size()) {
        length = ReadInt32(bytes, static_cast<std::size_t>(cursor));
        cursor += 4;
      } else if (!truncated && cursor < bytes.size()) {
        problem("the file ends inside the length of slot " + std::to_string(s) + " blob " + std::to_string(b));
        truncated = true;
      }
      if (length <= 0) {
        if (length < 0) problem("slot " + std::to_string(s) + " blob " + std::to_string(b) + " has a negative length");
        // Clearing the entry drops what an earlier read or SetLastDataRead left there.
        table[s][b] = nullptr;
        continue;
      }
      // The sum is 64-bit, so a large length can't wrap round the check. With 12 bytes, the cursor
      // at 5 and a length of 10, 15 exceeds 12 and the report says that 7 remain.
      if (cursor + static_cast<std::uint64_t>(length) > bytes.size()) {
        // The blob runs past the end: it and every later blob read as none.
        problem("slot " + std::to_string(s) + " blob " + std::to_string(b) + " claims " + std::to_string(length) +
                " bytes, only " + std::to_string(bytes.size() - cursor) + " remain");
        table[s][b] = nullptr;
        truncated = true;
        cursor = bytes.size();
        continue;
      }
      if (anyData) *anyData = true;
      // A slot that ignores cloud reads keeps its present entry here, yet anyData is already set
      // and the cursor still moves past the blob, so that the next length is found.
      if (!(slots[s].IgnoreCloudReads && !fromLocal)) {
        auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(cursor);
        table[s][b] = std::make_shared<const Bytes>(begin, begin + static_cast<std::ptrdiff_t>(length));
      }
      cursor += static_cast<std::uint64_t>(length);
    }
  }
  if (slotNumber == -1 && cursor < bytes.size()) {
    problem(std::to_string(bytes.size() - cursor) + " bytes follow the last blob");
  }
}

// A slot holding AA BB and a null blob becomes 00, 02 00 00 00 AA BB, 00 00 00 00: 11 bytes. An
// empty blob is written just like a null one, so it reads back as null.
Bytes WriteContainer(const BlobTable& table, int slotNumber) {
  Bytes out;
  out.push_back(0);
  for (std::size_t s = 0; s < table.size(); ++s) {
    if (slotNumber != -1 && static_cast<int>(s) != slotNumber) continue;
    for (const BlobPtr& blob : table[s]) {
      WriteInt32(out, blob ? static_cast<std::uint32_t>(blob->size()) : 0u);
      if (blob) out.insert(out.end(), blob->begin(), blob->end());
    }
  }
  return out;
}

void ConsoleSaveHelper::SetLastReadsFromRawData(const Bytes* bytes, int slotNumber, bool fromLocal) {
  // Null leaves the table and the last report as they were. Empty input does clear the report, but
  // ReadContainer returns before it touches the table.
  if (!bytes) return;
  State& s = Table();
  s.report = {};
  bool anyData = false;
  ReadContainer(*bytes, s.slots, slotNumber, fromLocal, s.table, &anyData, &s.report);
  if (anyData) HasReadDataForCurrentUser = true;
  for (const std::string& p : s.report.problems) engine::Log::Error("Save", "Save container is damaged: " + p);
}

Bytes ConsoleSaveHelper::ConcatinateDataSaves(int slotNumber) { return WriteContainer(Table().table, slotNumber); }

// Passing null for an address in range clears that blob.
void ConsoleSaveHelper::SetLastDataRead(BlobPtr bytes, int slot, int blob) {
  State& s = Table();
  if (!InRange(s.table, slot, blob)) {
    engine::Log::Warning("Save", "No blob slot=" + std::to_string(slot) + " blob=" + std::to_string(blob));
    return;
  }
  s.table[static_cast<std::size_t>(slot)][static_cast<std::size_t>(blob)] = std::move(bytes);
}

BlobPtr ConsoleSaveHelper::GetLastDataRead(int slot, int blob) {
  State& s = Table();
  // Callers can't tell an address out of range from a blob without data; both give null.
  if (!InRange(s.table, slot, blob)) return nullptr;
  return s.table[static_cast<std::size_t>(slot)][static_cast<std::size_t>(blob)];
}

Bytes ConsoleSaveHelper::ConvertFromString(const std::optional<std::string>& text) {
  Bytes out;
  if (!text) return out;
  // One "?" per UTF-16 unit above ASCII, as the text's characters count: a
  // character beyond the basic plane is two, and each broken byte is one.
  const std::string& s = *text;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // C0, C1 and F5 upwards never start a valid UTF-8 sequence, so they get length 0 and are
    // handled as broken bytes.
    std::size_t length = c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    bool whole = length > 0 && i + length <= s.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      whole = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    }
    // Only the one byte is consumed, so decoding resumes at the next. C3 A9 gives a single "?",
    // while C3 followed by "a" gives "?a".
    if (!whole) {
      out.push_back('?');
      ++i;
      continue;
    }
    out.push_back('?');
    if (length == 4) out.push_back('?');
    i += length;
  }
  return out;
}

std::string ConsoleSaveHelper::ConvertToString(const Bytes* bytes) {
  std::string out;
  if (!bytes) return out;
  out.reserve(bytes->size());
  for (std::uint8_t b : *bytes) out.push_back(b < 0x80 ? static_cast<char>(b) : '?');
  return out;
}

const ContainerReadReport& ConsoleSaveHelper::lastReadReport() { return Table().report; }
const std::vector<SaveSlot>& ConsoleSaveHelper::slots() { return Table().slots; }

void ConsoleSaveHelper::ResetForTests() {
  S() = State{};
  HasReadDataForCurrentUser = false;
}

}  // namespace KWB
