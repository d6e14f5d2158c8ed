#pragma once
// The kiosk (demo) flags. Every property reads false while isActive is false,
// whatever the fields hold, so a settings asset with the kiosk off changes
// nothing. DemoSettings is the kiosk boot scene's asset.

#include <optional>
#include <string_view>

struct DemoMode {
  // The nine flags, in the asset's order.
  bool isActive = false;
  bool _skipWorldSelect = false;
  bool _useDemoWorlds = false;
  bool _blockSaving = false;
  bool _demoRestartCountdown = false;
  bool _showSteamPageOnQuit = false;
  bool _disallowQuit = false;
  bool _recordAnalytics = false;
  bool _showOnlyPressAButtonOnMainMenu = false;

  bool skipWorldSelect() const { return isActive && _skipWorldSelect; }
  bool useDemoWorlds() const { return isActive && _useDemoWorlds; }
  bool blockSaving() const { return isActive && _blockSaving; }
  bool demoRestartCountdown() const { return isActive && _demoRestartCountdown; }
  bool showSteamPageOnQuit() const { return isActive && _showSteamPageOnQuit; }
  bool disallowQuit() const { return isActive && _disallowQuit; }
  bool recordAnalytics() const { return isActive && _recordAnalytics; }
  bool showOnlyPressAButtonOnMainMenu() const { return isActive && _showOnlyPressAButtonOnMainMenu; }

  // The title screen's key chord: the kiosk on, straight into play.
  static DemoMode CreateDefault();

  friend bool operator==(const DemoMode&, const DemoMode&) = default;
};

// The flags a kiosk boot scene starts with.
struct DemoSettings {
  static constexpr std::string_view DEFAULT_PATH = "Data/DemoSettings";

  DemoMode demoMode;

  // The asset at `path`: every flag must be a boolean, and unknown keys are
  // refused, so a misspelt flag cannot pass silently. Logged; nullopt when
  // missing or malformed.
  static std::optional<DemoSettings> Load(std::string_view path = DEFAULT_PATH);
};
