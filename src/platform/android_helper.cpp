/*
 * Loads the local save file at start-up and writes later saves back to it. OnGameStart hands the
 * file's bytes to ConsoleSaveHelper, announces the load, and only then opens the way for
 * WriteData. Damage found while reading is merely noted in PendingDamage; the copy is made by the
 * next permitted save, before it replaces the file.
 */
#include "platform/android_helper.h"

#include <ctime>
#include <optional>

#include "engine/core/application.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "platform/console_helper.h"
#include "platform/console_save_helper.h"

namespace KWB {
namespace {

constexpr std::string_view kTag = "Save";

// Holds the reason while a damaged file awaits its copy, and is empty otherwise.
std::optional<std::string>& PendingDamage() {
  static std::optional<std::string> reason;
  return reason;
}

std::string TimestampNow() {
  // Ticks are 100 ns since 0001-01-01; the Unix epoch is 62135596800 s later.
  std::int64_t seconds = engine::Application::systemFacts().UtcNowTicks() / 10'000'000 - 62135596800LL;
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// False when the damaged file is still there and no copy of it could be made.
bool CopyDamagedFile(const std::string& reason) {
  std::filesystem::path path = AndroidHelper::SaveFilePath();
  std::optional<std::string> bytes = engine::Files::ReadAll(path);
  // If the file has vanished there is nothing left to protect, so saving may go on. If it exists
  // but cannot be read, the save must wait.
  if (!bytes) return !engine::Files::Exists(path);
  std::filesystem::path copy = path;
  copy += ".damaged-" + TimestampNow();
  if (!engine::Files::WriteAllAtomic(copy, *bytes)) return false;
  engine::Log::Error(kTag, "The save file was damaged (" + reason + "); kept a copy as " + copy.string());
  return true;
}

}  // namespace

bool AndroidHelper::hasSucceededLocalRead = false;

std::filesystem::path AndroidHelper::SaveFilePath() {
  return engine::Files::PersistentDataPath() / SaveFileName;
}

void AndroidHelper::OnGameStart() {
  engine::Application::SetTargetFrameRate(60);
  engine::Application::SetSleepTimeout(-1);  // never sleep

  std::filesystem::path path = SaveFilePath();
  if (engine::Files::Exists(path)) {
    std::optional<std::string> text = engine::Files::ReadAll(path);
    if (text) {
      Bytes bytes(text->begin(), text->end());
      ConsoleSaveHelper::SetLastReadsFromRawData(&bytes, -1, true);
      const ContainerReadReport& report = ConsoleSaveHelper::lastReadReport();
      if (report.damaged()) PreserveDamagedFile(report.problems.front());
    } else {
      engine::Log::Error(kTag, "Could not read " + path.string());
      PreserveDamagedFile("the file could not be read");
    }
    ConsoleSaveHelper::HasReadDataForCurrentUser = true;
  }

  // Subscribers run after the blobs are in place but before hasSucceededLocalRead is set, so on a
  // first start a save made from inside this event is dropped by WriteData.
  ConsoleHelper::OnGameLoaded(nullptr, SlotEventArgs{}, true);

  // Set even when there was no file or it could not be read, so that a new player can save. An
  // unreadable file is covered by the pending damage noted above.
  hasSucceededLocalRead = true;
  ConsoleHelper::AllowSavingGame = true;
  ConsoleSaveHelper::HasReadDataForCurrentUser = true;
}

void AndroidHelper::WriteData(const Bytes& container, int /*slot*/) {
  if (!ConsoleHelper::AllowSavingGame || !hasSucceededLocalRead) return;
  if (PendingDamage()) {
    // Never overwrite the only copy of a damaged file; the next save tries again.
    if (!CopyDamagedFile(*PendingDamage())) {
      engine::Log::Error(kTag, "Not saving: the damaged save file could not be copied aside");
      return;
    }
    // Cleared only after the copy succeeded, so a failed copy is tried again and a finished one is
    // not repeated.
    PendingDamage().reset();
  }
  std::string_view bytes(reinterpret_cast<const char*>(container.data()), container.size());
  // A failed write is logged by Files and leaves the previous file in place.
  engine::Files::WriteAllAtomic(SaveFilePath(), bytes);
}

void AndroidHelper::PreserveDamagedFile(const std::string& reason) {
  // The first reason stands until the copy is made; later ones are ignored.
  if (!PendingDamage()) PendingDamage() = reason;
}

void AndroidHelper::ResetForTests() {
  hasSucceededLocalRead = false;
  PendingDamage().reset();
}

}  // namespace KWB
