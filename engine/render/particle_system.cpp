/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Update and Simulate both
 * lead to Step, which ages and moves the live particles, removes the dead and then emits new ones
 * through EmitOne. Three flags carry the state: playing_ lets Update run, emitting_ allows timed
 * emission, and paused_ freezes Update. Emission can end while playing_ stays set until the last
 * particle is gone. Positions are kept in simulation space, and BuildBillboards converts them to
 * world space.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/live_list.h"
#include "engine/render/render_backend.h"

namespace engine {
namespace {
// Built on first use and shared by the systems that keep it, so editing it through one system
// changes the others too.
std::shared_ptr<Material> DefaultParticleMaterial() {
  static const std::shared_ptr<Material> material = [] {
    auto m = Material::Create("Glaze/Unlit", "Particle");
    m->SetTexture(ShaderProperty::MainTex(), Textures::SoftDot(32));
    return m;
  }();
  return material;
}
}  // namespace

ParticleSystem::ParticleSystem() : material(DefaultParticleMaterial()) {}

ParticleSystem::~ParticleSystem() { LiveList<ParticleSystem>::Remove(registryIndex_); }

const std::vector<ParticleSystem*>& ParticleSystem::All() { return LiveList<ParticleSystem>::All(); }

// playOnAwake applies at each enable, not just the first. A system disabled in mid-run still has
// playing_ set and carries on where it was, paused if it was paused.
void ParticleSystem::OnEnable() {
  LiveList<ParticleSystem>::Add(this, registryIndex_);
  if (main.playOnAwake && !playing_) Play();
}

void ParticleSystem::OnDisable() { LiveList<ParticleSystem>::Remove(registryIndex_); }

// On a paused system this only resumes. Otherwise the clock restarts if emission had ended, while
// particles still alive are kept; calling it during emission has no effect.
void ParticleSystem::Play() {
  if (paused_) {
    paused_ = false;
    return;
  }
  if (!playing_ || !emitting_) {
    time_ = 0.0f;
    emitAccumulator_ = 0.0f;
  }
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::Pause() {
  // Ignored on a stopped system, since a leftover paused_ would make the next Play return before
  // starting anything.
  if (playing_) paused_ = true;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
  emitting_ = false;
  paused_ = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
    particles_.clear();
    // Without clearing, playing_ stays set while particles remain, so Step can let them live out
    // their time and then reset it.
    playing_ = false;
  } else if (particles_.empty()) {
    playing_ = false;
  }
}

void ParticleSystem::Clear() { particles_.clear(); }

float ParticleSystem::Sample(const MinMax& range) {
  if (!seeded_) {
    // Seeded at the first draw, so randomSeed can be set after construction but has no effect once
    // a value was sampled. Zero means a seed derived from serial().
    rng_.seed(randomSeed ? randomSeed : static_cast<std::uint32_t>(serial() * 2654435761u + 1));
    seeded_ = true;
  }
  if (range.min == range.max) return range.min;
  // The distribution requires its lower bound first, so a reversed range is put in order here.
  std::uniform_real_distribution<float> d(std::min(range.min, range.max), std::max(range.min, range.max));
  return d(rng_);
}

glm::mat4 ParticleSystem::SimulationToWorld() const {
  return main.simulationSpace == ParticleSystemSimulationSpace::Local ? transform().localToWorldMatrix()
                                                                      : glm::mat4(1.0f);
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
  Particle p;
  glm::vec3 local(0.0f), direction(0, 0, 1);
  switch (shape.shapeType) {
    case ParticleSystemShapeType::Point:
      break;
    case ParticleSystemShapeType::Rectangle:
      local = {Sample({-0.5f, 0.5f}) * shape.scale.x, Sample({-0.5f, 0.5f}) * shape.scale.y, 0.0f};
      break;
    case ParticleSystemShapeType::SingleSidedEdge:
      local = {Sample({-0.5f, 0.5f}) * shape.scale.x, 0.0f, 0.0f};
      direction = {0, 1, 0};
      break;
    case ParticleSystemShapeType::Sphere: {
      glm::vec3 d(Sample({-1, 1}), Sample({-1, 1}), Sample({-1, 1}));
      // A vector this short has no reliable direction to normalize.
      direction = glm::length(d) > 1e-4f ? glm::normalize(d) : glm::vec3(0, 0, 1);
      local = direction * shape.radius * Sample({0, 1});
      break;
    }
  }
  local += shape.position;
  glm::vec3 velocity = direction * Sample(main.startSpeed) + main.startVelocity;
  if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
    glm::mat4 m = transform().localToWorldMatrix();
    local = glm::vec3(m * glm::vec4(local, 1.0f));
    // w = 0 leaves out the translation, as a velocity has no position. World-space particles are
    // converted once, here, so moving the system later doesn't drag them along.
    velocity = glm::vec3(m * glm::vec4(velocity, 0.0f));
  }
  p.position = local;
  p.velocity = velocity;
  p.startColor = main.startColor;
  p.startSize = Sample(main.startSize);
  p.rotation = Sample(main.startRotation);
  // The floor keeps startLifetime above zero, because AgeOf divides by it.
  p.startLifetime = p.remainingLifetime = std::max(1e-3f, Sample(main.startLifetime));
  particles_.push_back(p);
}

// Works on a stopped system too: playing_ makes Update move the burst, while emitting_ stays as it
// was, so no timed emission starts.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
  if (count > 0) playing_ = true;
}

