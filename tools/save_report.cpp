/*
 * Decodes the bytes of a save container into either a JSON picture of its contents or a list of
 * what is damaged. Dump and Check both start with ReadFile, which fills a table of blobs indexed
 * by slot and blob. The preference and progress blobs are then picked out by their fixed
 * references and decoded further. Dump also runs Check on the same bytes, so its problems are the
 * ones the check command prints. Nothing is kept between calls; each decodes the file anew.
 */
#include "tools/save_report.h"

#include <charconv>

#include "platform/console_save_helper.h"
#include "platform/game_operations.h"
#include "save/preference_blob.h"
#include "save/save_data.h"

namespace save_tool {
namespace {

using Json = nlohmann::ordered_json;
using KWB::BaseGameOperations;
using KWB::BlobPtr;
using KWB::BlobTable;
using KWB::SaveSlotRef;

struct Read {
  BlobTable table;
  KWB::ContainerReadReport report;
};

// The table is laid out from the slots before reading, so the slots passed in decide which blobs a
// report can show.
Read ReadFile(const KWB::Bytes& file, const std::vector<KWB::SaveSlot>& slots) {
  Read read{KWB::EmptyTable(slots), {}};
  KWB::ReadContainer(file, slots, -1, true, read.table, nullptr, &read.report);
  return read;
}

// Gives null for a reference outside the table. The signed indices are tested for below zero
// before the casts, which would turn -1 into a huge index.
BlobPtr BlobAt(const BlobTable& table, SaveSlotRef ref) {
  if (ref.SlotIndex < 0 || static_cast<std::size_t>(ref.SlotIndex) >= table.size()) return nullptr;
  const auto& slot = table[static_cast<std::size_t>(ref.SlotIndex)];
  if (ref.BlobIndex < 0 || static_cast<std::size_t>(ref.BlobIndex) >= slot.size()) return nullptr;
  return slot[static_cast<std::size_t>(ref.BlobIndex)];
}

// Dump and Check both take an empty text to mean that there is no progress record, and then don't
// parse it.
std::string ProgressText(const BlobTable& table) {
  BlobPtr blob = BlobAt(table, BaseGameOperations::MAIN_DATA_SLOT_REF);
  return KWB::ConsoleSaveHelper::ConvertToString(blob.get());
}

Json Preferences(const KWB::PreferenceBlob& blob) {
  Json times = Json::object(), strings = Json::object(), ints = Json::object(), floats = Json::object();
  for (const auto& [key, ticks] : blob.times) times[key] = ticks;
  for (const auto& [key, text] : blob.strings) strings[key] = text;
  for (const auto& [key, value] : blob.ints) ints[key] = value;
  // The stored decimal, which is exact, rather than the float it loads as.
  for (const KWB::PreferenceFloat& entry : blob.floats) {
    // A stored decimal with no text form is shown as 0.
    const std::string text = KWB::DecimalForm::ToText(entry.stored).value_or("0");
    double value = 0;
    // Reads the same in every locale, and leaves the 0 in place if the text is no number.
    std::from_chars(text.data(), text.data() + text.size(), value);
    floats[entry.key] = value;
  }
  return Json{{"times", times}, {"strings", strings}, {"ints", ints}, {"floats", floats}};
}

}  // namespace

Json Dump(const KWB::Bytes& file, const std::vector<KWB::SaveSlot>& slots) {
  const Read read = ReadFile(file, slots);
  Json out;
  // An empty file has no first byte, so it shows null.
  out["formatByte"] = file.empty() ? Json() : Json(file[0]);
  Json blobs = Json::array();
  for (std::size_t s = 0; s < read.table.size(); ++s) {
    for (std::size_t b = 0; b < read.table[s].size(); ++b) {
      const BlobPtr& blob = read.table[s][b];
      // An absent blob and an empty one both show length 0.
      blobs.push_back(Json{{"slot", s}, {"blob", b}, {"length", blob ? blob->size() : 0}});
    }
  }
  out["blobs"] = blobs;
  BlobPtr prefs = BlobAt(read.table, BaseGameOperations::PLAYER_PREFS_SLOT_REF);
  out["preferences"] = prefs ? Preferences(KWB::ReadPreferenceBlob(*prefs)) : Json();
  const std::string text = ProgressText(read.table);
  SaveData::Parsed progress = text.empty() ? SaveData::Parsed{} : SaveData::FromJson(text);
  // Parsed again so that the record nests as JSON in the report rather than as one escaped string.
  out["progress"] = progress.record ? Json::parse(progress.record->ToJson()) : Json();
  // The record as the game reads it may be corrected; the text as stored too.
  if (!text.empty() && (!progress.record || progress.record->ToJson() != text)) out["storedProgress"] = text;
  // The key is left out when there are no problems: the dump command takes its exit code from
  // whether it is present.
  if (std::vector<std::string> problems = Check(file, slots); !problems.empty()) out["problems"] = problems;
  return out;
}

// Lists container problems first, then preferences, then progress. A missing preference blob or an
// empty progress text adds nothing here, but a correction made while loading the progress counts
// as a problem.
std::vector<std::string> Check(const KWB::Bytes& file, const std::vector<KWB::SaveSlot>& slots) {
  const Read read = ReadFile(file, slots);
  std::vector<std::string> problems = read.report.problems;
  if (BlobPtr prefs = BlobAt(read.table, BaseGameOperations::PLAYER_PREFS_SLOT_REF)) {
    KWB::PreferenceBlob blob = KWB::ReadPreferenceBlob(*prefs);
    if (blob.error) problems.push_back("preference blob damaged " + *blob.error);
    for (const std::string& warning : blob.warnings) problems.push_back("preference blob damaged: " + warning);
  }
  const std::string text = ProgressText(read.table);
  if (!text.empty()) {
    SaveData::Parsed progress = SaveData::FromJson(text);
    if (!progress.record) problems.push_back("progress record does not parse: " + progress.error);
    for (const std::string& note : progress.corrections) problems.push_back("progress record: " + note);
  }
  return problems;
}

}  // namespace save_tool
