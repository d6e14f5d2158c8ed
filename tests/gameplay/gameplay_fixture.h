#pragma once
// The scene harness over a tiny catalogue: world 1 holds "A1" and "A2",
// world 2 holds "B1" and "B2"; the demo world holds "D1".

#include <gtest/gtest.h>

#include <string>

#include "gameplay/boot.h"
#include "gameplay/demo_mode.h"
#include "tests/support/scene_harness.h"

namespace gameplay_test {

inline const std::string kStage = "WinOrder: 1; Plain\n'-\"\n";

class GameplayTest : public ::testing::Test {
 protected:
  GameplayTest() {
    game.WriteCatalogue({{{"A1", kStage}, {"A2", kStage}}, {{"B1", kStage}, {"B2", kStage}}}, {{{"D1", kStage}}});
  }

  // The platform start-up the boot scenes make, without a scene.
  void StartPlatform() { PlatformBoot::StartPlatform(); }

  static DemoMode Kiosk(bool blockSaving) {
    DemoMode mode;
    mode.isActive = true;
    mode._blockSaving = blockSaving;
    return mode;
  }

  testing_support::SceneHarness game;
};

}  // namespace gameplay_test
