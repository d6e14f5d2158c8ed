#pragma once
// The number displays of the settings pages: the three audio levels, written
// as decimal digits when enabled and on their own setting's event, and the
// screen size, checked every frame.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/text/rich_text.h"
#include "settings/setting_type.h"
#include "settings/settings_subscription.h"

struct EvSettingsUpdated;

// Writes a level into its texts when enabled and on its own setting's event.
class LevelDisplay : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnSettingsUpdated(const EvSettingsUpdated& ev);

  virtual SettingType settingType() const = 0;
  virtual int Read() const = 0;

 protected:
  // Before the level is written on the setting's own event.
  virtual void OnOwnEvent(int /*level*/) {}
  void Write();
  // Taken from the scene's objects at creation.
  std::vector<engine::Ref<engine::RichText>> _texts;

 private:
  SettingsSubscription<&LevelDisplay::OnSettingsUpdated> subscription_;
};

class MusicLevelDisplay final : public LevelDisplay {
 public:
  std::vector<engine::Ref<engine::GameObject>> displays;

  void Awake() override;
  SettingType settingType() const override { return SettingType::MusicVolume; }
  int Read() const override;
};

class SoundLevelDisplay final : public LevelDisplay {
 public:
  std::vector<engine::Ref<engine::GameObject>> displays;

  void Awake() override;
  SettingType settingType() const override { return SettingType::SoundVolume; }
  int Read() const override;
};

// Plays the narration-level sample at each change of the level (the player
// hears the new level), never when it is merely shown.
class NarrationLevelDisplay final : public LevelDisplay {
 public:
  std::vector<engine::Ref<engine::RichText>> displays;

  void Awake() override;
  SettingType settingType() const override { return SettingType::NarrationVolume; }
  int Read() const override;

 protected:
  void OnOwnEvent(int level) override;
};

// The screen's size as "{width}x{height}", rewritten in the frame after it changes.
class ResolutionDisplay final : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> resolutionDisplays;

  void Awake() override;
  void Update() override;

 private:
  std::vector<engine::Ref<engine::RichText>> _texts;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
};
