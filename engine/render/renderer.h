#pragma once
// Renderers: components that put geometry on screen. A renderer has one
// material per slot (slot i draws sub-mesh i), a renderer-wide property block
// and one property block per slot. What a slot draws with is its material's
// values, overlaid by the renderer block, then by that slot's block.
//
// Live renderers (active and enabled) are listed for the render system; a
// disabled renderer or one under an inactive object draws nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class Renderer : public Component {
 public:
  ~Renderer() override;

  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // Slot 0.
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  int materialCount() const { return static_cast<int>(materials_.size()); }
  // This renderer's own copy of a slot's material, made from the shared one on
  // first use; later writes change this renderer only. Null for a missing slot.
  Material* material(int slot = 0);
  // Replaces one slot's material (shared). Slots are added as needed.
  void SetMaterial(int slot, std::shared_ptr<Material> material);

  // Renderer-wide block; copies in and out, like the per-slot forms.
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& block, int materialIndex) const;
  void SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex);
  bool HasPropertyBlock() const;
  const PropertySet& rendererBlock() const { return block_; }
  // Null when the slot has no block.
  const PropertySet* slotBlock(int slot) const;
  // Colour the slot draws with ("_Color" by default): material, then blocks.
  Color EffectiveColor(int slot, int propertyId) const;

  // Camera culling: a camera draws this renderer when its cullingMask has bit `layer`.
  int layer = 0;
  bool castShadows = true;

  // Live renderers, for the render system.
  static const std::vector<Renderer*>& All();

  // Appends what this renderer draws this frame (mesh, slot, material, blocks,
  // model matrix); the render system sorts and culls.
  virtual void Gather(std::vector<struct DrawItem>& out);

  // Subclasses that override these must call them.
  void OnEnable() override;
  void OnDisable() override;

 protected:
  MaterialPropertyBlock& ownBlock() { return block_; }

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> ownMaterial_;
  MaterialPropertyBlock block_;
  std::vector<std::unique_ptr<MaterialPropertyBlock>> slotBlocks_;
  int registryIndex_ = -1;
};

class MeshRenderer : public Renderer {
 public:
  void Gather(std::vector<DrawItem>& out) override;
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> materials) : mesh_(std::move(mesh)) {
    SetSharedMaterials(std::move(materials));
  }
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

 private:
  std::shared_ptr<Mesh> mesh_;
};

// A textured quad in the xy plane facing -z, tinted by `color` (alpha included).
// `size` is in world units; the sprite's texture defaults to white.
class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer();
  void Gather(std::vector<DrawItem>& out) override;
  std::shared_ptr<Texture2D> sprite;
  Color color = Color::white();
  glm::vec2 size{1.0f};
  static const std::shared_ptr<Mesh>& QuadMesh();
};

}  // namespace engine
