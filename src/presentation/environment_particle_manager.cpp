/*
 * Keeps one ambient particle kind and one cloud system matched to the current world. A world
 * change starts a swap routine that waits for the camera, then fades the old and new kinds at the
 * same time, while the clouds, having a single system, fade out and then in. Fades rewrite the
 * start colour of living particles, with separate buffers for each fade so they can overlap. The
 * world is recorded before the wait and the kind after it, and later calls compare against these.
 */
#include "presentation/environment_particle_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "events/event_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/world_view_data_manager.h"
#include "settings/settings_manager.h"

using namespace engine;
using EventBus::EventManager;

// Kind numbers start at 1, so kind 1 is the first entry and kind 11 the last; 0 or 12 falls
// outside and gives null. The array order must follow the enum's values.
ParticleSystem* EnvironmentParticleManager::SystemOf(ParticleType type) const {
  const Ref<ParticleSystem>* kinds[KIND_COUNT] = {
      &_autumnLeavesParticles,   &_twilightStarsParticles, &_tropicalRainParticles, &_winterSnowParticles,
      &_sunsetPollenParticles,   &_morningPollenParticles, &_springPetalsParticles, &_nightfallStarsParticles,
      &_noonPollenParticles,     &_summerDanelionsParticles, &_midnightStarsParticles};
  auto index = static_cast<int>(type) - 1;
  if (index < 0 || index >= KIND_COUNT) return nullptr;
  return kinds[index]->get();
}

// Density 0.5 gives 0.1 + 0.5 * 0.5 = 0.35. Density 0 still gives 0.1, so callers test for a
// positive density before starting the clouds.
float EnvironmentParticleManager::CloudEmissionFor(float density) {
  return MIN_CLOUD_EMISSION + (MAX_CLOUD_EMISSION - MIN_CLOUD_EMISSION) * std::clamp(density, 0.0f, 1.0f);
}

void EnvironmentParticleManager::Awake() {
  _enabled = SettingsManager::ShouldShowBackgroundEffects();
  if (_particleContainer) _particleContainer->SetActive(_enabled);
  _particlePlane = Plane(glm::vec3(0, 0, -1), transform().position());
  _mainCamera = Ref<Camera>(Camera::main());
  // The title's look is what shows first, so the first swap fades it out.
  if (const WorldViewData* title = WorldViewDataManager::GetWorldViewData(0)) {
    _currentParticleType = title->particleType;
    if (_enabled) {
      if (ParticleSystem* kind = SystemOf(_currentParticleType)) kind->Play();
      if (_cloudParticles && title->cloudDensity > 0.0f) {
        _cloudParticles->emission.rateOverTimeMultiplier = CloudEmissionFor(title->cloudDensity);
        _cloudParticles->main.startColor = title->colorBackClouds;
        _cloudParticles->Play();
      }
    }
  }
  if (_enabled) {
    SetParticles(0);
    Subscribe(true, true);
  }
  // Subscribed even with the effects off, since this event is what can turn them on.
  EventManager::Subscribe<&EnvironmentParticleManager::OnSettingsUpdated>(this);
}

// The flags let callers ask again without subscribing twice, and tell OnDestroy what to undo.
void EnvironmentParticleManager::Subscribe(bool worldColors, bool stageLoaded) {
  if (worldColors && !_subscribedWorldColors) {
    EventManager::Subscribe<&EnvironmentParticleManager::OnWorldColorsSet>(this);
    _subscribedWorldColors = true;
  }
  if (stageLoaded && !_subscribedStageLoaded) {
    EventManager::Subscribe<&EnvironmentParticleManager::OnStageLoaded>(this);
    _subscribedStageLoaded = true;
  }
}

void EnvironmentParticleManager::OnDestroy() {
  if (_subscribedWorldColors) EventManager::Unsubscribe<&EnvironmentParticleManager::OnWorldColorsSet>(this);
  if (_subscribedStageLoaded) EventManager::Unsubscribe<&EnvironmentParticleManager::OnStageLoaded>(this);
  _subscribedWorldColors = _subscribedStageLoaded = false;
  EventManager::Unsubscribe<&EnvironmentParticleManager::OnSettingsUpdated>(this);
}

void EnvironmentParticleManager::SetParticles(int world) {
  if (world == _currentWorld) return;
  StartSwap(world, _currentWorld);
}

// The world is recorded before the routine runs, so a repeat of the same world during the camera
// wait is ignored. A different world replaces the waiting swap: going from 0 to 1 to 2 quickly
// leaves one swap to 2, with 1 as the previous world.
void EnvironmentParticleManager::StartSwap(int world, int previous) {
  _currentWorld = world;
  StopRoutine(_setParticlesCo);
  _setParticlesCo = StartRoutine(SetParticlesWork(world, previous));
}

