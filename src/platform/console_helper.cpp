/*
 * Connects the game to its platform through static state and callbacks. OnGameStart prepares
 * configuration, caches and helpers, then lets AndroidHelper read the save and raise GameLoaded;
 * OnUpdate afterwards watches the screen width and runs garbage collection if configured. A save
 * passes through OnSaveGameData, which checks it, stores the blob in ConsoleSaveHelper and sends
 * the joined container to AndroidHelper through SaveInternal. OnGameStart must run before
 * achievements are reported, because it sizes the unlock cache.
 */
#include "platform/console_helper.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/screen.h"
#include "platform/android_helper.h"
#include "platform/garbage_collection_manager.h"
#include "platform/kwb_data.h"
#include "platform/leaderboard_helper.h"
#include "platform/localization_helper.h"
#include "platform/phone_build.h"

namespace KWB {
namespace {

// A static inside a function is built on first use, so the initializer can be installed whatever
// order the program's other statics are built in.
std::function<void()>& SaveInitializer() {
  static std::function<void()> initialize;
  return initialize;
}

std::function<int()>& ScreenWidth() {
  static std::function<int()> width;
  return width;
}

int CurrentScreenWidth() { return ScreenWidth() ? ScreenWidth()() : engine::Screen::width(); }

bool GarbageCollectionConfigured() {
  // An unloaded configuration counts as garbage collection switched off.
  const BaseRuntimeConfig* config = BaseRuntimeConfig::IsLoaded ? BaseRuntimeConfig::Get() : nullptr;
  return config && config->UseGarbageCollectionManager;
}

}  // namespace

bool ConsoleHelper::AllowSavingGame = true;
bool ConsoleHelper::HasIrreconcilableSaveError = false;
std::string ConsoleHelper::KWBErrorCode = "OK";
std::string ConsoleHelper::UserNameFromEvents;
bool ConsoleHelper::IsSignedIn = false;
bool ConsoleHelper::IsCurrentlyOnPressAScreen = true;
bool ConsoleHelper::IsCurrentlyResettingGameToPressAScreen = false;
bool ConsoleHelper::IsReadyForPressAScreen = true;
// Empty until OnGameStart fills it; an unlock reported earlier is logged and dropped.
std::vector<bool> ConsoleHelper::achievementUnlockCache;
int ConsoleHelper::previousWidth = 0;
std::shared_ptr<BaseGameOperations> ConsoleHelper::GameOperations;

Callback<const void*, SlotEventArgs, bool> ConsoleHelper::GameLoaded;
Callback<const void*> ConsoleHelper::ActiveUserReplaced;
Callback<ConsolePauseReason> ConsoleHelper::OnForcePause;
Callback<> ConsoleHelper::OnForceClearGameCache;
Callback<> ConsoleHelper::OnResolutionChange;
Callback<> ConsoleHelper::OnForceReturnToPressAScreen;
Callback<> ConsoleHelper::OnAllowContinuingPastPressAScreen;
Callback<> ConsoleHelper::OnPressAScreenAButtonActionCanceled;

void ConsoleHelper::OnGameStart(std::shared_ptr<BaseGameOperations> gameOperations) {
  // This has to precede AndroidHelper::OnGameStart below, which raises GameLoaded: a save manager
  // subscribing after that would miss the event.
  if (SaveInitializer()) {
    SaveInitializer()();
  } else {
    // The boot installs it before this call; without it no progress is kept.
    engine::Log::Error("KWB", "The game started without a save initializer: progress will be neither read nor saved");
  }
  KWBData::TryLoadAsset();
  BaseRuntimeConfig::TryLoadAsset();
  GameOperations = std::move(gameOperations);
  achievementUnlockCache.assign(AchievementCount, false);
  LeaderboardHelper::Initialize();
  AndroidHelper::OnGameStart();
  // Recording the width now keeps the first OnUpdate from reporting a resolution change that never
  // happened.
  previousWidth = CurrentScreenWidth();
  if (GarbageCollectionConfigured()) GarbageCollectionManager::Start();
}

void ConsoleHelper::OnUpdate() {
  int width = CurrentScreenWidth();
  if (width != previousWidth) {
    // Stored before the callbacks run, so they see the new width in previousWidth and one change
    // is reported once. Going from 1080 to 2400 invokes them a single time.
    previousWidth = width;
    OnResolutionChange.Invoke();
  }
  if (GarbageCollectionConfigured()) GarbageCollectionManager::Update();
}

// Replaces the never-sleep timeout set by AndroidHelper::OnGameStart.
void ConsoleHelper::OnGameEnd() { engine::Application::SetSleepTimeout(-2); }

bool ConsoleHelper::UseCustomSaveLogic() {
  const BaseRuntimeConfig* config = BaseRuntimeConfig::Get();
  // The configuration must ask for the custom system and the platform must support it; without a
  // configuration the answer is false.
  return config && config->EnableCustomSaveSystem && PlatformSpecificProperties().SupportsCustomSaveSystem;
}

void ConsoleHelper::OnSaveGameData(const std::optional<std::string>& text, SaveSlotRef ref) {
  if (!AllowSavingGame) return;
  // Missing text is flagged as an error and leaves the stored blob as it was. An empty string is
  // still text and goes on to the other overload.
  if (!text) {
    HasIrreconcilableSaveError = true;
    return;
  }
  OnSaveGameData(std::make_shared<const Bytes>(ConsoleSaveHelper::ConvertFromString(text)), ref);
}

void ConsoleHelper::OnSaveGameData(BlobPtr bytes, SaveSlotRef ref) {
  if (!AllowSavingGame) return;
  // Cleared at each permitted attempt, so the flag describes the latest one. While saving is
  // disallowed, the earlier return leaves it untouched.
  HasIrreconcilableSaveError = false;
  const std::vector<SaveSlot>& slots = ConsoleSaveHelper::slots();
  // The slot is checked first because the blob check indexes slots with it. With two slots,
  // SlotIndex 2 gives K10; in a slot with a BlobCount of 3, BlobIndex 3 gives K11.
  if (ref.SlotIndex < 0 || ref.SlotIndex >= static_cast<int>(slots.size())) {
    HasIrreconcilableSaveError = true;
    KWBErrorCode = "K10";
    return;
  }
  if (ref.BlobIndex < 0 || ref.BlobIndex >= slots[static_cast<std::size_t>(ref.SlotIndex)].BlobCount) {
    HasIrreconcilableSaveError = true;
    KWBErrorCode = "K11";
    return;
  }
  // Until the stored data has been read, a joined container would lack the player's other blobs
  // and overwrite them. The save is dropped without setting an error.
  if (!ConsoleSaveHelper::HasReadDataForCurrentUser) return;
  // The new blob must be stored before joining, since the container is built from the stored
  // blobs; the other way round, the old data would be written.
  ConsoleSaveHelper::SetLastDataRead(std::move(bytes), ref.SlotIndex, ref.BlobIndex);
  SaveInternal(ConsoleSaveHelper::ConcatinateDataSaves(-1), ref.SlotIndex);
}

BlobPtr ConsoleHelper::GetSaveData(SaveSlotRef ref) {
  // Answers from the blobs held in memory, so a save accepted above is visible here even if its
  // write to the device failed.
  return ConsoleSaveHelper::GetLastDataRead(ref.SlotIndex, ref.BlobIndex);
}

void ConsoleHelper::SaveInternal(const Bytes& container, int slot) { AndroidHelper::WriteData(container, slot); }

void ConsoleHelper::OnGameLoaded(const void* sender, SlotEventArgs args, bool localRead) {
  if (GameLoaded.HasSubscribers()) GameLoaded.Invoke(sender, args, localRead);
}

void ConsoleHelper::OnAchievementUnlocked(AchievementType type) {
  const int achievementType = static_cast<int>(type);
  // The bound is the cache's current size, not AchievementCount, so this also protects calls made
  // while the cache is empty.
  if (achievementType < 0 || achievementType >= static_cast<int>(achievementUnlockCache.size())) {
    engine::Log::Warning("KWB", "Achievement " + std::to_string(achievementType) + " is outside the unlock cache");
    return;
  }
  achievementUnlockCache[static_cast<std::size_t>(achievementType)] = true;
}

void ConsoleHelper::OnAchievementProgressMade(AchievementType /*achievementType*/, float /*percentage*/) {}

SystemLanguage ConsoleHelper::GetSystemLanguage() {
  return LocalizationHelper::GetSystemLanguageFromString(engine::Application::systemLanguage());
}

void ConsoleHelper::SetSaveManagerInitializer(std::function<void()> initialize) {
  // Must be installed before OnGameStart, which calls it once; a later call here replaces the
  // earlier function.
  SaveInitializer() = std::move(initialize);
}

// An empty function brings back the engine's own screen width.
void ConsoleHelper::SetScreenWidthSource(std::function<int()> width) { ScreenWidth() = std::move(width); }

void ConsoleHelper::ResetForTests() {
  AllowSavingGame = true;
  HasIrreconcilableSaveError = false;
  KWBErrorCode = "OK";
  UserNameFromEvents.clear();
  IsSignedIn = false;
  IsCurrentlyOnPressAScreen = true;
  IsCurrentlyResettingGameToPressAScreen = false;
  IsReadyForPressAScreen = true;
  achievementUnlockCache.clear();
  previousWidth = 0;
  GameOperations.reset();
  GameLoaded.Clear();
  ActiveUserReplaced.Clear();
  OnForcePause.Clear();
  OnForceClearGameCache.Clear();
  OnResolutionChange.Clear();
  SaveInitializer() = nullptr;
  ScreenWidth() = nullptr;
  // These helpers keep static state of their own, which would otherwise carry over from one test
  // to the next.
  KWBData::ResetForTests();
  ConsoleSaveHelper::ResetForTests();
  AndroidHelper::ResetForTests();
  GarbageCollectionManager::ResetForTests();
  LeaderboardHelper::ResetForTests();
  KWB::PlatformSpecificProperties::SetActiveForTests(std::nullopt);
  SetPhoneBuildForTests(std::nullopt);
}

}  // namespace KWB
