#pragma once
// What the board model asks of later subsystems, behind interfaces it owns:
// whether a stage was visited (save and progress), the kiosk flags and the
// belts of the stage being played (gameplay). Those subsystems install their
// implementations at start-up; until then the defaults answer "not visited",
// kiosk off and no stage. Tests install fakes. Main thread only.

#include <memory>
#include <string>
#include <vector>

class ConveyorBelt;

class IStageVisitedQuery {
 public:
  virtual ~IStageVisitedQuery() = default;
  // True when the stage of that name is in the player's visited list.
  virtual bool GetStageVisited(const std::string& stageId) const = 0;
};

class IKioskFlags {
 public:
  virtual ~IKioskFlags() = default;
  // The kiosk (demo) mode is on.
  virtual bool isActive() const = 0;
  // The catalogue answers from the demo worlds (true only while isActive).
  virtual bool useDemoWorlds() const = 0;
};

class ICurrentStageLayout {
 public:
  virtual ~ICurrentStageLayout() = default;
  // The current layout's belts, fixed and the player's, in the layout's order;
  // a fresh list on every call.
  virtual std::vector<std::shared_ptr<ConveyorBelt>> GetConveyorBelts() const = 0;
};

class BoardServices {
 public:
  BoardServices() = delete;

  // Passing null restores the default.
  static void SetStageVisitedQuery(std::shared_ptr<const IStageVisitedQuery> query);
  static void SetKioskFlags(std::shared_ptr<const IKioskFlags> flags);
  // Null: no stage is being played.
  static void SetCurrentStage(std::shared_ptr<const ICurrentStageLayout> stage);

  static bool GetStageVisited(const std::string& stageId);
  static bool DemoModeIsActive();
  static bool UseDemoWorlds();
  static std::shared_ptr<const ICurrentStageLayout> currentStage();
};
