#pragma once
// What the game scene holds of the presentation: the camera with its
// controller, the scrim canvas and the cinematics above it, and the backdrop
// (gradient, ambient particle kinds, clouds).

namespace engine {
class Camera;
class Scene;
}  // namespace engine

namespace GameScenes {

// Canvas order: the play screen's UI (pointer strip, objective display) sorts
// below the scrim, popups, menus and the text box above the cinematics.
inline constexpr int SCRIM_CANVAS_ORDER = 50;
inline constexpr int CINEMATIC_CANVAS_ORDER = 51;

inline constexpr const char* INTRO_CINEMATIC = "Cinematics/Intro";
inline constexpr const char* OUTRO_CINEMATIC = "Cinematics/Outro";
// Lengths, and where their events sit.
inline constexpr float INTRO_LENGTH = 5.0f;
inline constexpr float INTRO_DISABLE_SCRIM_TIME = 4.4f;
inline constexpr float OUTRO_LENGTH = 6.0f;
inline constexpr float OUTRO_KICK_OFF_CREDITS_TIME = 3.5f;

engine::Camera& AddCameraRig(engine::Scene& scene);
void AddScrimAndCinematics(engine::Scene& scene);
void AddBackdrop(engine::Scene& scene, engine::Camera& camera);

// The two cinematics' templates (again is harmless).
void RegisterCinematicTemplates();

}  // namespace GameScenes
