/*
 * Stores what renderers draw with and turns it into draw items on request. Enabled renderers sit
 * in a shared list; the render system walks it and calls Gather, which appends items pointing at
 * the renderer's mesh, materials and property blocks. Materials are shared until material() makes
 * a private copy for a slot, and ownMaterial_ records which slots have one, so it must stay the
 * same length as materials_.
 */
#include "engine/render/renderer.h"
#include "engine/render/live_list.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/render/render_backend.h"

namespace engine {
Renderer::~Renderer() {
  LiveList<Renderer>::Remove(registryIndex_);
}

const std::vector<Renderer*>& Renderer::All() { return LiveList<Renderer>::All(); }

void Renderer::OnEnable() { LiveList<Renderer>::Add(this, registryIndex_); }

void Renderer::OnDisable() { LiveList<Renderer>::Remove(registryIndex_); }

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  // The new materials are all shared. A flag left true would make material() hand out a shared one
  // for writing.
  ownMaterial_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) { SetMaterial(0, std::move(material)); }

void Renderer::SetMaterial(int slot, std::shared_ptr<Material> material) {
  if (slot < 0) return;
  if (slot >= materialCount()) {
    // Slots skipped over stay null: setting slot 3 on a renderer with one slot leaves 1 and 2
    // empty, and Gather passes over them.
    materials_.resize(slot + 1);
    ownMaterial_.resize(slot + 1, false);
  }
  materials_[slot] = std::move(material);
  ownMaterial_[slot] = false;
}

Material* Renderer::material(int slot) {
  if (slot < 0 || slot >= materialCount() || !materials_[slot]) return nullptr;
  if (!ownMaterial_[slot]) {
    // Other holders of the shared material keep the original; this slot alone moves to the copy.
    materials_[slot] = std::make_shared<Material>(*materials_[slot]);
    ownMaterial_[slot] = true;
  }
  return materials_[slot].get();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& block, int materialIndex) const {
  const PropertySet* slot = slotBlock(materialIndex);
  // Cleared even when the slot has no block, so the caller's old values never linger.
  block.Clear();
  if (slot) block.Overlay(*slot);
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex) {
  if (materialIndex < 0) return;
  if (static_cast<int>(slotBlocks_.size()) <= materialIndex) slotBlocks_.resize(materialIndex + 1);
  // Held by pointer, so a block keeps its address when the vector grows and draw items can refer
  // to it.
  if (!slotBlocks_[materialIndex]) slotBlocks_[materialIndex] = std::make_unique<MaterialPropertyBlock>();
  *slotBlocks_[materialIndex] = block;
}

bool Renderer::HasPropertyBlock() const {
  if (!block_.isEmpty()) return true;
  return std::any_of(slotBlocks_.begin(), slotBlocks_.end(), [](const auto& b) { return b && !b->isEmpty(); });
}

const PropertySet* Renderer::slotBlock(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(slotBlocks_.size())) return nullptr;
  return slotBlocks_[slot].get();
}

Color Renderer::EffectiveColor(int slot, int propertyId) const {
  // Checks in the same order as DrawItem::ColorOf: slot block, renderer block, then material. A
  // slot without a material gives clear.
  if (const PropertySet* s = slotBlock(slot); s && s->HasColor(propertyId)) return s->GetColor(propertyId);
  if (block_.HasColor(propertyId)) return block_.GetColor(propertyId);
  if (slot >= 0 && slot < materialCount() && materials_[slot]) return materials_[slot]->GetColor(propertyId);
  return Color::clear();
}

void Renderer::Gather(std::vector<DrawItem>&) {}

void MeshRenderer::Gather(std::vector<DrawItem>& out) {
  if (!mesh_) return;
  glm::mat4 model = transform().localToWorldMatrix();
  // Sub-meshes without a material slot, and slots beyond the last sub-mesh, draw nothing.
  int slots = std::min(mesh_->subMeshCount(), materialCount());
  for (int i = 0; i < slots; ++i) {
    const Material* m = sharedMaterials()[i].get();
    if (!m || mesh_->subMeshes[i].indexCount == 0) continue;
    // The owner is left at 0 here; BuildFrame fills it in after Gather returns.
    out.push_back({mesh_.get(), i, m, &rendererBlock(), slotBlock(i), model, castShadows, 0.0f});
  }
}

void SpriteRenderer::Gather(std::vector<DrawItem>& out) {
  // Takes the private copy, since setting the texture on a shared material would change other
  // sprites too.
  Material* m = material(0);
  if (!m) return;
  if (m->GetTexture(ShaderProperty::MainTex()) != sprite) m->SetTexture(ShaderProperty::MainTex(), sprite);
  // Written on every gather, so `color` replaces a colour set under this property in the
  // renderer-wide block; a slot block still wins.
  ownBlock().SetColor(ShaderProperty::Color(), color);
  // The size is applied before the object's own transform, so the two scales multiply: size 2
  // under scale 3 spans 6.
  glm::mat4 model = glm::scale(transform().localToWorldMatrix(), glm::vec3(size, 1.0f));
  out.push_back({QuadMesh().get(), 0, m, &rendererBlock(), slotBlock(0), model, false, 0.0f});
}

SpriteRenderer::SpriteRenderer() { SetSharedMaterial(Material::Create("Glaze/Unlit", "Sprite")); }

// One quad, made on the first call, serves all sprites; their sizes come from the model matrix.
const std::shared_ptr<Mesh>& SpriteRenderer::QuadMesh() {
  static const std::shared_ptr<Mesh> quad = Meshes::Quad();
  return quad;
}

}  // namespace engine
