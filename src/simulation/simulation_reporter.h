#pragma once
// What the simulation reports upwards during real runs: every delivery at an
// exit (to the lifetime total in the progress record, then to achievements)
// and two achievements of its own. The achievements and save subsystems fill
// this in; the default reports nothing. The simulation calls it only in real
// steps, deliveries only on stages of world 1 or later, and never while its
// reporting is silenced (replays of a stored run).

#include <cstdint>

class Donut;
class StageSimulation;
struct StageData;

class ISimulationReporter {
 public:
  virtual ~ISimulationReporter() = default;
  // The new lifetime total of delivered donuts.
  virtual std::int32_t IncrementNumberOfDonutsDelivered() = 0;
  // Right after IncrementNumberOfDonutsDelivered, with its result.
  virtual void OnDonutDelivered(const StageSimulation& stageSimulation, const StageData& stageData,
                                const Donut& donut, std::int32_t totalNumberOfDonutsDelivered) = 0;
  virtual void UnlockAchievement(std::int32_t achievementType) = 0;
};

// The ids of the achievements the simulation unlocks itself.
struct SimulationAchievements {
  static constexpr std::int32_t WaitThatsNotHowYouDoIt = 76;
  static constexpr std::int32_t Clockwork = 77;
};
