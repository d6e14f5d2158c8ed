#pragma once
// The game's scenes, built in code and registered by name:
//   "Boot"         the logo sequence while the game scene loads behind it;
//   "BootNoVideo"  straight into the game scene;
//   "DemoBoot"     the kiosk start-up with the flags of "Data/DemoSettings";
//   "MobileScene"  the game scene of the phone build, "GameScene" the other
//                  one; both have the one builder.

#include <memory>

namespace engine {
class Scene;
struct VideoClip;
}  // namespace engine

namespace GameScenes {

inline constexpr const char* BOOT = "Boot";
inline constexpr const char* BOOT_NO_VIDEO = "BootNoVideo";
inline constexpr const char* DEMO_BOOT = "DemoBoot";
inline constexpr const char* MOBILE_SCENE = "MobileScene";
inline constexpr const char* GAME_SCENE = "GameScene";

// Registers every scene above (again is harmless).
void RegisterAll();

void BuildBoot(engine::Scene& scene);
void BuildBootNoVideo(engine::Scene& scene);
void BuildDemoBoot(engine::Scene& scene);
void BuildGameScene(engine::Scene& scene);

// The studio logo: about two seconds, fading the title in and out.
std::shared_ptr<const engine::VideoClip> LogoClip();

}  // namespace GameScenes
