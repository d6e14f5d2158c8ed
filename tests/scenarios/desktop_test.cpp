// The first stage in the desktop configuration: the same road played with
// keys, the board cursor moved with the create key held, the start key and
// the confirm key on the popup, with the same checks. CTest runs it twice,
// the second time comparing its events and bytes with the first's.
#include <gtest/gtest.h>

#include "platform/phone_build.h"
#include "tests/scenarios/first_stage_road.h"

namespace scenarios {
namespace {

static_assert(!KWB::kPhoneBuild, "the desktop scenario belongs to the desktop configuration");

TEST(DesktopBuild, ANewPlayerPlaysTheFirstStageWithKeysAndItIsSaved) {
  PlayAndCheckFirstStage(RoadDevices::Keys, "desktop");
}

}  // namespace
}  // namespace scenarios
