#pragma once
// StartManager: the title screen's scene singleton. Declared here with what
// presentation reads of it (the title's live factory); the title screen
// itself builds on this declaration.

#include "engine/core/object.h"
#include "events/scene_singleton.h"
#include "gameplay/stage_manager.h"

class StartManager : public SceneSingleton<StartManager> {
 public:
  // The stage running behind the title menu; null while there is none.
  static inline engine::Ref<StageManager> titleStageManager;
};
