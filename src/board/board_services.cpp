/*
 * Keeps the three installed providers in one function-local static and answers board queries
 * through them. The getters that call a provider test its pointer first, which is how the defaults
 * arise without default objects.
 */
#include "board/board_services.h"

#include <utility>

namespace {

struct Installed {
  std::shared_ptr<const IStageVisitedQuery> visited;
  std::shared_ptr<const IKioskFlags> kiosk;
  std::shared_ptr<const ICurrentStageLayout> stage;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
Installed& Services() {
  static Installed installed;
  return installed;
}

}  // namespace

void BoardServices::SetStageVisitedQuery(std::shared_ptr<const IStageVisitedQuery> query) {
  Services().visited = std::move(query);
}

void BoardServices::SetKioskFlags(std::shared_ptr<const IKioskFlags> flags) { Services().kiosk = std::move(flags); }

void BoardServices::SetCurrentStage(std::shared_ptr<const ICurrentStageLayout> stage) {
  Services().stage = std::move(stage);
}

bool BoardServices::GetStageVisited(const std::string& stageId) {
  return Services().visited && Services().visited->GetStageVisited(stageId);
}

bool BoardServices::DemoModeIsActive() { return Services().kiosk && Services().kiosk->isActive(); }

bool BoardServices::UseDemoWorlds() {
  // isActive is asked first, so an inactive kiosk gives false whatever useDemoWorlds would answer.
  return Services().kiosk && Services().kiosk->isActive() && Services().kiosk->useDemoWorlds();
}

std::shared_ptr<const ICurrentStageLayout> BoardServices::currentStage() { return Services().stage; }
