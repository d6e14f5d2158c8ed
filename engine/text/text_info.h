#pragma once
// The laid-out form of a text: one entry per character (visible or not),
// per line, and per material (sub-mesh). Positions are in the text's local
// space, y upwards. A visible character owns four vertices (bottom left, top
// left, top right, bottom right) in its material's mesh, starting at
// vertexIndex; the game may rewrite their positions and colours and push them
// back (RichText::UpdateVertexData / UpdateGeometry).

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct CharacterInfo {
  char32_t character = 0;
  bool isVisible = false;
  glm::vec2 bottomLeft{0.0f};
  glm::vec2 topRight{0.0f};
  int vertexIndex = 0;
  int materialReferenceIndex = 0;
  int lineNumber = 0;
  glm::u8vec4 color{255};
};

struct LineInfo {
  int firstCharacterIndex = 0;
  int lastCharacterIndex = -1;
  int characterCount = 0;
  int visibleCharacterCount = 0;
  float width = 0.0f;
  float baseline = 0.0f;
};

struct MeshInfo {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uvs;
  std::vector<glm::u8vec4> colors32;
  int vertexCount() const { return static_cast<int>(vertices.size()); }
};

struct TextInfo {
  int characterCount = 0;
  std::vector<CharacterInfo> characterInfo;
  std::vector<LineInfo> lineInfo;
  std::vector<MeshInfo> meshInfo;
  int lineCount() const { return static_cast<int>(lineInfo.size()); }
  float width = 0.0f;
  float height = 0.0f;
};

}  // namespace engine
