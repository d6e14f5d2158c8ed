#pragma once
// The settings over a clean save subsystem: a temporary data folder, a null
// display the test sizes by hand, a virtual audio output whose mixer exposes
// the three level parameters, two languages, and a recorder of settings events.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/localization/localization.h"
#include "engine/render/quality_settings.h"
#include "engine/render/screen.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "platform/platform_capabilities.h"
#include "settings/settings_gameplay.h"
#include "settings/settings_manager.h"
#include "settings/settings_placement.h"
#include "save/preference_blob.h"
#include "save/save_data.h"
#include "tests/save/save_fixture.h"
#include "tools/save_report.h"

namespace settings_test {

// Every settings event, with the stored value of a chosen key at that moment.
class SettingsEvents {
 public:
  void OnSettingsUpdated(const EvSettingsUpdated& ev) {
    types.push_back(ev.settingType);
    if (!watchedKey.empty()) seen.push_back(KWB::PlayerPrefsWrapper::GetInt(watchedKey, -999));
  }
  std::vector<SettingType> types;
  std::string watchedKey;
  std::vector<int> seen;
};

// Records the gameplay calls the settings make, in order.
class RecordingGameplay final : public ISettingsGameplay {
 public:
  View currentView() const override { return view; }
  bool simulationPaused() const override { return paused; }
  void ResumeSimulation() override { calls.push_back("resume"); }
  void StopSimulation(bool stopMusic) override { calls.push_back(stopMusic ? "stop(true)" : "stop(false)"); }
  void StartSimulation() override { calls.push_back("start"); }
  void PauseSimulation() override { calls.push_back("pause"); }
  bool ToggleShadowsWhenApplicable(bool force) override {
    calls.push_back(force ? "shadows(true)" : "shadows(false)");
    if (onShadows) onShadows();
    return answerShadows;
  }

  View view = View::StartScreen;
  bool paused = false;
  bool answerShadows = false;
  std::function<void()> onShadows;
  std::vector<std::string> calls;
};

inline constexpr const char* kLanguages = "Key,English,Italian,Simplified Chinese\nUI/Ok,OK,Va bene,好\n";

class SettingsTest : public KWB::SaveTest {
 protected:
  SettingsTest() {
    SettingsManager::ResetForTests();
    SettingsGameplay::Install(gameplay);
    engine::QualitySettings::Reset();
    engine::Localization::Reset();
    engine::Localization::LoadTermsFromText(kLanguages, "test terms");
    previousDisplay_ = engine::Screen::SetDisplay(display);
    audio->mixer().Configure({{"Master", "", "", 0.0f},
                             {"Music", "Master", SettingsManager::MIXER_PARAM_MUSIC_VOLUME, 0.0f},
                             {"SFX", "Master", SettingsManager::MIXER_PARAM_SFX_VOLUME, 0.0f},
                             {"Narration", "Master", SettingsManager::MIXER_PARAM_NARRATION_VOLUME, 0.0f}});
    EventBus::EventManager::Subscribe<&SettingsEvents::OnSettingsUpdated>(&events);
  }
  ~SettingsTest() override {
    EventBus::EventManager::Unsubscribe<&SettingsEvents::OnSettingsUpdated>(&events);
    SettingsManager::ResetForTests();
    SettingsGameplay::Install(nullptr);
    KWB::PlatformSpecificProperties::SetActiveForTests(std::nullopt);
    engine::QualitySettings::Reset();
    engine::Localization::Reset();
    engine::Screen::SetDisplay(previousDisplay_);
  }

  // A settings component in a fresh object, started by one frame.
  SettingsManager& AddManager(const std::string& name = "Settings") {
    engine::GameObject& host = scene().CreateGameObject(name);
    SettingsManager& manager = AddSettingsManager(host);
    engine.StepFrame();
    return manager;
  }
  engine::Scene& scene() {
    if (!scene_) scene_ = &engine::SceneManager::CreateScene("SettingsTest");
    return *scene_;
  }

  // What the boot scene does before the game scene: read the container, which loads the store.
  void BootAndLoad() {
    Boot();
    SaveManager::GetStageVisited("A1");
  }

  // A save container holding a preference blob and a fresh progress record.
  static KWB::Bytes ContainerOf(const KWB::Bytes& prefs) {
    const std::string progress = SaveData().ToJson();
    KWB::Bytes out{0};
    for (const KWB::Bytes& blob : {prefs, KWB::Bytes(progress.begin(), progress.end())}) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(blob.size() >> (8 * i)));
      out.insert(out.end(), blob.begin(), blob.end());
    }
    return out;
  }
  // The container file as the save tool reports it.
  nlohmann::ordered_json DumpSaveFile() {
    std::optional<KWB::Bytes> file = ReadSaveFile();
    if (!file) return {};
    return save_tool::Dump(*file, {{2, false}});
  }

  float MixerDb(const char* parameter) {
    float db = 1234.0f;
    EXPECT_TRUE(audio->mixer().GetFloat(parameter, db)) << parameter;
    return db;
  }

  // Sizes the null display; takes effect now, as at the start of a frame.
  void SetScreen(int width, int height, std::vector<engine::Resolution> modes = {}) {
    display->modes = std::move(modes);
    display->state.width = width;
    display->state.height = height;
    engine::Screen::Refresh();
  }

  std::shared_ptr<RecordingGameplay> gameplay = std::make_shared<RecordingGameplay>();
  std::shared_ptr<engine::NullDisplay> display = std::make_shared<engine::NullDisplay>();
  std::unique_ptr<engine::AudioSystem> audio = std::make_unique<engine::AudioSystem>(engine::AudioOutputKind::Virtual);
  SettingsEvents events;

 private:
  std::shared_ptr<engine::IDisplay> previousDisplay_;
  engine::Scene* scene_ = nullptr;
};

}  // namespace settings_test
