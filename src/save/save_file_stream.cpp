#include "save/save_file_stream.h"

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "platform/android_helper.h"
#include "platform/console_helper.h"
#include "platform/console_save_helper.h"
#include "platform/game_operations.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_services.h"

namespace {

constexpr std::string_view kTag = "Save";

using KWB::BaseGameOperations;
using KWB::ConsoleHelper;
using KWB::ConsoleSaveHelper;
using KWB::PlayerPrefsWrapper;

// The record of a stored text; fresh when there is none or it does not parse.
std::shared_ptr<SaveData> RecordOf(const std::optional<std::string>& text, bool inContainer) {
  if (!text || text->empty()) return std::make_shared<SaveData>();
  SaveData::Parsed parsed = SaveData::FromJson(*text);
  for (const std::string& note : parsed.corrections) engine::Log::Warning(kTag, "Progress record: " + note);
  if (parsed.record) return std::make_shared<SaveData>(std::move(*parsed.record));
  engine::Log::Error(kTag, "The progress record does not parse (" + parsed.error + "); starting from a fresh one");
  // Its bytes survive in a copy of the container made before the next rewrite.
  if (inContainer) KWB::AndroidHelper::PreserveDamagedFile("the progress record does not parse");
  return std::make_shared<SaveData>();
}

}  // namespace

JsonSaveFileStream::JsonSaveFileStream() {
  if (ConsoleHelper::UseCustomSaveLogic()) return;
  _filePath = engine::Files::PersistentDataPath() / FileName;
  engine::Log::Info(kTag, "Save file path: " + _filePath->string());
}

std::shared_ptr<SaveData> JsonSaveFileStream::GetSaveData() {
  if (_cachedSaveData) return _cachedSaveData;
  std::optional<std::string> text;
  bool cache = true;
  if (!_filePath) {
    if (ConsoleSaveHelper::HasReadDataForCurrentUser) {
      KWB::BlobPtr bytes = ConsoleHelper::GetSaveData(BaseGameOperations::MAIN_DATA_SLOT_REF);
      if (bytes && !bytes->empty()) text = ConsoleSaveHelper::ConvertToString(bytes.get());
      // Reloading the blob the store already holds would only drop what was
      // set since (the controls version at start-up, for one).
      if (!PlayerPrefsWrapper::StoredBlobIsCurrent()) {
        PlayerPrefsWrapper::DeleteAll();
        PlayerPrefsWrapper::LoadBinary();
        SaveServices::AnnounceSettingsReloaded();
      }
    } else {
      cache = false;  // nothing read yet: load again next time
    }
  } else if (engine::Files::Exists(*_filePath)) {
    text = engine::Files::ReadAll(*_filePath);
    if (!text) engine::Log::Error(kTag, "Could not read " + _filePath->string());
  }
  std::shared_ptr<SaveData> record = RecordOf(text, !_filePath);
  if (cache) _cachedSaveData = record;
  return record;
}

void JsonSaveFileStream::PushSaveData(std::shared_ptr<SaveData> saveData) {
  if (!saveData) saveData = std::make_shared<SaveData>();
  _cachedSaveData = saveData;
  const std::string text = saveData->ToJson();
  if (!_filePath) {
    ConsoleHelper::OnSaveGameData(std::optional<std::string>(text), BaseGameOperations::MAIN_DATA_SLOT_REF);
  } else {
    // A failed write is logged by Files and leaves the previous file.
    engine::Files::WriteAllAtomic(*_filePath, text);
  }
}

void JsonSaveFileStream::ClearSaveData() { PushSaveData(std::make_shared<SaveData>()); }

void JsonSaveFileStream::ResetCache() {
  _cachedSaveData.reset();
  GetSaveData();
}
