/*
 * Draws a particle system as tinted quads in the canvas's order instead of through the scene
 * cameras. Particles are moved from simulation space to UI space, and their quads join the draw
 * list with the sprite's texture, or none.
 */
#include "engine/ui/ui_particles.h"

#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

ParticleSystem* UiParticles::System() {
  if (particleSystem) return particleSystem.get();
  return GetComponent<ParticleSystem>();
}

void UiParticles::OnEnable() {
  if (ParticleSystem* ps = System()) ps->drawnByCameras = false;
}

void UiParticles::PopulateDraw(UiDrawList& list) {
  ParticleSystem* ps = System();
  if (!ps) return;
  // A system added or assigned after this component was enabled.
  ps->drawnByCameras = false;
  glm::vec4 tint = EffectiveColor();
  if (tint.a <= 0.0f) return;
  int count = ps->GetParticles(particles_);
  glm::mat4 toUi = ps->SimulationToWorld();
  glm::vec3 scale = ps->transform().lossyScale();
  UiRect uv = sprite ? sprite->uv : UiRect{0, 0, 1, 1};
  const glm::vec2 uvs[4] = {uv.min(), {uv.x, uv.y + uv.height}, uv.max(), {uv.x + uv.width, uv.y}};
  for (int i = 0; i < count; ++i) {
    const Particle& p = particles_[static_cast<std::size_t>(i)];
    Color c = ps->ColorOf(p);
    glm::u8vec4 c32 = ToColor32(glm::vec4(c.r, c.g, c.b, c.a) * tint);
    // Tested after rounding to 8 bits, so particles too faint to show cost no quad.
    if (c32.a == 0) continue;
    float half = ps->SizeOf(p) * 0.5f, a = glm::radians(p.rotation);
    glm::vec3 centre(toUi * glm::vec4(p.position, 1.0f));
    // Half-axes of the quad, turned in the screen plane and then scaled. With size 20, rotation 90
    // and scale (2, 1), r is (0, 10) and u is (-20, 0).
    glm::vec3 r = glm::vec3(std::cos(a) * scale.x, std::sin(a) * scale.y, 0.0f) * half;
    glm::vec3 u = glm::vec3(-std::sin(a) * scale.x, std::cos(a) * scale.y, 0.0f) * half;
    // Bottom left, top left, top right, bottom right.
    const glm::vec3 corners[4] = {centre - r - u, centre - r + u, centre + r + u, centre + r - u};
    const glm::u8vec4 colours[4] = {c32, c32, c32, c32};
    list.AddQuad(sprite ? sprite->texture : nullptr, material, corners, uvs, colours);
  }
}

}  // namespace engine
