// A new player's first stage, headless, from a fresh data folder: the road
// of first_stage_road.h played by touch, its events, frames and saved bytes
// checked, and the guidance met on the way listed. CTest runs it twice, the
// second time comparing its events and bytes with the first's.
#include <gtest/gtest.h>

#include "tests/scenarios/first_stage_road.h"

namespace scenarios {
namespace {

TEST(FirstStage, ANewPlayerGoesFromTheTitleToTheWinAndTheNextStageAndItIsSaved) {
  PlayAndCheckFirstStage(RoadDevices::Touch, "first_stage");
}

}  // namespace
}  // namespace scenarios
