#pragma once
// StartManager: the title screen's scene singleton. Declared here with what
// presentation reads of it (the title's live factory); the title screen
// itself builds on this declaration.

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "events/scene_singleton.h"
#include "gameplay/stage_manager.h"

class StartManager : public SceneSingleton<StartManager> {
 public:
  // The stage running behind the title menu; null while there is none.
  static inline engine::Ref<StageManager> titleStageManager;

  // The credits roll, then the review popup when asked (the outro starts it).
  // The title screen builds the roll; until then the request is only logged.
  void RollCredits(bool showReviewAfter) {
    engine::Log::Info("Title", std::string("Credits requested (review after: ") + (showReviewAfter ? "yes" : "no") +
                                   "); the credits roll is not built yet");
  }
};
