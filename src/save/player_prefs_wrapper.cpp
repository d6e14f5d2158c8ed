/*
 * Keeps preferences in memory as three typed tables and one table of set times, and moves them to
 * and from the save container as a single blob. Setters pass one admission check and stamp the
 * time. Loading and importing decode a blob and put each entry through the merge rule of its key,
 * then write through the same setters, so merge rules have to be set before a load. Save and load
 * remember the blob they exchanged, which later tells whether the container still holds what the
 * store knows.
 */
#include "save/player_prefs_wrapper.h"

#include <cmath>
#include <limits>
#include <map>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "platform/android_helper.h"
#include "platform/console_helper.h"
#include "save/decimal_form.h"
#include "save/preference_blob.h"
#include "save/save_services.h"

namespace KWB {
namespace {

constexpr std::string_view kTag = "Save";

// A key may sit in several typed tables at once, but times has one entry per key name, so those
// values share a time.
struct Store {
  OrderedTable<std::string> strings;
  OrderedTable<std::int32_t> ints;
  OrderedTable<float> floats;
  OrderedTable<std::int64_t> times;
  std::map<std::string, MergeType> mergeTypes;
  std::uint64_t generation = 0;
  bool reportedNoSlot = false;
  // The container blob the store last loaded or saved; `synced` says whether
  // the store still mirrors it (DeleteAll breaks that). A new store mirrors
  // "no blob", so a container without one is never reloaded over it.
  BlobPtr syncedBlob;
  bool synced = true;
};

Store& S() {
  static Store store;
  return store;
}

std::int64_t Now() { return engine::Application::systemFacts().UtcNowTicks(); }

// A new key must fit the value's section and the time section.
template <typename T>
bool Admit(const OrderedTable<T>& table, const std::string& key) {
  if (table.Contains(key)) return true;
  // The times table can fill before a value table does: 40000 integers and 25535 texts under
  // different keys make 65535 times, and a new float key is then refused although floats is empty.
  if (table.size() < PlayerPrefsWrapper::MaxKeys &&
      (S().times.Contains(key) || S().times.size() < PlayerPrefsWrapper::MaxKeys)) {
    return true;
  }
  engine::Log::Error(kTag, "Preference \"" + key + "\" refused: the store holds its limit of 65535 keys");
  return false;
}

// Value and time are written together or, on refusal, not at all, so a stored key has a time.
template <typename T>
bool StoreValue(OrderedTable<T>& table, const std::string& key, T value) {
  if (!Admit(table, key)) return false;
  table.Set(key, std::move(value));
  S().times.Set(key, Now());
  return true;
}

// The overloads let Merge pick the public setter by value type, so imported values pass the same
// checks as ones set by the game.
void Put(const std::string& key, std::int32_t value) { PlayerPrefsWrapper::SetInt(key, value); }
void Put(const std::string& key, const std::string& value) { PlayerPrefsWrapper::SetString(key, value); }
void Put(const std::string& key, float value) { PlayerPrefsWrapper::SetFloat(key, value); }

template <typename T>
bool IsSmaller(const T& a, const T& b) {
  // Being true both ways round, this lets an imported text win under TakeSmallest and TakeLargest
  // alike.
  if constexpr (std::is_same_v<T, std::string>) {
    return true;  // texts have no order here: as Override
  } else {
    return a < b;
  }
}

// An early return keeps the current value and its time; reaching the end takes the imported value.
// With TakeSmallest, 3 replaces a current 5, while an equal 5 returns early. A key not yet in the
// table is taken under every rule except the network one, which is tested before the lookup and so
// refuses new keys too.
template <typename T>
void Merge(OrderedTable<T>& table, const std::string& key, const T& imported,
           const std::map<std::string, std::int64_t>& importedTimes, bool fromNetwork) {
  auto mergeIt = S().mergeTypes.find(key);
  const MergeType rule = mergeIt == S().mergeTypes.end() ? MergeType::Override : mergeIt->second;
  auto timeIt = importedTimes.find(key);
  const bool hasImportedTime = timeIt != importedTimes.end();

  if (rule == MergeType::IgnoreWhenImportingFromNetworkElseOverride) {
    if (fromNetwork) return;
  } else if (const T* current = table.Find(key)) {
    const std::int64_t* currentTime = S().times.Find(key);
    switch (rule) {
      case MergeType::Override:
        break;
      case MergeType::TakeSmallest:
        if (!IsSmaller(imported, *current)) return;
        break;
      case MergeType::TakeLargest:
        if (!IsSmaller(*current, imported)) return;
        break;
      case MergeType::TakeNewest: {
        // A missing time counts as 0 here, and a tie keeps the current value.
        const std::int64_t mine = currentTime ? *currentTime : 0;
        const std::int64_t theirs = hasImportedTime ? timeIt->second : 0;
        if (!(mine < theirs)) return;
        break;
      }
      case MergeType::TakeOldest: {
        // A missing time counts as the latest possible one, so an import without a time can't win
        // as the oldest.
        constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max();
        const std::int64_t mine = currentTime ? *currentTime : kLatest;
        const std::int64_t theirs = hasImportedTime ? timeIt->second : kLatest;
        if (!(theirs < mine)) return;
        break;
      }
      default:
        return;  // an unknown rule keeps the current value
    }
  }
  Put(key, imported);
  // Put has just stamped the key with the current time, so the imported time must go in after it.
  // The Contains test keeps a key that was refused as new from getting a time without a value.
  if (hasImportedTime && table.Contains(key)) S().times.Set(key, timeIt->second);
}

// Merges a blob into the store; false when it is damaged.
bool Import(const Bytes& bytes, bool importingFromNetwork) {
  const PreferenceBlob blob = ReadPreferenceBlob(bytes);
  std::map<std::string, std::int64_t> times;
  // Merge needs the times for each section, so they are collected first. A key listed twice keeps
  // the later entry, and a time whose key has no value is dropped with this map.
  for (const auto& [key, ticks] : blob.times) times[key] = static_cast<std::int64_t>(ticks);
  Store& s = S();
  for (const auto& [key, text] : blob.strings) Merge(s.strings, key, text, times, importingFromNetwork);
  for (const auto& [key, value] : blob.ints) Merge(s.ints, key, value, times, importingFromNetwork);
  for (const PreferenceFloat& entry : blob.floats) Merge(s.floats, entry.key, entry.value, times, importingFromNetwork);
  if (blob.error) {
    engine::Log::Error(kTag, "Preference blob is damaged " + *blob.error + "; the keys before it were loaded");
    return false;
  }
  for (const std::string& warning : blob.warnings) {
    engine::Log::Warning(kTag, "Preference blob is damaged: " + warning + "; every key was loaded");
  }
  // Warnings count as damage for the caller as well, although no entry was lost.
  return blob.warnings.empty();
}

}  // namespace

SaveSlotRef PlayerPrefsWrapper::saveSlot = SaveSlotRef::INVALID;

// A key stored under another type is not converted: the default comes back.
std::int32_t PlayerPrefsWrapper::GetInt(const std::string& key, std::int32_t defaultValue) {
  const std::int32_t* v = S().ints.Find(key);
  return v ? *v : defaultValue;
}

std::string PlayerPrefsWrapper::GetString(const std::string& key, const std::string& defaultValue) {
  const std::string* v = S().strings.Find(key);
  return v ? *v : defaultValue;
}

float PlayerPrefsWrapper::GetFloat(const std::string& key, float defaultValue) {
  const float* v = S().floats.Find(key);
  return v ? *v : defaultValue;
}

void PlayerPrefsWrapper::SetInt(const std::string& key, std::int32_t value) { StoreValue(S().ints, key, value); }

void PlayerPrefsWrapper::SetString(const std::string& key, const std::string& value) {
  StoreValue(S().strings, key, value);
}

void PlayerPrefsWrapper::SetFloat(const std::string& key, float value) {
  if (!DecimalForm::CanHold(value)) {
    engine::Log::Error(kTag, "Preference \"" + key + "\" refused: " + std::to_string(value) +
                                 " can't be stored (not finite or too large)");
    return;
  }
  // The comparison also catches -0, so memory holds the same value that a trip through the blob
  // gives back.
  StoreValue(S().floats, key, value == 0.0f ? 0.0f : value);
}

void PlayerPrefsWrapper::DeleteAll() {
  Store& s = S();
  s.strings.Clear();
  s.ints.Clear();
  s.floats.Clear();
  s.times.Clear();
  // From here until the next Save or load the store no longer mirrors the container, so
  // StoredBlobIsCurrent answers false.
  s.synced = false;
  s.syncedBlob.reset();
  ++s.generation;
}

void PlayerPrefsWrapper::SetMergeType(const std::string& key, MergeType mergeType) { S().mergeTypes[key] = mergeType; }

void PlayerPrefsWrapper::Save() {
  // The kiosk keeps the machine's save file as it found it: settings changed
  // there live in memory only.
  if (SaveServices::BlockSaving()) return;
  if (saveSlot == SaveSlotRef::INVALID) {
    // The boot sets the slot before the start-up; without it nothing is kept.
    if (!S().reportedNoSlot) engine::Log::Error(kTag, "The preferences have no save slot: they are not saved");
    S().reportedNoSlot = true;
    return;
  }
  BlobPtr blob = std::make_shared<const Bytes>(GetBinary());
  ConsoleHelper::OnSaveGameData(blob, saveSlot);
  // Only a blob the container took counts as saved.
  if (ConsoleHelper::GetSaveData(saveSlot) == blob) {
    S().syncedBlob = blob;
    S().synced = true;
  }
}

void PlayerPrefsWrapper::LoadBinary() {
  if (ConsoleSaveHelper::HasReadDataForCurrentUser) {
    BlobPtr bytes = ConsoleHelper::GetSaveData(saveSlot);
    if (bytes && !Import(*bytes, false)) AndroidHelper::PreserveDamagedFile("the preference blob is damaged");
    // A missing blob is recorded too: with null kept here, StoredBlobIsCurrent holds until the
    // container gains a blob.
    S().syncedBlob = bytes;
    S().synced = true;
  }
  ++S().generation;
}

Bytes PlayerPrefsWrapper::GetBinary() {
  const Store& s = S();
  PreferenceBlob blob;
  for (const auto& [key, ticks] : s.times) blob.times.emplace_back(key, static_cast<std::uint64_t>(ticks));
  for (const auto& entry : s.strings) blob.strings.push_back(entry);
  for (const auto& entry : s.ints) blob.ints.push_back(entry);
  // The stored decimal stays zero, because the writer derives it from the value.
  for (const auto& [key, value] : s.floats) blob.floats.push_back({key, value, {}});
  return WritePreferenceBlob(blob);
}

// The container takes no part in this, so the synced state stays as it is; damage is logged and
// not reported to the caller.
void PlayerPrefsWrapper::SetBinary(const Bytes& bytes, bool importingFromNetwork) {
  Import(bytes, importingFromNetwork);
  ++S().generation;
}

std::uint64_t PlayerPrefsWrapper::generation() { return S().generation; }

bool PlayerPrefsWrapper::StoredBlobIsCurrent() {
  // The flag is needed beside the pointer: after DeleteAll syncedBlob is null and would match a
  // container without a blob.
  return S().synced && ConsoleHelper::GetSaveData(saveSlot) == S().syncedBlob;
}

const OrderedTable<std::string>& PlayerPrefsWrapper::AllStrings() { return S().strings; }
const OrderedTable<std::int32_t>& PlayerPrefsWrapper::AllInts() { return S().ints; }
const OrderedTable<float>& PlayerPrefsWrapper::AllFloats() { return S().floats; }
const OrderedTable<std::int64_t>& PlayerPrefsWrapper::AllRecordTimes() { return S().times; }

void PlayerPrefsWrapper::ResetForTests() {
  // Unlike DeleteAll, this also drops the merge rules and sets the generation back to 0.
  S() = Store{};
  saveSlot = SaveSlotRef::INVALID;
}

}  // namespace KWB
