// The game scene. Its objects are made in one fixed order, which is also the
// order their components update in each frame (stages and pooled views are
// instantiated later, so they update after all of these):
//   view manager, settings, input owners, music, sound effects and narration
//   voice, camera, scrim and cinematics, material manager, backdrop, gameplay
//   controller, fault markers, world select, title screen, menus (with the
//   objective row and the kiosk's parts), guidance.
// Each subsystem adds its objects in its slot below.

#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/physics_raycaster.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/offending_point_manager.h"
#include "gameplay/templates/stage_template.h"
#include "gameplay/view_manager.h"
#include "guidance/guidance_scene.h"
#include "presentation/audio_scene_objects.h"
#include "input/cursor_template.h"
#include "input/game_input_manager.h"
#include "input/glyph_manager.h"
#include "input/input_manager.h"
#include "input/pointer_strip_builder.h"
#include "input/pointer_strip_seams.h"
#include "presentation/sound_effect_manager.h"
#include "presentation/board_light.h"
#include "presentation/material_manager.h"
#include "scenes/game_scenes.h"
#include "scenes/game_view_ui.h"
#include "scenes/kiosk_parts.h"
#include "scenes/menu_parts.h"
#include "settings/settings_placement.h"
#include "scenes/presentation_parts.h"
#include "scenes/scene_parts.h"
#include "scenes/startup_check.h"
#include "scenes/title_screen.h"
#include "scenes/world_select_view.h"

namespace GameScenes {
namespace {

struct GameSceneParts {
  ViewManager* viewManager = nullptr;
  std::vector<engine::Ref<engine::GameObject>> viewObjects;
};

// The pointer strip's sounds, played by the scene's sound effect manager.
class StripSounds : public GameInput::IStripSounds {
 public:
  void PlaySoundEffect(GameInput::StripSound sound) override {
    SoundEffectManager* sounds = SoundEffectManager::instance();
    if (!sounds) return;
    switch (sound) {
      case GameInput::StripSound::PowerUp: sounds->PlaySoundEffect(SoundEffectType::PowerUp); break;
      case GameInput::StripSound::PowerDown: sounds->PlaySoundEffect(SoundEffectType::PowerDown); break;
      case GameInput::StripSound::Hover: sounds->PlaySoundEffect(SoundEffectType::Hover); break;
    }
  }
};

// The on-screen play buttons and the world-tinted pointer cursor.
void AddPointerStrip(engine::Scene& scene) {
  GameInput::PointerStripSeams::SetSounds(std::make_shared<StripSounds>());
  PointerStrip::AddPointerStrip(scene);
  PointerStrip::AddMouseCursor(scene);
}

// Recolours the shared materials per world and scrolls the belts. The
// pointer buttons' material is made here: the pointer strip takes it too.
void AddMaterialManager(engine::Scene& scene) {
  scene.CreateGameObject("MaterialManager").AddComponent<MaterialManager>(std::make_shared<engine::UiMaterial>());
}

// Board input, which the gameplay controller enables with the Game view, and
// the board cursor, hidden until a stage has loaded. The cursor lives in the
// stages' own space: cell (x, y) at Utilities::GetWorldPosition.
GameInput::GameInputManager& AddBoardInput(engine::Scene& scene) {
  auto& board = scene.CreateGameObject("GameInput").AddComponent<GameInput::GameInputManager>();
  CursorTemplate::Register();
  engine::GameObject& cursorSpace = scene.CreateGameObject("BoardCursor");
  engine::Instantiate(*engine::Templates::Find(CursorTemplate::Name), &cursorSpace.transform());
  return board;
}

// Inactive until the Game view shows it. The stages are built under their
// container; the camera eases between the editing pose and a lower, tilted
// pose while the factory runs.
void AddGameplayController(engine::Scene& scene, GameSceneParts& parts, GameInput::GameInputManager& boardInput) {
  StageTemplates::RegisterAll();
  engine::GameObject& stages = scene.CreateGameObject("Stages");
  engine::GameObject& editPose = scene.CreateGameObject("CameraTarget");
  editPose.transform().localPosition = {0.0f, 0.0f, -18.0f};
  engine::GameObject& coolPose = scene.CreateGameObject("CameraCoolTarget");
  coolPose.transform().localPosition = {0.0f, -3.5f, -17.0f};
  coolPose.transform().localRotation = glm::angleAxis(glm::radians(-11.0f), glm::vec3(1.0f, 0.0f, 0.0f));

  engine::GameObject& gameplay = scene.CreateGameObject("Gameplay", nullptr, false);
  auto& controller = gameplay.AddComponent<GameplayManager>();
  controller._stageTemplate = engine::Templates::Find(StageTemplates::Stage);
  controller._stageContainer = &stages;
  controller._cameraTarget = &editPose;
  controller._cameraCoolTarget = &coolPose;
  controller._inputManager = &boardInput;
  parts.viewObjects.push_back(engine::Ref<engine::GameObject>(&gameplay));
}

}  // namespace

void BuildGameScene(engine::Scene& scene) {
  GameSceneParts parts;
  // View manager.
  parts.viewManager = &scene.CreateGameObject("ViewManager").AddComponent<ViewManager>();
  // Settings: applied at the first start in the process.
  SettingsManager& settings = AddSettingsManager(scene.CreateGameObject("Settings"));
  // Input owners: the dispatcher (the save data is read by now, so the
  // player's remapped controls are restored), the UI's event system, the
  // pointer hand-off, the pointer strip and the tinted cursor.
  if (engine::InputSystem::Current()) {
    GameInput::InputManager::CreateAtGameStart();
    // The text parameters (button glyphs, world colours, the donut milestone) that guidance lines name.
    scene.CreateGameObject("Glyphs").AddComponent<GameInput::GlyphManager>();
  } else {
    engine::Log::Error("Scenes", "The game scene has no input system: buttons will not reach the game");
  }
  ScenePlatformObjects(scene).SetWorldRaycaster(&engine::PhysicsRaycaster::Shared());
  GameInput::GameInputManager& boardInput = AddBoardInput(scene);
  AddPointerStrip(scene);
  // Music, sound effects and the narration voice: before anything that reads the beat.
  PresentationAudio::AddAudioObjects(scene);
  // Camera, and the board's light.
  engine::Camera& camera = AddCameraRig(scene);
  BoardLight::Apply(BoardLight::Default());
  // Scrim and cinematics.
  AddScrimAndCinematics(scene);
  // Material manager.
  AddMaterialManager(scene);
  // Backdrop.
  AddBackdrop(scene, camera);
  // Gameplay controller.
  AddGameplayController(scene, parts, boardInput);
  // Fault markers.
  scene.CreateGameObject("FaultMarkers").AddComponent<OffendingPointManager>();
  // World select.
  AddWorldSelectView(scene, parts.viewObjects);
  // Title screen.
  AddTitleScreen(scene, parts.viewObjects);
  // Menus: the dialogs and the controls screen, the game view's popups, pause menu and objective row.
  AddDialogsAndControlsScreen(scene);
  AddGameViewWindows(scene, settings, camera);
  // The kiosk's idle warning and its two popups.
  AddKioskParts(scene);
  // Guidance: the narrative queue, the text boxes and the narratives of "Data/Guidance".
  GuidanceScene::Build(scene);
  // The views are registered when the scene wakes, once every slot is built.
  parts.viewManager->_viewObjects = parts.viewObjects;
  CheckGameSceneContent(parts.viewObjects);
}

}  // namespace GameScenes