Routine EnvironmentParticleManager::SetParticlesWork(int world, int previous) {
  while (CameraController::isTransitioning()) co_await NextFrame();
  const WorldViewData* look = WorldViewDataManager::GetWorldViewData(world);
  if (!look) co_return;
  ParticleType next = look->particleType;
  // The same kind goes on as it is; only the clouds change.
  if (next != _currentParticleType) {
    ParticleSystem* oldSystem = SystemOf(_currentParticleType);
    ParticleSystem* newSystem = SystemOf(next);
    _currentParticleType = next;
    if (oldSystem) {
      oldSystem->Stop(ParticleSystemStopBehavior::StopEmitting);
      StopRoutine(_particleFadeOutCo);
      _particleFadeOutCo = StartRoutine(FadeParticles(Ref<ParticleSystem>(oldSystem), _particleFadeOutParticles,
                                                      _particleFadeOutColors, FadeType::FadeOut, world, previous));
    }
    if (newSystem) {
      StopRoutine(_particleFadeInCo);
      newSystem->Play();
      _particleFadeInCo = StartRoutine(FadeParticles(Ref<ParticleSystem>(newSystem), _particleFadeInParticles,
                                                     _particleFadeInColors, FadeType::FadeIn, world, previous));
    }
  }
  // A swap cut off in mid-slide would leave the clouds off centre, so they go back to zero before
  // the next one starts.
  if (_cloudSwapCo.valid()) {
    StopRoutine(_cloudSwapCo);
    if (_cloudParticles) _cloudParticles->transform().localPosition = glm::vec3(0.0f);
  }
  _cloudSwapCo = StartRoutine(SwapClouds(look->cloudDensity, look->colorBackClouds, world, previous));
  // Comes after the kind has changed, so the new system is the one fitted to the view.
  ResizeCurrentParticles();
}

// Emission and colour change after the fade-out, when the old clouds are already invisible. The
// reference is tested again after each wait because the system may be gone by then.
Routine EnvironmentParticleManager::SwapClouds(float density, Color color, int world, int previous) {
  if (!_cloudParticles) co_return;
  if (_cloudParticles->particleCount() > 0) {
    _cloudParticles->Stop(ParticleSystemStopBehavior::StopEmitting);
    co_await FadeParticles(_cloudParticles, _cloudFadeParticles, _cloudFadeColors, FadeType::FadeOut, world, previous);
  }
  if (!_cloudParticles) co_return;
  if (density > 0.0f) {
    _cloudParticles->emission.rateOverTimeMultiplier = CloudEmissionFor(density);
    _cloudParticles->main.startColor = color;
    _cloudParticles->Play();
    co_await FadeParticles(_cloudParticles, _cloudFadeParticles, _cloudFadeColors, FadeType::FadeIn, world, previous);
  }
  if (_cloudParticles) _cloudParticles->transform().localPosition = glm::vec3(0.0f);
  _cloudSwapCo = {};
}

// The buffers are taken by reference and used across frames, so they must outlive the routine and
// must not be shared by two running fades.
Routine EnvironmentParticleManager::FadeParticles(Ref<ParticleSystem> system, std::vector<Particle>& particles,
                                                  std::vector<Color>& colors, FadeType fadeType, int currentWorld,
                                                  int previousWorld) {
  if (!system) co_return;
  float t = 0.0f;
  int captured = system->GetParticles(particles);
  if (static_cast<int>(colors.size()) < captured) colors.resize(static_cast<std::size_t>(captured));
  // Captured once, since the loop overwrites the particles' colours: scaling the current value
  // each frame would compound the fade.
  for (int i = 0; i < captured; ++i) colors[static_cast<std::size_t>(i)] = particles[static_cast<std::size_t>(i)].startColor;

  system->transform().localPosition = glm::vec3(0.0f);
  float from = 0.0f, to = 0.0f;
  if (ViewManager::currentView() == View::WorldSelect) {
    // Going from world 2 to 3, the old particles slide to -2 and the new ones come in from 2;
    // going back mirrors both. On other views from and to stay 0, so nothing slides.
    bool newWorldLeft = currentWorld < previousWorld;
    if (fadeType == FadeType::FadeOut) {
      to = newWorldLeft ? PARALLAX_DIST : -PARALLAX_DIST;
    } else {
      from = newWorldLeft ? -PARALLAX_DIST : PARALLAX_DIST;
      system->transform().localPosition = glm::vec3(from, 0.0f, 0.0f);
    }
  }
  // Particles born during the fade have no captured colour: they fade from the start colour.
  auto colorOf = [&](int i) {
    return i < captured ? colors[static_cast<std::size_t>(i)] : system->main.startColor;
  };
  while (t < FADE_TIME) {
    if (!system) co_return;
    int count = system->GetParticles(particles);
    float a = std::clamp(t, 0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
      Color c = colorOf(i);
      // A captured alpha of 0.8 at t = 0.25 becomes 0.2 when fading in and 0.6 when fading out.
      c.a *= fadeType == FadeType::FadeIn ? a : 1.0f - a;
      particles[static_cast<std::size_t>(i)].startColor = c;
    }
    system->SetParticles(particles, count);
    float x = from + (to - from) * std::clamp(_transitionCurve.Evaluate(t), 0.0f, 1.0f);
    system->transform().localPosition = glm::vec3(x, 0.0f, 0.0f);
    t += Time::deltaTime();
    co_await NextFrame();
  }
  if (!system) co_return;
  // The loop ends without drawing t = 1, so the end state is written here. Faded-out particles are
  // made fully clear rather than removed.
  system->transform().localPosition = glm::vec3(to, 0.0f, 0.0f);
  int count = system->GetParticles(particles);
  for (int i = 0; i < count; ++i) {
    particles[static_cast<std::size_t>(i)].startColor = fadeType == FadeType::FadeIn ? colorOf(i) : Color::clear();
  }
  system->SetParticles(particles, count);
}