void ParticleSystem::Step(float dt) {
  if (dt <= 0) return;
  // Kill planes in simulation space.
  struct KillPlane {
    glm::vec3 point, normal;
  };
  std::vector<KillPlane> planes;
  // Kill planes are given in world space but particles live in simulation space; converting the
  // few planes once is cheaper than converting each particle.
  glm::mat4 toSim = glm::inverse(SimulationToWorld());
  for (const Ref<GameObject>& go : killPlanes) {
    if (!go) continue;
    glm::vec3 o = glm::vec3(toSim * glm::vec4(go->transform().position(), 1.0f));
    glm::vec3 n = glm::vec3(toSim * glm::vec4(go->transform().up(), 0.0f));
    planes.push_back({o, glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0)});
  }
  for (Particle& p : particles_) {
    p.velocity += main.gravity * dt;
    // Uses the velocity just updated: from rest, with gravity y = -10 and dt = 0.1, velocity
    // becomes -1 and the particle moves -0.1.
    p.position += p.velocity * dt;
    p.remainingLifetime -= dt;
    for (const KillPlane& k : planes) {
      if (glm::dot(p.position - k.point, k.normal) < 0) p.remainingLifetime = 0;
    }
  }
  // Dead particles go before emission, which frees room under maxParticles for new ones.
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });

  if (emitting_) {
    float emitTime = dt;
    if (!main.loop && time_ + dt >= main.duration) {
      // Only the part of the step inside the duration emits: at time 0.9 of 1.0 with dt = 0.25,
      // emitTime is 0.1. Clearing emitting_ here still lets this last share out below.
      emitTime = std::max(0.0f, main.duration - time_);
      emitting_ = false;
    }
    if (emission.enabled) {
      emitAccumulator_ += std::max(0.0f, emission.rateOverTime * emission.rateOverTimeMultiplier) * emitTime;
      // A whole particle is due once the accumulator reaches 1; the epsilon
      // keeps float sums like 10 x 0.1 from losing one.
      int due = static_cast<int>(std::floor(emitAccumulator_ + 1e-4f));
      // The fraction carries over: 10 per second for 0.25 s gives 2.5, so 2 are due and 0.5 waits.
      // Particles refused by maxParticles are subtracted as well and don't pile up for later.
      emitAccumulator_ -= static_cast<float>(due);
      for (int i = 0; i < due; ++i) EmitOne();
    }
    time_ += dt;
    if (main.loop && main.duration > 0) time_ = std::fmod(time_, main.duration);
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

// Advances even while paused. The whole span is a single Step, so particles born in it start
// unaged at their spawn point.
void ParticleSystem::Simulate(float seconds) {
  if (!playing_) Play();
  Step(seconds * main.simulationSpeed);
}

void ParticleSystem::Update() {
  if (!playing_ || paused_) return;
  float dt = main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  Step(dt * main.simulationSpeed);
}

// `out` grows but never shrinks, so only the returned count of entries is current.
int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  if (out.size() < particles_.size()) out.resize(particles_.size());
  std::copy(particles_.begin(), particles_.end(), out.begin());
  return static_cast<int>(particles_.size());
}

// Replaces all particles. Setting remainingLifetime to 0 in the input removes that particle;
// playing_ and maxParticles are not consulted.
void ParticleSystem::SetParticles(const std::vector<Particle>& particles, int count) {
  count = std::clamp(count, 0, static_cast<int>(particles.size()));
  particles_.assign(particles.begin(), particles.begin() + count);
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
}

namespace {
// Runs from 0 at birth to 1 at death: 1 s left of 4 gives 0.75. The clamp covers particles from
// SetParticles with more time left than they started with.
float AgeOf(const Particle& p) { return 1.0f - std::clamp(p.remainingLifetime / p.startLifetime, 0.0f, 1.0f); }
}  // namespace

Color ParticleSystem::ColorOf(const Particle& p) const {
  return colorOverLifetime ? p.startColor * colorOverLifetime(AgeOf(p)) : p.startColor;
}

float ParticleSystem::SizeOf(const Particle& p) const {
  return p.startSize * (sizeOverLifetime ? sizeOverLifetime(AgeOf(p)) : 1.0f);
}

bool ParticleSystem::BuildBillboards(const Camera& camera, BillboardBatch& out) const {
  if (particles_.empty() || !material || !drawnByCameras) return false;
  glm::mat4 toWorld = SimulationToWorld();
  glm::vec3 right = camera.transform().right();
  glm::vec3 up = camera.transform().up();
  glm::mat4 view = camera.worldToCameraMatrix();
  out.material = material.get();
  // One depth for the whole batch, measured at the system's transform and not per particle.
  out.viewDepth = -(view * glm::vec4(transform().position(), 1.0f)).z;
  out.vertices.reserve(particles_.size() * 4);
  for (const Particle& p : particles_) {
    Color c = ColorOf(p);
    float size = SizeOf(p);
    glm::vec3 centre = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
    float a = glm::radians(p.rotation);
    // Half the size each way from the centre, so `size` is the full edge length. The system's
    // matrix moves only the centre; its scale does not enlarge the quad.
    glm::vec3 r = (right * std::cos(a) + up * std::sin(a)) * (size * 0.5f);
    glm::vec3 u = (up * std::cos(a) - right * std::sin(a)) * (size * 0.5f);
    out.vertices.push_back({centre - r - u, {0, 0}, c});
    out.vertices.push_back({centre + r - u, {1, 0}, c});
    out.vertices.push_back({centre + r + u, {1, 1}, c});
    out.vertices.push_back({centre - r + u, {0, 1}, c});
  }
  return true;
}

}  // namespace engine
