/*
 * Hands out materials by name from a process-wide map, making each on its first request. The name
 * decides the shader: topping names get the lit one, and belt beds get the belt shader with a
 * generated stripe texture. Callers share one object per name.
 */
#include "presentation/shared_materials.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/core/log.h"

namespace {

constexpr std::array<std::string_view, 7> kToppings{
    SharedMaterials::CAKE,          SharedMaterials::FROSTING,    SharedMaterials::SPRINKLES,
    SharedMaterials::LIGHT_SPRINKLES, SharedMaterials::WHIPPED_CREAM, SharedMaterials::CHERRY_DARK,
    SharedMaterials::CHERRY_LIGHT};

// The transparent comparator lets find take a string_view without building a string.
std::map<std::string, std::shared_ptr<engine::Material>, std::less<>>& Registry() {
  static std::map<std::string, std::shared_ptr<engine::Material>, std::less<>> materials;
  return materials;
}

// Light and dark bands across the belt, so its movement shows.
std::shared_ptr<engine::Texture2D> BeltStripes() {
  constexpr int kWidth = 4;
  constexpr int kHeight = 16;
  auto texture = std::make_shared<engine::Texture2D>(kWidth, kHeight);
  texture->name = "BeltStripes";
  for (int y = 0; y < kHeight; ++y) {
    // Bands are four rows high: rows 0 to 3 and 8 to 11 are white, rows 4 to 7 and 12 to 15 are at
    // 0.7.
    float shade = (y / 4) % 2 == 0 ? 1.0f : 0.7f;
    for (int x = 0; x < kWidth; ++x) texture->SetPixel(x, y, {shade, shade, shade, 1});
  }
  texture->Apply();
  return texture;
}

std::shared_ptr<engine::Material> Make(std::string_view name) {
  if (std::find(kToppings.begin(), kToppings.end(), name) != kToppings.end()) {
    return engine::Material::Create("Glaze/Lit", std::string(name));
  }
  if (std::find(SharedMaterials::BELT_BEDS.begin(), SharedMaterials::BELT_BEDS.end(), name) !=
      SharedMaterials::BELT_BEDS.end()) {
    auto bed = engine::Material::Create("Glaze/Belt", std::string(name));
    bed->SetTexture(engine::ShaderProperty::MainTex(), BeltStripes());
    return bed;
  }
  engine::Log::Error("SharedMaterials", "No shared material is named " + std::string(name));
  return nullptr;
}

}  // namespace

std::shared_ptr<engine::Material> SharedMaterials::Get(std::string_view name) {
  auto& registry = Registry();
  if (auto it = registry.find(name); it != registry.end()) return it->second;
  std::shared_ptr<engine::Material> material = Make(name);
  // A failed request is not stored, so an unknown name is logged on every ask.
  if (material) registry.emplace(std::string(name), material);
  return material;
}

// Views that still hold a material keep the old object alive and no longer share it with later
// callers.
void SharedMaterials::ResetForTests() { Registry().clear(); }
