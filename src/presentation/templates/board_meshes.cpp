/*
 * Builds the low-polygon shapes of the board, its pieces and the donuts in code, and creates the
 * materials they are drawn with. Each mesh getter assembles its parts on first use and afterwards
 * returns the same shared object, so changing a returned mesh or material changes it for every
 * user. The first argument of the builder calls is the material slot, which has to agree with the
 * slot lists in the header. Board pieces rise toward negative z, while the donut parts are
 * modelled with y as their height.
 */
#include "presentation/templates/board_meshes.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using engine::MeshBuilder;
using glm::mat4;
using glm::vec3;

mat4 At(float x, float y, float z) { return glm::translate(mat4(1.0f), vec3(x, y, z)); }
// Cylinders and cones run along y; this stands them on the board (along -z, toward the camera).
mat4 Upright(float x, float y, float z) {
  return glm::rotate(At(x, y, z), glm::half_pi<float>(), vec3(1, 0, 0));
}

template <typename F>
const std::shared_ptr<engine::Mesh>& Cached(F build) {
  // One static exists per template instantiation, and every lambda expression has its own type, so
  // each getter gets its own mesh. Passing the same callable type from two getters, such as a
  // shared function pointer type, would hand the second one the first one's mesh.
  static const std::shared_ptr<engine::Mesh> mesh = build();
  return mesh;
}

}  // namespace

