#pragma once
// Draws a particle system on a canvas: its particles become quads in the UI's
// draw list at this graphic's place in the canvas order, so UI drawn before
// them is covered and UI drawn after them covers them. The system lives on the
// same object (or is given); it simulates as usual, in UI pixels, and no camera
// draws it. A particle's quad is its size in the system's units, scaled with
// the system's transform (and so with the canvas), turned by its rotation,
// textured by `sprite` and coloured by the particle times this graphic's
// colour, tint and canvas group alpha.

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"

namespace engine {

class UiParticles : public Graphic {
 public:
  UiParticles() { raycastTarget = false; }
  // Null: the system on this object.
  Ref<ParticleSystem> particleSystem;
  // Null: plain white quads.
  std::shared_ptr<Sprite> sprite;

  void PopulateDraw(UiDrawList& list) override;
  void OnEnable() override;

 private:
  ParticleSystem* System();
  std::vector<Particle> particles_;
};

}  // namespace engine
