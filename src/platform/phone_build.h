#pragma once
// Whether this is the phone build. The phone paths (touch placing, tap to
// erase, the Mobile controller family, the permanent pointer strip) are taken
// there, and the desktop and controller paths stay behind it. The CMake option
// GLAZE_PHONE_BUILD (on by default) sets it for every target; tests may
// override the answer to run either path.

#include <optional>

#ifndef GLAZE_PHONE_BUILD
#error "GLAZE_PHONE_BUILD comes from glaze_options; link it"
#endif

namespace KWB {

inline constexpr bool kPhoneBuild = GLAZE_PHONE_BUILD != 0;

// kPhoneBuild unless a test has overridden it.
bool IsPhoneBuild();
// Undone by nullopt or ConsoleHelper::ResetForTests.
void SetPhoneBuildForTests(std::optional<bool> phone);

}  // namespace KWB
