/*
 * Starts the platform, then hands over to the game scene, through one of three scene components
 * that share PlatformBoot. In KWBLogo the work is split between a video listener and a routine.
 * With async loading the listener only raises hasVideoFinished, and the routine polls that flag
 * together with the load progress. Without async loading the listener, or Awake when there is no
 * video, loads the scene itself.
 */
#include "gameplay/boot.h"

#include <utility>

#include "achievements/dunmoor_analytics.h"
#include "engine/core/log.h"
#include "engine/localization/localization.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/gameplay_services.h"
#include "platform/console_helper.h"
#include "platform/game_operations.h"
#include "platform/garbage_collection_manager.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_manager.h"

namespace {

constexpr const char* kTag = "Boot";

// A function-local static, built on the first call. An empty function means no replacement is set,
// and StartPlatform then uses the real start.
std::function<void(std::shared_ptr<KWB::BaseGameOperations>)>& GameStartOverride() {
  static std::function<void(std::shared_ptr<KWB::BaseGameOperations>)> start;
  return start;
}

}  // namespace

std::string PlatformBoot::GameSceneName() { return GameplayManager::isMobile() ? "MobileScene" : "GameScene"; }

void PlatformBoot::StartPlatform() {
  KWB::PlayerPrefsWrapper::saveSlot = KWB::BaseGameOperations::PLAYER_PREFS_SLOT_REF;
  KWB::ConsoleHelper::AllowSavingGame = false;
  // The save loads inside the start-up and asks the kiosk flags then.
  GameplayServices::Install();
  DunmoorAnalytics::Start();
  // The texts' languages, before the settings choose one in the game scene.
  if (engine::Localization::GetAllLanguages().empty()) engine::Localization::LoadTerms();
  SaveManager::InstallPlatformHook();
  auto operations = std::make_shared<KWB::GameOperations>();
  if (GameStartOverride()) {
    GameStartOverride()(std::move(operations));
  } else {
    KWB::ConsoleHelper::OnGameStart(std::move(operations));
  }
}

void PlatformBoot::SetGameStartForTests(std::function<void(std::shared_ptr<KWB::BaseGameOperations>)> start) {
  GameStartOverride() = std::move(start);
}

// ---- KWBLogo ------------------------------------------------------------------

void KWBLogo::Awake() {
  PlatformBoot::StartPlatform();
  if (videoPlayer) {
    // The listener holds a Ref instead of a bare this: if the player reports after the logo was
    // destroyed, the test fails and nothing is called.
    videoPlayer->AddLoopPointReachedListener([self = engine::Ref<KWBLogo>(this)](engine::VideoPlayer&) {
      if (self) self->OnVideoFinished();
    });
    videoPlayer->Play();
  } else {
    engine::Log::Error(kTag, "The logo has no video player; going on without the sequence");
    // Counts as a finished video. Otherwise the routine would wait for an end that never comes,
    // and the synchronous branch below would not load the scene.
    hasVideoFinished = true;
  }
  if (shouldAsyncLoad) {
    StartRoutine(LoadGameScene());
  } else if (hasVideoFinished) {
    engine::SceneManager::LoadScene(PlatformBoot::GameSceneName());
  }
}

void KWBLogo::Update() { KWB::ConsoleHelper::OnUpdate(); }

void KWBLogo::OnVideoFinished() {
  // A repeated loop point must not load the scene a second time.
  if (hasVideoFinished) return;
  hasVideoFinished = true;
  if (!shouldAsyncLoad) engine::SceneManager::LoadScene(PlatformBoot::GameSceneName());
}

engine::Routine KWBLogo::LoadGameScene() {
  co_await engine::NextFrame();
  for (int i = 0; i < SETTLE_STEPS; ++i) {
    co_await engine::NextPhysicsStep();
    co_await engine::EndOfFrame();
  }
  gameplaySceneLoadOperation = engine::SceneManager::LoadSceneAsync(PlatformBoot::GameSceneName());
  // Held back straight after the load starts, so a quick load cannot replace the logo while the
  // video plays. The wait below is content with progress 0.9 and does not ask for 1.
  gameplaySceneLoadOperation->allowSceneActivation = false;
  while (!hasVideoFinished || gameplaySceneLoadOperation->progress() < 0.9f) co_await engine::NextFrame();
  KWB::GarbageCollectionManager::CollectGarbage();
  for (int i = 0; i < SETTLE_STEPS; ++i) {
    co_await engine::NextPhysicsStep();
    co_await engine::EndOfFrame();
  }
  gameplaySceneLoadOperation->allowSceneActivation = true;
}

// ---- NoVideoStarter and DemoStarter --------------------------------------------

void NoVideoStarter::Start() {
  // The flag is static, so a later visit to this scene skips the platform start and only loads the
  // game scene.
  if (!HasDoneFirstLoad) PlatformBoot::StartPlatform();
  HasDoneFirstLoad = true;
  engine::SceneManager::LoadScene(PlatformBoot::GameSceneName());
}

void DemoStarter::Start() {
  PlatformBoot::StartPlatform();
  DemoMode mode = demoSettings ? demoSettings->demoMode : DemoMode{};
  // Set after the settings are copied, so kiosk mode is on whatever the asset says.
  mode.isActive = true;
  GameplayManager::SetDemoMode(mode);
  engine::Log::Info(kTag, std::string("Kiosk mode on") + (mode.blockSaving() ? ", saving blocked" : "") +
                              (mode.useDemoWorlds() ? ", demo worlds" : "") +
                              (mode.skipWorldSelect() ? ", world select skipped" : "") +
                              (mode.demoRestartCountdown() ? ", idle reset" : ""));
  engine::SceneManager::LoadScene("MobileScene");
}
