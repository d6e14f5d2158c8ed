#pragma once
// GLSL programs of the GL backend. The sources keep to what both GLSL 3.30 core
// and GLSL ES 3.00 accept; only the version line differs.

#include <epoxy/gl.h>

#include <cstddef>
#include <string>

namespace engine::gl {

// LitInstanced draws many copies of one mesh and material in one call, reading
// each copy's matrices and colours from per-instance attributes;
// ShadowDepthInstanced reads only the model matrix. LitMerged draws a merged
// run: world-space vertices carrying their item's colours, moved as one by the
// model matrix. The three lit programs have a variant that reads the shadow
// map, used only while shadows are on.
enum class Program : int {
  Lit,
  Unlit,
  Gradient,
  Scrim,
  ShadowDepth,
  LitInstanced,
  ShadowDepthInstanced,
  LitMerged,
  LitShadowed,
  LitInstancedShadowed,
  LitMergedShadowed,
  Count
};

// The variant of a lit program that reads the shadow map; others as they are.
Program Shadowed(Program lit);

// Attribute locations shared by every program.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kNormalAttribute = 1;
constexpr GLuint kUvAttribute = 2;
constexpr GLuint kColorAttribute = 3;
// Per-instance attributes of LitInstanced: model matrix (4 locations), normal
// matrix (3), colour, emission; LitMerged reads the last two per vertex.
constexpr GLuint kInstanceModelAttribute = 4;
constexpr GLuint kInstanceNormalAttribute = 8;
constexpr GLuint kInstanceColorAttribute = 11;
constexpr GLuint kInstanceEmissionAttribute = 12;

// Every uploaded mesh interleaves position, normal and uv, 8 floats a vertex.
constexpr std::size_t kMeshVertexFloats = 8;
// Points the position, normal and uv attributes of the bound vertex array at
// the bound array buffer, laid out that way.
void SetMeshVertexLayout();

struct ProgramSource {
  const char* vertex;
  const char* fragment;
  // Lines after the version line of both stages.
  const char* defines = "";
};

ProgramSource SourceOf(Program program);
// Compiles and links with the version line for the running context; 0 (and an
// error in the log) on failure.
GLuint BuildProgram(Program program, bool desktop);
// The same for programs kept elsewhere (the UI's).
GLuint BuildProgram(const ProgramSource& source, const char* name, bool desktop);

}  // namespace engine::gl
