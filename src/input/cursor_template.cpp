/*
 * Builds the cursor's object tree from generated meshes and registers the builder as a template
 * under Name. Everything visible hangs under one display object, so a single switch hides it all,
 * while the frame and highlight sit under a further part that turns without moving the indicators.
 * The CursorManager goes on the root last and is handed refs to the finished parts.
 */
#include "input/cursor_template.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "input/cursor_manager.h"

namespace CursorTemplate {
namespace {

using engine::GameObject;
using glm::mat4;
using glm::vec3;

mat4 At(float x, float y, float z) { return glm::translate(mat4(1.0f), vec3(x, y, z)); }

// These numbers are the submesh indices of the cursor mesh and must match the slots that
// CursorManager::SetCursorColor paints.
enum Slot { Belt = 0, Base = 1, Metal = 2, Bed = 3 };

// The frame: four metal corner posts on a base ring, a belt-coloured arrow
// pointing up the cell (the facing), and a bed under the arrow.
std::shared_ptr<engine::Mesh> CursorMesh() {
  // Built on first use and then shared by each cursor made from the template.
  static const std::shared_ptr<engine::Mesh> mesh = [] {
    engine::MeshBuilder b;
    constexpr float edge = 0.46f;
    constexpr float z = -0.22f;
    b.AddBox(Base, {0.92f, 0.06f, 0.05f}, At(0, edge, z));
    b.AddBox(Base, {0.92f, 0.06f, 0.05f}, At(0, -edge, z));
    b.AddBox(Base, {0.06f, 0.92f, 0.05f}, At(edge, 0, z));
    b.AddBox(Base, {0.06f, 0.92f, 0.05f}, At(-edge, 0, z));
    for (float x : {-edge, edge}) {
      // The two loops give the corners (-0.46, -0.46) to (0.46, 0.46). The posts sit 0.03 nearer
      // the viewer than the ring, as the board faces -z.
      for (float y : {-edge, edge}) b.AddBox(Metal, {0.12f, 0.12f, 0.1f}, At(x, y, z - 0.03f));
    }
    b.AddBox(Bed, {0.3f, 0.5f, 0.03f}, At(0, -0.05f, z + 0.02f));
    // A three-sided cone along +y: the arrow head.
    b.AddCone(Belt, 0.16f, 0.22f, 3, At(0, 0.22f, z));
    return b.Build("Cursor");
  }();
  return mesh;
}

std::shared_ptr<engine::Mesh> QuadMesh(const char* name, glm::vec2 size) {
  engine::MeshBuilder b;
  b.AddQuad(0, size);
  return b.Build(name);
}

engine::MeshRenderer& Renderer(GameObject& go, std::shared_ptr<engine::Mesh> mesh, int slots) {
  // One material for all: the colours go in per-slot property blocks.
  static const std::shared_ptr<engine::Material> material = engine::Material::Create("Glaze/Lit", "Cursor");
  // The material is repeated once per slot, so the count passed in has to cover the submeshes of
  // the mesh: 4 for the frame, 1 for the others.
  std::vector<std::shared_ptr<engine::Material>> materials(static_cast<std::size_t>(slots), material);
  return go.AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(materials));
}

GameObject& Child(GameObject& parent, const char* name, const vec3& at = vec3(0.0f)) {
  GameObject& go = parent.scene().CreateGameObject(name, &parent.transform());
  go.transform().localPosition = at;
  return go;
}

void Build(GameObject& root) {
  GameObject& display = Child(root, "Display");
  // The offset puts the pivot at the middle of the cell. Turning about the root's corner would
  // swing the frame into neighbouring cells.
  GameObject& turned = Child(display, "Rotate", {0.5f, 0.5f, 0.0f});
  engine::MeshRenderer& model = Renderer(turned, CursorMesh(), 4);
  GameObject& highlight = Child(turned, "Selection", {0, 0, -0.12f});
  engine::MeshRenderer& selection = Renderer(highlight, QuadMesh("Cursor selection", {0.96f, 0.96f}), 1);
  GameObject& create = Child(display, "CreateIndicator", {0.5f, 0.5f, -0.6f});
  {
    engine::MeshBuilder b;
    b.AddBox(0, {0.3f, 0.08f, 0.04f});
    b.AddBox(0, {0.08f, 0.3f, 0.04f});
    Renderer(create, b.Build("Create indicator"), 1);
  }
  GameObject& destroy = Child(display, "DestroyIndicator", {0.5f, 0.5f, -0.6f});
  {
    engine::MeshBuilder b;
    b.AddBox(0, {0.3f, 0.08f, 0.04f});
    Renderer(destroy, b.Build("Delete indicator"), 1);
  }
  // The indicators start off, and CursorManager::Update turns them on when toggle style and the
  // matching edit mode call for it.
  create.SetActive(false);
  destroy.SetActive(false);
  // Hidden until a stage has loaded.
  display.SetActive(false);

  auto& cursor = root.AddComponent<CursorManager>();
  cursor._cursorDisplay = &display;
  cursor._rotateContainer = &turned;
  cursor._cursorRenderer = &model;
  cursor._cursorSelectionRenderer = &selection;
  cursor._createIndicator = &create;
  cursor._destroyIndicator = &destroy;
}

}  // namespace

void Register() {
  // The lookup by name makes a repeated call harmless.
  if (engine::Templates::Find(Name)) return;
  engine::Templates::Register({Name, Build});
}

}  // namespace CursorTemplate