namespace BoardMeshes {

// The board lies in z = 0 with the camera on the -z side: heights are negative z.

const std::shared_ptr<engine::Mesh>& Belt() {
  return Cached([] {
    MeshBuilder b;
    // The frame below ends at z = -0.11, so the bed at -0.121 lies just in front of it and is not
    // hidden. The bed's edges at x = -0.4 and 0.4 meet the side bands, which span 0.40 to 0.44 on
    // either side.
    b.AddQuad(0, {0.8f, 1.0f}, At(0, 0, -0.121f));
    b.AddBox(1, {0.9f, 1.0f, 0.1f}, At(0, 0, -0.06f));
    b.AddBox(2, {0.04f, 1.0f, 0.02f}, At(-0.42f, 0, -0.12f));
    b.AddBox(2, {0.04f, 1.0f, 0.02f}, At(0.42f, 0, -0.12f));
    b.AddBox(3, {0.84f, 0.06f, 0.03f}, At(0, -0.47f, -0.12f));
    b.AddBox(3, {0.84f, 0.06f, 0.03f}, At(0, 0.47f, -0.12f));
    return b.Build("belt");
  });
}

const std::shared_ptr<engine::Mesh>& BeltRail() {
  return Cached([] { return engine::Meshes::Box({0.06f, 1.0f, 0.1f}); });
}

const std::shared_ptr<engine::Mesh>& CornerPiece() {
  return Cached([] { return engine::Meshes::Box({0.1f, 0.1f, 0.14f}); });
}

// The walls stand on the outer ring of cells, where the stage's ovens and exits
// also sit: each piece is a kerb along the cell's outer side, low and narrow
// enough that a piece on the same cell stays in view. Unturned, the side
// piece runs along the left side and the corner piece along the left and
// bottom sides; RotatableObject turns them to their orientation.
namespace {
constexpr float kKerbWidth = 0.3f;
constexpr float kKerbHeight = 0.45f;
constexpr float kCapInset = 0.04f;
constexpr float kCapHeight = 0.06f;

// A kerb of `length` along y, its outer face at x = -0.5, its middle at y = `middle`.
void AddKerb(MeshBuilder& b, float length, float middle) {
  // Half a width in from the cell edge: -0.5 + 0.15 = -0.35, so the kerb covers x from -0.5 to
  // -0.2.
  const float x = -0.5f + kKerbWidth / 2;
  b.AddBox(0, {kKerbWidth, length, kKerbHeight}, At(x, middle, -kKerbHeight / 2));
  // The cap starts where the kerb ends, at z = -0.45, and reaches -0.51. Taking the inset off
  // twice leaves a 0.04 step on both sides, for a width of 0.22.
  b.AddBox(0, {kKerbWidth - 2 * kCapInset, length - 2 * kCapInset, kCapHeight},
           At(x, middle, -kKerbHeight - kCapHeight / 2));
}
}  // namespace

const std::shared_ptr<engine::Mesh>& Wall() {
  return Cached([] {
    MeshBuilder b;
    AddKerb(b, 1.0f, 0.0f);
    return b.Build("wall side");
  });
}

const std::shared_ptr<engine::Mesh>& WallCorner() {
  return Cached([] {
    MeshBuilder b;
    AddKerb(b, 1.0f, 0.0f);
    // The bottom run, turned a quarter so it lies along x, meeting the left run.
    const float length = 1.0f - kKerbWidth;
    // The left run already fills the corner square, so this run is 0.7 long and starts at x =
    // -0.2. Its centre is -0.5 + 0.3 + 0.35 = 0.15, which ends it at the cell edge, 0.5.
    const float y = -0.5f + kKerbWidth / 2, x = -0.5f + kKerbWidth + length / 2;
    b.AddBox(0, {length, kKerbWidth, kKerbHeight}, At(x, y, -kKerbHeight / 2));
    // Only the free right end is inset: the cap is 0.66 long and moves left by 0.02, covering x
    // from -0.2 to 0.46.
    b.AddBox(0, {length - kCapInset, kKerbWidth - 2 * kCapInset, kCapHeight},
             At(x - kCapInset / 2, y, -kKerbHeight - kCapHeight / 2));
    return b.Build("wall corner");
  });
}

const std::shared_ptr<engine::Mesh>& ToppingStation() {
  return Cached([] {
    MeshBuilder b;
    b.AddRoundedBox(0, {0.9f, 0.9f, 0.3f}, 0.06f, 1, At(0, 0, -0.15f));
    b.AddCylinder(1, 0.3f, 0.2f, 10, Upright(0, 0, -0.45f));
    // The pillar spans z = -0.195 to -0.445, bridging the gap between the body's top at -0.3 and
    // the head's underside at -0.35.
    b.AddCylinder(2, 0.08f, 0.25f, 6, Upright(0, 0, -0.32f));
    return b.Build("topping station");
  });
}

const std::shared_ptr<engine::Mesh>& Pusher() {
  return Cached([] {
    MeshBuilder b;
    b.AddRoundedBox(0, {0.9f, 0.9f, 0.3f}, 0.06f, 1, At(0, 0, -0.15f));
    b.AddBox(1, {0.7f, 0.14f, 0.3f}, At(0, 0.3f, -0.4f));
    return b.Build("pusher");
  });
}

const std::shared_ptr<engine::Mesh>& Splitter() {
  return Cached([] {
    MeshBuilder b;
    b.AddBox(0, {0.9f, 0.9f, 0.12f}, At(0, 0, -0.06f));
    b.AddBox(1, {0.12f, 0.7f, 0.22f}, At(0, 0, -0.23f));
    // The crossbar ends at z = -0.30 and the gate at -0.34, so their front faces do not coincide
    // where they cross.
    b.AddBox(1, {0.5f, 0.12f, 0.18f}, At(0, -0.2f, -0.21f));
    return b.Build("splitter");
  });
}

const std::shared_ptr<engine::Mesh>& Turntable() {
  return Cached([] {
    MeshBuilder b;
    b.AddBox(0, {0.92f, 0.92f, 0.1f}, At(0, 0, -0.05f));
    b.AddCylinder(1, 0.42f, 0.06f, 16, Upright(0, 0, -0.13f));
    b.AddBox(2, {0.76f, 0.12f, 0.02f}, At(0, 0, -0.17f));
    // Set 0.005 nearer the camera than the first stripe, since coplanar faces would flicker where
    // the two cross.
    b.AddBox(3, {0.12f, 0.76f, 0.02f}, At(0, 0, -0.175f));
    return b.Build("turntable");
  });
}

const std::shared_ptr<engine::Mesh>& FixedWall() {
  return Cached([] {
    MeshBuilder b;
    b.AddRoundedBox(0, {0.9f, 0.9f, 0.4f}, 0.06f, 1, At(0, 0, -0.2f));
    b.AddBox(1, {0.7f, 0.7f, 0.04f}, At(0, 0, -0.42f));
    return b.Build("fixed wall");
  });
}

const std::shared_ptr<engine::Mesh>& Oven() {
  return Cached([] {
    MeshBuilder b;
    b.AddRoundedBox(0, {0.9f, 0.9f, 0.5f}, 0.08f, 1, At(0, -0.05f, -0.25f));
    b.AddCylinder(1, 0.1f, 0.3f, 8, Upright(-0.2f, -0.15f, -0.62f));
    b.AddBox(2, {0.6f, 0.06f, 0.3f}, At(0, 0.36f, -0.3f));
    b.AddQuad(3, {0.6f, 0.45f}, At(0, 0.2f, -0.121f));
    return b.Build("oven");
  });
}

const std::shared_ptr<engine::Mesh>& Exit() {
  return Cached([] {
    MeshBuilder b;
    b.AddRoundedBox(0, {0.9f, 0.9f, 0.2f}, 0.06f, 1, At(0, 0, -0.1f));
    b.AddBox(1, {0.6f, 0.6f, 0.04f}, At(0, 0, -0.22f));
    b.AddBox(2, {0.9f, 0.1f, 0.3f}, At(0, 0.4f, -0.25f));
    return b.Build("exit");
  });
}

const std::shared_ptr<engine::Mesh>& TeleportEntrance() {
  return Cached([] {
    MeshBuilder b;
    b.AddRoundedBox(0, {0.9f, 0.9f, 0.2f}, 0.06f, 1, At(0, 0, -0.1f));
    b.AddCylinder(1, 0.32f, 0.04f, 16, Upright(0, 0, -0.22f));
    b.AddBox(2, {0.9f, 0.08f, 0.3f}, At(0, 0.41f, -0.25f));
    return b.Build("teleport entrance");
  });
}

const std::shared_ptr<engine::Mesh>& TeleportExit() {
  return Cached([] {
    MeshBuilder b;
    b.AddBox(0, {0.9f, 0.08f, 0.3f}, At(0, -0.41f, -0.25f));
    b.AddRoundedBox(1, {0.9f, 0.9f, 0.2f}, 0.06f, 1, At(0, 0, -0.1f));
    b.AddCylinder(2, 0.1f, 0.2f, 8, Upright(0.3f, -0.3f, -0.3f));
    // Only 0.001 in front of the base's face at z = -0.2, enough to keep the two from being
    // coplanar.
    b.AddQuad(3, {0.6f, 0.5f}, At(0, 0.15f, -0.201f));
    return b.Build("teleport exit");
  });
}

const std::shared_ptr<engine::Mesh>& EffectRing() {
  return Cached([] {
    MeshBuilder b;
    // The ring floats 0.02 in front of the entrance's portal disc, whose face is at z = -0.24, and
    // straddles that disc's edge: 0.28 to 0.36 around a radius of 0.32.
    b.AddRing(0, 0.28f, 0.36f, 16, glm::rotate(At(0, 0, -0.26f), glm::half_pi<float>(), vec3(1, 0, 0)));
    return b.Build("teleport effect");
  });
}

const std::shared_ptr<engine::Mesh>& DonutCake() {
  return Cached([] {
    MeshBuilder b;
    b.AddTorus(0, 0.26f, 0.12f, 12, 6);
    return b.Build("donut cake");
  });
}

const std::shared_ptr<engine::Mesh>& DonutFrosting() {
  return Cached([] {
    MeshBuilder b;
    // Same ring radius as the cake but a tube 0.005 thicker, so the frosting covers the cake
    // instead of sharing its surface.
    b.AddHalfTorus(0, 0.26f, 0.125f, 12, 3);
    return b.Build("donut frosting");
  });
}

const std::shared_ptr<engine::Mesh>& DonutSprinkles() {
  return Cached([] {
    MeshBuilder b;
    for (int i = 0; i < 6; ++i) {
      float a = glm::two_pi<float>() * static_cast<float>(i) / 6.0f;
      // The height equals the frosting's tube radius, so each sprinkle is half sunk into its
      // crest. The position turns toward +z as the angle grows but the box turns toward -z, so
      // they do not all point outward: at i = 1 the box lies 60 degrees off the radius.
      mat4 at = glm::rotate(At(0.26f * std::cos(a), 0.125f, 0.26f * std::sin(a)), a, vec3(0, 1, 0));
      b.AddBox(0, {0.1f, 0.03f, 0.03f}, at);
    }
    return b.Build("donut sprinkles");
  });
}

const std::shared_ptr<engine::Mesh>& DonutCream() {
  return Cached([] {
    MeshBuilder b;
    b.AddCone(0, 0.1f, 0.16f, 8, At(0, 0.19f, 0));
    return b.Build("donut cream");
  });
}

const std::shared_ptr<engine::Mesh>& DonutCherry() {
  return Cached([] {
    MeshBuilder b;
    // The cherry's top is at y = 0.40 and the stem starts at 0.37, so the stem's lower end is
    // buried.
    b.AddSphere(0, 0.08f, 8, 4, At(0, 0.32f, 0));
    b.AddCylinder(1, 0.012f, 0.1f, 4, At(0, 0.42f, 0));
    return b.Build("donut cherry");
  });
}

const std::shared_ptr<engine::Mesh>& UnitQuad() {
  return Cached([] {
    MeshBuilder b;
    // The half-unit shift puts the corner at the origin, unlike the centred meshes above.
    b.AddQuad(0, {1.0f, 1.0f}, At(0.5f, 0.5f, 0));
    return b.Build("unit quad");
  });
}

}  // namespace BoardMeshes

namespace BoardMaterials {

const std::shared_ptr<engine::Material>& Lit() {
  static const auto m = engine::Material::Create("Glaze/Lit", "Board piece");
  return m;
}

const std::shared_ptr<engine::Material>& Particle() {
  static const auto m = [] {
    auto p = engine::Material::Create("Glaze/Unlit", "Puff");
    // Set inside the initializer, so the texture is made once and no caller gets the material
    // without it.
    p->SetTexture(engine::ShaderProperty::MainTex(), engine::Textures::SoftDot(16));
    return p;
  }();
  return m;
}

const std::shared_ptr<engine::Material>& EmptyCake() {
  // Kept apart from Lit although the shader is the same, so changing one material leaves the other
  // alone.
  static const auto m = engine::Material::Create("Glaze/Lit", "Empty cake");
  return m;
}

}  // namespace BoardMaterials
