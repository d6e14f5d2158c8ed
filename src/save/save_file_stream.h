#pragma once
// The progress record's backends. JsonSaveFileStream keeps the record as
// compact JSON in blob (0, 1) of the save container, or in "saveFile.json" in
// the persistent data path when the platform's custom save logic is off.
// Records are shared: the save manager's copy is the stream's cached record.

#include <filesystem>
#include <memory>
#include <optional>

#include "save/save_data.h"

class ISaveFileStream {
 public:
  virtual ~ISaveFileStream() = default;
  // The stored record; never null (a fresh one when nothing usable is stored).
  virtual std::shared_ptr<SaveData> GetSaveData() = 0;
  virtual void PushSaveData(std::shared_ptr<SaveData> saveData) = 0;
  // Stores a fresh record.
  virtual void ClearSaveData() = 0;
  // Forgets the held record and loads again.
  virtual void ResetCache() = 0;
};

class JsonSaveFileStream final : public ISaveFileStream {
 public:
  static constexpr const char* FileName = "saveFile.json";

  JsonSaveFileStream();

  std::shared_ptr<SaveData> GetSaveData() override;
  void PushSaveData(std::shared_ptr<SaveData> saveData) override;
  void ClearSaveData() override;
  void ResetCache() override;

 private:
  // Set only when the custom save logic is off.
  std::optional<std::filesystem::path> _filePath;
  std::shared_ptr<SaveData> _cachedSaveData;
};
