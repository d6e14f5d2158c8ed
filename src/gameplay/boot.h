#pragma once
// The boot scenes' components. Each points the preference store at its slot,
// turns saving off and starts the platform facade (which reads the save and
// turns saving on again), then loads the game scene:
//   KWBLogo         plays the logo sequence while the game scene loads in the
//                   background, activated only once the sequence has ended;
//   NoVideoStarter  loads it at once (starting the platform once per process);
//   DemoStarter     the kiosk boot: sets the kiosk flags, loads "MobileScene".

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/timeline.h"
#include "gameplay/demo_mode.h"

namespace KWB {
class BaseGameOperations;
}

class PlatformBoot {
 public:
  PlatformBoot() = delete;

  // "MobileScene" in the phone build, else "GameScene".
  static std::string GameSceneName();

  // The preference slot, saving off, the seams the platform start-up needs,
  // the analytics start-up and the texts, then ConsoleHelper::OnGameStart.
  static void StartPlatform();

  // Replaces the call to ConsoleHelper::OnGameStart (tests watch what holds
  // at that moment). Null restores it.
  static void SetGameStartForTests(std::function<void(std::shared_ptr<KWB::BaseGameOperations>)> start);
  static void ResetForTests() { SetGameStartForTests(nullptr); }
};

class KWBLogo : public engine::Component {
 public:
  static constexpr int SETTLE_STEPS = 5;

  engine::Ref<engine::VideoPlayer> videoPlayer;
  bool shouldAsyncLoad = true;
  bool hasVideoFinished = false;
  std::shared_ptr<engine::AsyncOperation> gameplaySceneLoadOperation;

  void Awake() override;
  void Update() override;

 private:
  void OnVideoFinished();
  engine::Routine LoadGameScene();
};

class NoVideoStarter : public engine::Component {
 public:
  static inline bool HasDoneFirstLoad = false;

  void Start() override;

  static void ResetForTests() { HasDoneFirstLoad = false; }
};

// A partner logo that never shows: it hides its object on creation.
class HalvardLogo : public engine::Component {
 public:
  void Awake() override { gameObject().SetActive(false); }
};

class DemoStarter : public engine::Component {
 public:
  // Null (a missing or malformed asset) starts the kiosk with only isActive set.
  std::optional<DemoSettings> demoSettings;

  void Start() override;
};
