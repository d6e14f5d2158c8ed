/*
 * Joins calls from the game to the engine and the save container code. The link methods look up an
 * address by name in the studio data and hand it to the engine, or log a warning if there is none.
 * MigrateSaveData passes a whole container through a temporary blob table to cut it up by slot.
 */
#include "platform/game_operations.h"

#include <exception>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/online_services.h"
#include "platform/console_save_helper.h"
#include "platform/kwb_data.h"
#include "platform/platform_capabilities.h"

namespace KWB {
namespace {

// Link addresses are studio settings, not code.
void OpenLink(const char* name) {
  const KWBData* data = KWBData::Get();
  std::string url = data ? data->Link(name) : std::string();
  if (url.empty()) {
    engine::Log::Warning("KWB", std::string("No address is set for the link ") + name);
    return;
  }
  engine::Application::OpenURL(url);
}

}  // namespace

const SaveSlotRef BaseGameOperations::PLAYER_PREFS_SLOT_REF{0, 0};
const SaveSlotRef BaseGameOperations::MAIN_DATA_SLOT_REF{0, 1};

std::vector<Bytes> BaseGameOperations::MigrateSaveData(const Bytes& container) {
  const std::vector<SaveSlot>& slots = ConsoleSaveHelper::slots();
  BlobTable table = EmptyTable(slots);
  // The local table keeps the helper's shared one untouched. Passing fromLocal as true also takes
  // in slots that ignore cloud reads; with a null report, damage goes unmentioned.
  ReadContainer(container, slots, -1, true, table, nullptr, nullptr);
  std::vector<Bytes> perSlot;
  // A slot without data still gets a container of zero lengths, so the result's index equals the
  // slot number.
  for (std::size_t s = 0; s < slots.size(); ++s) perSlot.push_back(WriteContainer(table, static_cast<int>(s)));
  return perSlot;
}

GameOperations::GameOperations() {
  // An exception thrown by the start call is logged, and construction still completes.
  try {
    engine::OnlineServices::InitializeAsync("production");
  } catch (const std::exception& e) {
    engine::Log::Error("KWB", std::string("Exception initializing EngineServices. ") + e.what());
  }
}

void GameOperations::ShowMoreGames() { OpenLink("home"); }
void GameOperations::ShowTwitter() { OpenLink("shortMessages"); }
void GameOperations::ShowYoutube() { OpenLink("videos"); }
void GameOperations::ShowInstagram() { OpenLink("photos"); }

bool GameOperations::IsConsole() {
  switch (PlatformSpecificProperties::Active().Platform) {
    case Platform::XboxOne:
    case Platform::Switch:
    case Platform::PS4:
    case Platform::PS5:
    case Platform::SeriesX:
      return true;
    default:
      return false;
  }
}

}  // namespace KWB
