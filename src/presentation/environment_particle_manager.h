#pragma once
// EnvironmentParticleManager: the ambient particles (leaves, stars, rain, snow,
// pollen, petals, dandelions) and the particle clouds behind the board. They
// follow the world whose colours are shown: on EvWorldColorsSet the old kind
// fades out and the new one in over 1 s (sliding sideways on world select),
// the clouds are swapped to the new world's density and colour, and the
// emitters are fitted to what the camera sees. The background effects setting
// switches all of it off. A component of the game scene.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/physics.h"
#include "engine/tween/animation_curve.h"
#include "events/event_records.h"
#include "presentation/world_view_data.h"

class EnvironmentParticleManager : public engine::Component {
 public:
  enum class FadeType : std::uint8_t { FadeIn = 0, FadeOut = 1 };

  static constexpr float FADE_TIME = 1.0f;
  static constexpr float MIN_CLOUD_EMISSION = 0.1f;
  static constexpr float MAX_CLOUD_EMISSION = 0.6f;
  static constexpr float PARALLAX_DIST = 2.0f;
  static constexpr float COOL_CAMERA_PARTICLE_BUFFER = 5.0f;
  // The cloud kill plane stands this far right of the view.
  static constexpr float CLOUD_KILL_PLANE_OFFSET = 10.0f;
  static constexpr int KIND_COUNT = 11;

  // Scene content.
  engine::Ref<engine::GameObject> _particleContainer;
  engine::Ref<engine::ParticleSystem> _autumnLeavesParticles, _twilightStarsParticles, _tropicalRainParticles,
      _winterSnowParticles, _sunsetPollenParticles, _morningPollenParticles, _springPetalsParticles,
      _nightfallStarsParticles, _noonPollenParticles, _summerDanelionsParticles, _midnightStarsParticles;
  engine::Ref<engine::ParticleSystem> _cloudParticles;
  engine::Ref<engine::GameObject> _cloudKillPlane;

  // The system of a kind; null for None or an unassigned one.
  engine::ParticleSystem* SystemOf(ParticleType type) const;
  // The cloud emission multiplier for a density (0.1 to 0.6).
  static float CloudEmissionFor(float density);

  void SetParticles(int world);
  void ResizeCurrentParticles();

  int currentWorld() const { return _currentWorld; }
  ParticleType currentParticleType() const { return _currentParticleType; }
  bool effectsEnabled() const { return _enabled; }

  void OnWorldColorsSet(const EvWorldColorsSet& ev) { SetParticles(ev.worldNumber); }
  void OnStageLoaded(const EvStageLoaded&) { ResizeCurrentParticles(); }
  void OnSettingsUpdated(const EvSettingsUpdated& ev);

  void Awake() override;
  void OnDestroy() override;

 private:
  void StartSwap(int world, int previous);
  void StopAllParticles();
  void Subscribe(bool worldColors, bool stageLoaded);
  engine::Routine SetParticlesWork(int world, int previous);
  engine::Routine SwapClouds(float density, engine::Color color, int world, int previous);
  engine::Routine FadeParticles(engine::Ref<engine::ParticleSystem> system, std::vector<engine::Particle>& particles,
                                std::vector<engine::Color>& colors, FadeType fadeType, int currentWorld, int previousWorld);

  int _currentWorld = 0;
  ParticleType _currentParticleType = ParticleType::None;
  engine::Plane _particlePlane;
  engine::RoutineHandle _setParticlesCo, _particleFadeOutCo, _particleFadeInCo, _cloudSwapCo;
  engine::Ref<engine::Camera> _mainCamera;
  std::vector<engine::Particle> _cloudFadeParticles, _particleFadeOutParticles, _particleFadeInParticles;
  std::vector<engine::Color> _cloudFadeColors, _particleFadeOutColors, _particleFadeInColors;
  engine::AnimationCurve _transitionCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  bool _enabled = false;
  bool _subscribedWorldColors = false;
  bool _subscribedStageLoaded = false;
};