void EnvironmentParticleManager::ResizeCurrentParticles() {
  Camera* camera = _mainCamera ? _mainCamera.get() : Camera::main();
  if (!camera) return;
  auto onPlane = [&](glm::vec3 screen) {
    Ray ray = camera->ScreenPointToRay(screen);
    float enter = 0.0f;
    _particlePlane.Raycast(ray, enter);
    return transform().InverseTransformPoint(ray.GetPoint(enter));
  };
  // Opposite screen corners, in this object's local space, give the visible size; the height gets
  // 5 extra units on top.
  glm::vec3 b = onPlane({0.0f, 0.0f, 0.0f});
  glm::vec3 top = onPlane({static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), 0.0f});
  float width = top.x - b.x;
  float height = top.y + COOL_CAMERA_PARTICLE_BUFFER - b.y;

  if (_currentParticleType != ParticleType::None) {
    ParticleSystem* system = SystemOf(_currentParticleType);
    if (!system) {
      Log::Warning("Background", fmt::format("Box requested particles of type {0}, but those "
                                             "particles are not assigned in the EnvironmentParticleManager!",
                                             static_cast<int>(_currentParticleType)));
    } else if (system->shape.shapeType == ParticleSystemShapeType::Rectangle) {
      // Growing from 10 by 15 to 20 by 15 doubles the rate. Refitting to the same size gives a
      // ratio of 1, so repeated calls leave the rate alone; a zero area is not used as a divisor.
      glm::vec3 old = system->shape.scale;
      // The same emission per area.
      if (old.x * old.y != 0.0f) system->emission.rateOverTimeMultiplier *= (width * height) / (old.x * old.y);
      system->shape.scale = glm::vec3(width, height, old.z);
    } else if (system->shape.shapeType == ParticleSystemShapeType::SingleSidedEdge) {
      // Here x is the edge's length: going from 16 to 20 multiplies the rate by 1.25. The edge
      // sits 5 units above the view so particles enter from outside it.
      float oldLength = system->shape.scale.x;
      // The same emission per length.
      if (oldLength != 0.0f) system->emission.rateOverTimeMultiplier *= width / oldLength;
      system->shape.scale.x = width;
      system->shape.position.y = top.y + COOL_CAMERA_PARTICLE_BUFFER;
    }
  }
  // The clouds are fitted whatever the kind, even None. Their rate is not scaled with the height,
  // as it comes from the world's density.
  if (_cloudParticles) {
    _cloudParticles->shape.position.x = b.x;
    _cloudParticles->shape.scale.y = height;
  }
  if (_cloudKillPlane) _cloudKillPlane->transform().localPosition.x = top.x + CLOUD_KILL_PLANE_OFFSET;
}

void EnvironmentParticleManager::StopAllParticles() {
  for (int k = 1; k <= KIND_COUNT; ++k) {
    if (ParticleSystem* s = SystemOf(static_cast<ParticleType>(k))) s->Stop();
  }
  if (_cloudParticles) _cloudParticles->Stop();
  // Nothing shows now, so turning the effects on again brings the kind back.
  _currentParticleType = ParticleType::None;
}

void EnvironmentParticleManager::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  if (ev.settingType == SettingType::Resolution) {
    if (_enabled) ResizeCurrentParticles();
    return;
  }
  if (ev.settingType != SettingType::BackgroundEffects) return;
  bool was = _enabled;
  _enabled = SettingsManager::ShouldShowBackgroundEffects();
  if (_particleContainer) _particleContainer->SetActive(_enabled);
  if (_enabled) {
    Subscribe(!was, true);
    // World colour events are not heard while the effects are off, so the recorded world may be
    // old and the current one is asked for.
    int world = GameplayManager::currentWorldNumber();
    // Back on in the same world: the kind and the clouds show again.
    if (!was && world == _currentWorld) {
      StartSwap(world, _currentWorld);
    } else {
      SetParticles(world);
    }
  } else if (was) {
    // A swap still waiting for the camera must not start particles after the stop. The stage
    // subscription stays until OnDestroy.
    StopRoutine(_setParticlesCo);
    StopAllParticles();
    if (_subscribedWorldColors) EventManager::Unsubscribe<&EnvironmentParticleManager::OnWorldColorsSet>(this);
    _subscribedWorldColors = false;
  }
}
