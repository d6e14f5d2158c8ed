#pragma once
// CPU particle systems drawn as camera-facing billboards. Simulated in the
// component's Update on scaled time (or unscaled, by `main.useUnscaledTime`);
// a paused system keeps its particles and does not move them.
//
// Emission per second is emission.rateOverTime x emission.rateOverTimeMultiplier.
// Shapes emit from the system's local space: a point, a rectangle in the xy
// plane (shape.scale.x by shape.scale.y), a single-sided edge along x
// (shape.scale.x long) or a sphere; start velocity is startSpeed along the
// shape's direction (+z for points, rectangles and spheres' outward normal; +y
// for the edge) plus main.startVelocity.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/render/material.h"

namespace engine {

class Camera;
class GameObject;
struct BillboardBatch;

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  // The colour the particle was born with; rendering multiplies colourOverLifetime in.
  Color startColor = Color::white();
  float startSize = 1.0f;
  float rotation = 0.0f;  // degrees, about the view axis
  float startLifetime = 1.0f;
  float remainingLifetime = 1.0f;
};

enum class ParticleSystemShapeType : std::uint8_t { Point, Rectangle, SingleSidedEdge, Sphere };
enum class ParticleSystemStopBehavior : std::uint8_t { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemSimulationSpace : std::uint8_t { Local, World };

struct MinMax {
  float min = 0.0f;
  float max = 0.0f;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}
  MinMax(float lo, float hi) : min(lo), max(hi) {}
};

class ParticleSystem : public Component {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  struct MainModule {
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    MinMax startLifetime{5.0f};
    MinMax startSpeed{1.0f};
    MinMax startSize{0.25f};
    MinMax startRotation{0.0f};
    Color startColor = Color::white();
    glm::vec3 startVelocity{0.0f};
    glm::vec3 gravity{0.0f};
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool useUnscaledTime = false;
    float simulationSpeed = 1.0f;
  } main;

  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;
    float rateOverTimeMultiplier = 1.0f;
  } emission;

  struct ShapeModule {
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Point;
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
    float radius = 0.5f;
  } shape;

  // Multiplied into each particle's start colour by its age (0 born, 1 dying).
  std::function<Color(float)> colorOverLifetime;
  std::function<float(float)> sizeOverLifetime;
  // Particles on the negative side of a kill plane (through the object, normal
  // its transform's up) die at once.
  std::vector<Ref<GameObject>> killPlanes;

  std::shared_ptr<Material> material;
  int layer = 0;
  // Off for systems the UI draws on a canvas (UiParticles): no camera draws them.
  bool drawnByCameras = true;
  std::uint32_t randomSeed = 0;

  void Play();
  void Pause();
  void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmittingAndClear);
  void Clear();
  void Emit(int count);
  // Runs the simulation by `seconds` now (also while paused).
  void Simulate(float seconds);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return emitting_ && !paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }

  // Copies the live particles into `out`, growing it when needed (never
  // shrinking it); returns how many were written.
  int GetParticles(std::vector<Particle>& out) const;
  // Replaces the live particles by the first `count` of `particles`.
  void SetParticles(const std::vector<Particle>& particles, int count);

  // What a particle draws with at its age: start colour times colourOverLifetime,
  // start size times sizeOverLifetime.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;
  // Simulation space to world space.
  glm::mat4 SimulationToWorld() const;

  // Four vertices per particle, for the render system.
  bool BuildBillboards(const Camera& camera, BillboardBatch& out) const;

  static const std::vector<ParticleSystem*>& All();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Step(float dt);
  void EmitOne();
  float Sample(const MinMax& range);

  std::vector<Particle> particles_;
  std::minstd_rand rng_;
  bool seeded_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool emitting_ = false;
  float time_ = 0.0f;
  float emitAccumulator_ = 0.0f;
  int registryIndex_ = -1;
};

}  // namespace engine
