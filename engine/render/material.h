#pragma once
// Shaders, materials and material property blocks.
//
// A Shader is a name the render backend knows how to draw ("Glaze/Lit", ...)
// with the defaults of its properties. A Material is a shader with property
// values; renderers share materials, so a change to a shared material shows on
// every renderer using it. A MaterialPropertyBlock carries per-renderer (or
// per-slot) overrides, so views can differ in colour while sharing materials.
//
// Properties are addressed by name or by the id Shader::PropertyToID gives for
// that name (the same id for the same name, for the whole process).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/color.h"
#include "engine/render/texture.h"

namespace engine {

enum class BlendMode : std::uint8_t { Opaque, Alpha, Additive, Multiply };

class Shader {
 public:
  static int PropertyToID(std::string_view name);
  static const std::string& PropertyName(int id);

  // The shaders every backend draws:
  //   "Glaze/Lit"       "_Color" x "_MainTex", lit by the scene light, plus "_EmissionColor".
  //   "Glaze/Belt"      Lit, with "_MainTex" tiled and scrolled by its offset.
  //   "Glaze/Unlit"     "_Color" x "_MainTex", blended by its alpha (sprites, text, particles).
  //   "Glaze/Gradient"  vertical gradient from "_ColorBottom" (v = 0) to "_ColorTop" (v = 1).
  //   "Glaze/Scrim"     dims what is behind by "_Size" (0 none .. 2 full) and multiplies "_MultiplyColor".
  static std::shared_ptr<const Shader> Find(std::string_view name);

  const std::string& name() const { return name_; }
  BlendMode blendMode() const { return blend_; }
  bool depthWrite() const { return depthWrite_; }
  // Colours a material of this shader starts with.
  const std::unordered_map<int, Color>& defaultColors() const { return colors_; }
  const std::unordered_map<int, float>& defaultFloats() const { return floats_; }

  Shader(std::string name, BlendMode blend, bool depthWrite, std::unordered_map<int, Color> colors,
         std::unordered_map<int, float> floats)
      : name_(std::move(name)), blend_(blend), depthWrite_(depthWrite), colors_(std::move(colors)),
        floats_(std::move(floats)) {}

 private:
  std::string name_;
  BlendMode blend_;
  bool depthWrite_;
  std::unordered_map<int, Color> colors_;
  std::unordered_map<int, float> floats_;
};

// Ids of the properties the shaders read; looked up once.
struct ShaderProperty {
  static int Color();
  static int EmissionColor();
  static int MainTex();
  static int ColorTop();
  static int ColorBottom();
  static int Size();
  static int MultiplyColor();
};

// Values of one kind by property id: a small flat list, since a set holds a
// handful of properties. Clearing keeps the storage, so a block that is read,
// changed and written back every frame allocates nothing once it has held its
// properties.
template <typename V>
class PropertyList {
 public:
  using Entry = std::pair<int, V>;
  const V* Find(int id) const {
    for (const Entry& e : items_) {
      if (e.first == id) return &e.second;
    }
    return nullptr;
  }
  void Set(int id, const V& v) {
    for (Entry& e : items_) {
      if (e.first == id) {
        e.second = v;
        return;
      }
    }
    items_.emplace_back(id, v);
  }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  void clear() { items_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Entry> items_;
};

// Colour, float and vector values by property id. Shared shape of materials
// and property blocks.
class PropertySet {
 public:
  void SetColor(int id, const Color& c) { colors_.Set(id, c); }
  void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
  bool HasColor(int id) const { return colors_.Find(id) != nullptr; }
  bool HasColor(std::string_view name) const { return HasColor(Shader::PropertyToID(name)); }
  // Transparent black when unset.
  Color GetColor(int id) const;
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }

  void SetFloat(int id, float v) { floats_.Set(id, v); }
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  bool HasFloat(int id) const { return floats_.Find(id) != nullptr; }
  float GetFloat(int id) const;
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }

  void SetVector(int id, const glm::vec4& v) { vectors_.Set(id, v); }
  void SetVector(std::string_view name, const glm::vec4& v) { SetVector(Shader::PropertyToID(name), v); }
  bool HasVector(int id) const { return vectors_.Find(id) != nullptr; }
  glm::vec4 GetVector(int id) const;
  glm::vec4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }

  bool isEmpty() const { return colors_.empty() && floats_.empty() && vectors_.empty(); }
  // Keeps the storage for the next values.
  void Clear();
  // Values of `over` replace those of this set.
  void Overlay(const PropertySet& over);

  const PropertyList<Color>& colors() const { return colors_; }
  const PropertyList<float>& floats() const { return floats_; }
  const PropertyList<glm::vec4>& vectors() const { return vectors_; }

 private:
  PropertyList<Color> colors_;
  PropertyList<float> floats_;
  PropertyList<glm::vec4> vectors_;
};

class MaterialPropertyBlock : public PropertySet {};

class Material : public PropertySet {
 public:
  explicit Material(std::shared_ptr<const Shader> shader, std::string name = {});
  // A copy with the same shader and values (a renderer's own instance).
  Material(const Material& other) = default;
  Material& operator=(const Material&) = default;

  static std::shared_ptr<Material> Create(std::string_view shaderName, std::string name = {});

  std::string name;
  const std::shared_ptr<const Shader>& shader() const { return shader_; }

  // "_Color".
  Color color() const { return GetColor(ShaderProperty::Color()); }
  void SetColorValue(const Color& c) { SetColor(ShaderProperty::Color(), c); }

  void SetTexture(int id, std::shared_ptr<Texture2D> texture) { textures_[id] = std::move(texture); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture2D> t) { SetTexture(Shader::PropertyToID(name), std::move(t)); }
  std::shared_ptr<Texture2D> GetTexture(int id) const;
  // Offset and scale of a texture's coordinates ("_MainTex" by default).
  void SetTextureOffset(int id, const glm::vec2& offset);
  void SetTextureOffset(std::string_view name, const glm::vec2& o) { SetTextureOffset(Shader::PropertyToID(name), o); }
  glm::vec2 GetTextureOffset(int id) const;
  glm::vec2 GetTextureOffset(std::string_view name) const { return GetTextureOffset(Shader::PropertyToID(name)); }
  void SetTextureScale(int id, const glm::vec2& scale);
  glm::vec2 GetTextureScale(int id) const;
  glm::vec2 mainTextureOffset() const { return GetTextureOffset(ShaderProperty::MainTex()); }
  void SetMainTextureOffset(const glm::vec2& o) { SetTextureOffset(ShaderProperty::MainTex(), o); }

  const std::unordered_map<int, std::shared_ptr<Texture2D>>& textures() const { return textures_; }
  // Scale (xy) and offset (zw) of a texture, for the shader.
  glm::vec4 TextureTransform(int id) const;

  // Drawn after opaque geometry, in this order (higher later).
  int renderQueue = 0;
  // Drawn after the opaque items, back to front: it blends, or is queued at 2500 or later.
  bool IsTransparent() const;

 private:
  struct TexTransform {
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};
  };
  std::shared_ptr<const Shader> shader_;
  std::unordered_map<int, std::shared_ptr<Texture2D>> textures_;
  std::unordered_map<int, TexTransform> texTransforms_;
};

}  // namespace engine
