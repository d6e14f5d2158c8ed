#pragma once
// The terms the game view's windows show, a table per screen, so the content
// checks can find every label in the terms table (English and French).

#include <array>
#include <string_view>

namespace GameViewTerms {

// Pause menu.
inline constexpr const char* kContinue = "UI/Menu/Continue";
inline constexpr const char* kRestart = "UI/Menu/Restart";
inline constexpr const char* kSkip = "UI/Menu/Skip";
inline constexpr const char* kReplayStory = "UI/Menu/ReplayStory";
inline constexpr const char* kSettings = "UI/Menu/Settings";
inline constexpr const char* kWorldSelect = "UI/Menu/WorldSelect";
inline constexpr const char* kRestartDemo = "UI/Menu/RestartDemo";
inline constexpr const char* kWorld = "UI/Menu/World";
inline constexpr const char* kStage = "UI/Menu/Stage";
inline constexpr std::array<std::string_view, 11> kPauseMenu{
    kContinue, "UI/Menu/ShowHint", "UI/Menu/ShowHint2", kRestart, kSkip, kReplayStory,
    kSettings, kWorldSelect,       kRestartDemo,        kWorld,   kStage};

// Hint confirmation.
inline constexpr std::array<std::string_view, 4> kHintConfirmation{"UI/Menu/ShowHintTitle", "UI/Menu/ShowHint2",
                                                                   "UI/Dialog/Yes", "UI/Dialog/No"};

// Settings pages: the page links and the rows that have no value display.
inline constexpr const char* kVisuals = "UI/Settings/Page/Visuals";
inline constexpr const char* kAudio = "UI/Settings/Page/Audio";
inline constexpr const char* kAccessibility = "UI/Settings/Page/Accessibility";
inline constexpr const char* kGameplay = "UI/Settings/Page/Gameplay";
inline constexpr const char* kBack = "UI/Settings/Page/Back";
inline constexpr const char* kTextScroll = "UI/Settings/TextScroll";
inline constexpr const char* kScrollSpeed = "UI/Settings/ScrollSpeed";
inline constexpr const char* kLanguage = "UI/Settings/Language";
inline constexpr const char* kVibration = "UI/Settings/ControllerVibration";
inline constexpr std::array<std::string_view, 10> kSettingsPages{
    kSettings, kVisuals, kAudio, kAccessibility, kGameplay, kBack, kTextScroll, kScrollSpeed, kLanguage, kVibration};

// Result popups.
inline constexpr const char* kWinTitle = "UI/Win/Title";
inline constexpr const char* kWinNext = "UI/Win/Next";
inline constexpr const char* kWorldCompleteTitle = "UI/WorldComplete/Title";
inline constexpr const char* kWorldCompleteParade = "UI/WorldComplete/Parade";
inline constexpr const char* kFailTryAgain = "UI/Fail/TryAgain";
inline constexpr std::array<std::string_view, 5> kResultPopups{kWinTitle, kWinNext, kWorldCompleteTitle,
                                                               kWorldCompleteParade, kFailTryAgain};
// The fail popups' titles, by SimulationResult 1 (Jammed) to 7.
inline constexpr std::array<const char*, 7> kFailTitles{
    "UI/Fail/Jammed",          "UI/Fail/WrongDonutPlain",     "UI/Fail/WrongDonutFrosting",
    "UI/Fail/WrongDonutSprinkles", "UI/Fail/WrongDonutWhippedCream", "UI/Fail/WrongDonutCherries",
    "UI/Fail/WrongDonutNotInUI"};

}  // namespace GameViewTerms
