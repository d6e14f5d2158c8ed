/*
 * Keeps two process-wide tables, property names with their ids and the built-in shaders, and the
 * property values that materials carry. A material takes its shader from the table and copies that
 * shader's defaults into its own set, so later lookups read the material alone. Both tables are
 * built on first use, and building the shaders registers the property names they need. Reading a
 * value that was never set gives a neutral default instead of failing.
 */
#include "engine/render/material.h"

#include <map>

#include "engine/core/log.h"

namespace engine {
namespace {

// An id is the index of its name in names, and ids maps the other way, so both must grow together
// and nothing may be removed or reordered.
struct PropertyNames {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};

PropertyNames& Names() {
  static PropertyNames names;
  return names;
}

// The std::less<> comparator lets Find search with a string_view without building a string.
std::map<std::string, std::shared_ptr<const Shader>, std::less<>>& Shaders() {
  static std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders = [] {
    std::map<std::string, std::shared_ptr<const Shader>, std::less<>> s;
    int color = ShaderProperty::Color(), emission = ShaderProperty::EmissionColor();
    auto add = [&](const char* name, BlendMode blend, bool depthWrite, std::unordered_map<int, Color> colors,
                   std::unordered_map<int, float> floats = {}) {
      s[name] = std::make_shared<Shader>(name, blend, depthWrite, std::move(colors), std::move(floats));
    };
    add("Glaze/Lit", BlendMode::Opaque, true, {{color, Color::white()}, {emission, Color(0, 0, 0, 0)}});
    add("Glaze/Belt", BlendMode::Opaque, true, {{color, Color::white()}, {emission, Color(0, 0, 0, 0)}});
    add("Glaze/Unlit", BlendMode::Alpha, false, {{color, Color::white()}});
    add("Glaze/Gradient", BlendMode::Opaque, true,
        {{ShaderProperty::ColorTop(), Color::white()}, {ShaderProperty::ColorBottom(), Color::white()}});
    add("Glaze/Scrim", BlendMode::Multiply, false, {{ShaderProperty::MultiplyColor(), Color::white()}},
        {{ShaderProperty::Size(), 0.0f}});
    return s;
  }();
  return shaders;
}

}  // namespace

int Shader::PropertyToID(std::string_view name) {
  PropertyNames& n = Names();
  auto it = n.ids.find(std::string(name));
  if (it != n.ids.end()) return it->second;
  // Taken before the push, so the first name gets 0 and the next 1. Ids follow the order of first
  // use and can differ between runs, so they should not be saved.
  int id = static_cast<int>(n.names.size());
  n.names.emplace_back(name);
  n.ids.emplace(std::string(name), id);
  return id;
}

// The reference points into the names vector, which a newly registered name may reallocate; copy
// the string to keep it.
const std::string& Shader::PropertyName(int id) {
  static const std::string unknown;
  const PropertyNames& n = Names();
  return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[id] : unknown;
}

std::shared_ptr<const Shader> Shader::Find(std::string_view name) {
  auto& shaders = Shaders();
  auto it = shaders.find(name);
  return it == shaders.end() ? nullptr : it->second;
}

int ShaderProperty::Color() { static const int id = Shader::PropertyToID("_Color"); return id; }
int ShaderProperty::EmissionColor() { static const int id = Shader::PropertyToID("_EmissionColor"); return id; }
int ShaderProperty::MainTex() { static const int id = Shader::PropertyToID("_MainTex"); return id; }
int ShaderProperty::ColorTop() { static const int id = Shader::PropertyToID("_ColorTop"); return id; }
int ShaderProperty::ColorBottom() { static const int id = Shader::PropertyToID("_ColorBottom"); return id; }
int ShaderProperty::Size() { static const int id = Shader::PropertyToID("_Size"); return id; }
int ShaderProperty::MultiplyColor() { static const int id = Shader::PropertyToID("_MultiplyColor"); return id; }

Color PropertySet::GetColor(int id) const {
  const Color* c = colors_.Find(id);
  return c ? *c : Color::clear();
}

float PropertySet::GetFloat(int id) const {
  const float* f = floats_.Find(id);
  return f ? *f : 0.0f;
}

glm::vec4 PropertySet::GetVector(int id) const {
  const glm::vec4* v = vectors_.Find(id);
  return v ? *v : glm::vec4(0.0f);
}

void PropertySet::Clear() {
  colors_.clear();
  floats_.clear();
  vectors_.clear();
}

// Ids missing from over keep their values: {1: red, 2: blue} overlaid with {2: green} gives {1:
// red, 2: green}.
void PropertySet::Overlay(const PropertySet& over) {
  for (const auto& [id, c] : over.colors_) colors_.Set(id, c);
  for (const auto& [id, f] : over.floats_) floats_.Set(id, f);
  for (const auto& [id, v] : over.vectors_) vectors_.Set(id, v);
}

Material::Material(std::shared_ptr<const Shader> shader, std::string materialName) : name(std::move(materialName)) {
  // A null shader becomes Glaze/Lit, which the table always holds, so the lines below can
  // dereference shader_.
  shader_ = shader ? std::move(shader) : Shader::Find("Glaze/Lit");
  for (const auto& [id, c] : shader_->defaultColors()) SetColor(id, c);
  for (const auto& [id, f] : shader_->defaultFloats()) SetFloat(id, f);
  if (shader_->blendMode() != BlendMode::Opaque) renderQueue = 3000;
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName, std::string name) {
  auto shader = Shader::Find(shaderName);
  // Only logs: the null goes on to the constructor, which picks the fallback.
  if (!shader) Log::Error("Render", "Unknown shader " + std::string(shaderName) + "; using Glaze/Lit");
  return std::make_shared<Material>(std::move(shader), std::move(name));
}

std::shared_ptr<Texture2D> Material::GetTexture(int id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : it->second;
}

// A first write creates the entry with scale 1, so setting only the offset leaves the scale
// neutral.
void Material::SetTextureOffset(int id, const glm::vec2& offset) { texTransforms_[id].offset = offset; }

glm::vec2 Material::GetTextureOffset(int id) const {
  auto it = texTransforms_.find(id);
  return it == texTransforms_.end() ? glm::vec2(0.0f) : it->second.offset;
}

void Material::SetTextureScale(int id, const glm::vec2& scale) { texTransforms_[id].scale = scale; }

glm::vec2 Material::GetTextureScale(int id) const {
  auto it = texTransforms_.find(id);
  return it == texTransforms_.end() ? glm::vec2(1.0f) : it->second.scale;
}

glm::vec4 Material::TextureTransform(int id) const {
  auto it = texTransforms_.find(id);
  // The same neutral values as a fresh entry: scale 1, offset 0.
  if (it == texTransforms_.end()) return {1, 1, 0, 0};
  return {it->second.scale, it->second.offset};
}

// The blend mode counts whatever the queue: Glaze/Unlit set to queue 0 is still transparent, while
// Glaze/Lit turns transparent from 2500.
bool Material::IsTransparent() const { return shader()->blendMode() != BlendMode::Opaque || renderQueue >= 2500; }

}  // namespace engine
