#pragma once
// The stage templates: the stage object (StageManager, ConveyorManager and
// StationManager on one root, with the grid container every board view sits
// under) wired to the board view templates, the title screen's variant that
// leaves the station sound level alone, and the two cloud particle systems.

#include <vector>

namespace StageTemplates {
inline constexpr const char* Stage = "Gameplay/Stage";
inline constexpr const char* TitleStage = "Gameplay/TitleStage";
inline constexpr const char* CloudParticles = "Gameplay/CloudParticles";
inline constexpr const char* CloudParticlesFront = "Gameplay/CloudParticlesFront";

// Registers these and the board view templates once (later calls do nothing).
void RegisterAll();
}  // namespace StageTemplates
