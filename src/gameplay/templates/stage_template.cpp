/*
 * Registers four templates by name: two cloud particle systems and two stage roots. The stage
 * builder creates a grid child, adds the station, conveyor, donut and stage managers to one root,
 * and fills their template fields by looking up names in the template registry. The board
 * templates are therefore registered first, and the cloud templates before the stages that refer
 * to them. Both stages share one builder and differ only in the audio flag passed on to
 * StageManager.
 */
#include "gameplay/templates/stage_template.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/donut_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/station_manager.h"
#include "presentation/templates/board_meshes.h"
#include "presentation/templates/board_templates.h"

namespace {

using engine::GameObject;

const engine::Template* Board(const char* name) { return engine::Templates::Find(name); }

void BuildStage(GameObject& root, bool playStationAudio) {
  GameObject& grid = root.scene().CreateGameObject("Grid");
  grid.transform().SetParent(&root.transform(), false);

  // Each field pairs one kind of fixed piece with the board template that draws it. A new kind
  // needs its field set here as well as its template registered by BoardTemplates.
  auto& stations = root.AddComponent<StationManager>();
  stations._startStationTemplate = Board(BoardTemplates::Oven);
  stations._endStationTemplate = Board(BoardTemplates::Exit);
  stations._frostingStationTemplate = Board(BoardTemplates::FrostingStation);
  stations._sprinkleStationTemplate = Board(BoardTemplates::SprinkleStation);
  stations._whippedCreamStationTemplate = Board(BoardTemplates::WhippedCreamStation);
  stations._cherryStationTemplate = Board(BoardTemplates::CherryStation);
  stations._pusherStationTemplate = Board(BoardTemplates::Pusher);
  stations._togglerStationTemplate = Board(BoardTemplates::Splitter);
  stations._turntableStationTemplate = Board(BoardTemplates::Turntable);
  stations._fixedWallTemplate = Board(BoardTemplates::FixedWall);
  stations._teleportStation = Board(BoardTemplates::TeleportEntrance);
  stations._teleportExitStation = Board(BoardTemplates::TeleportExit);

  auto& conveyors = root.AddComponent<ConveyorManager>();
  conveyors._conveyorTemplate = Board(BoardTemplates::Belt);

  root.AddComponent<DonutManager>();

  // Last, so its companions are there when it wakes.
  auto& stage = root.AddComponent<StageManager>();
  stage.gridObjectsContainer = &grid;
  stage._cornerTemplate = Board(BoardTemplates::WallCorner);
  stage._edgeTemplate = Board(BoardTemplates::WallSide);
  stage._floorTemplate = Board(BoardTemplates::Floor);
  stage._worldCloudParticles = engine::Templates::Find(StageTemplates::CloudParticles);
  stage._worldCloudParticlesFront = engine::Templates::Find(StageTemplates::CloudParticlesFront);
  stage._playStationAudio = playStationAudio;
}

// Soft puffs drifting over a rectangle the stage sizes to its board.
void BuildClouds(GameObject& root, float size, float lifetime) {
  auto& ps = root.AddComponent<engine::ParticleSystem>();
  ps.main.loop = true;
  ps.main.playOnAwake = true;
  // Lifetime and size are ranges below the given maximum. The back clouds, built with 1.4 and 6,
  // last 4.5 to 6 seconds and measure 0.84 to 1.4.
  ps.main.startLifetime = engine::MinMax{lifetime * 0.75f, lifetime};
  ps.main.startSpeed = engine::MinMax{0.05f, 0.2f};
  ps.main.startSize = engine::MinMax{size * 0.6f, size};
  ps.main.startVelocity = glm::vec3(0.15f, 0.0f, 0.0f);
  ps.main.maxParticles = 800;
  ps.main.simulationSpace = engine::ParticleSystemSimulationSpace::Local;
  ps.shape.shapeType = engine::ParticleSystemShapeType::Rectangle;
  ps.colorOverLifetime = [](float age) {
    // Opacity rises over the first fifth of a puff's life, holds, and falls over the last three
    // tenths, so puffs neither pop in nor vanish abruptly. At age 0.1 the ramp gives 0.5, and at
    // 0.85 it is again 0.5; the factor 0.6 below turns both into an alpha of 0.3.
    const float a = age < 0.2f ? age / 0.2f : (age > 0.7f ? (1.0f - age) / 0.3f : 1.0f);
    return engine::Color(1.0f, 1.0f, 1.0f, a * 0.6f);
  };
  ps.material = BoardMaterials::Particle();
}

}  // namespace

void StageTemplates::RegisterAll() {
  BoardTemplates::RegisterAll();
  // The Stage entry stands for all four, so it must stay registered together with the others.
  if (engine::Templates::Find(Stage)) return;
  engine::Templates::Register({CloudParticles, [](GameObject& root) { BuildClouds(root, 1.4f, 6.0f); }, true});
  engine::Templates::Register({CloudParticlesFront, [](GameObject& root) { BuildClouds(root, 0.9f, 4.0f); }, true});
  engine::Templates::Register({Stage, [](GameObject& root) { BuildStage(root, true); }, true});
  engine::Templates::Register({TitleStage, [](GameObject& root) { BuildStage(root, false); }, true});
}
