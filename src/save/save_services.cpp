/*
 * Keeps two replaceable callbacks in function-local statics, which the setters overwrite and the
 * save calls read, and sends the settings announcement straight to the event bus.
 */
#include "save/save_services.h"

#include "events/event_manager.h"
#include "events/event_records.h"

namespace {

std::function<bool()>& BlockSavingQuery() {
  static std::function<bool()> query;
  return query;
}

std::function<void(const std::string&)>& AnalyticsWriter() {
  static std::function<void(const std::string&)> writer;
  return writer;
}

}  // namespace

void SaveServices::SetBlockSavingQuery(std::function<bool()> blockSaving) {
  BlockSavingQuery() = std::move(blockSaving);
}

void SaveServices::SetAnalyticsWriter(std::function<void(const std::string&)> writeEntry) {
  AnalyticsWriter() = std::move(writeEntry);
}

// The emptiness test must come first: calling an empty std::function throws
// std::bad_function_call, so with no query installed the answer is false.
bool SaveServices::BlockSaving() { return BlockSavingQuery() && BlockSavingQuery()(); }

void SaveServices::WriteAnalyticsEntry(const std::string& entry) {
  if (AnalyticsWriter()) AnalyticsWriter()(entry);
}

void SaveServices::AnnounceSettingsReloaded() {
  EventBus::EventManager::SendEvent(EvSettingsUpdated(SettingType::MusicVolume));
}
