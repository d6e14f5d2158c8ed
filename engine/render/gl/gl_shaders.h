#pragma once
// GLSL programs of the GL backend. The sources keep to what both GLSL 3.30 core
// and GLSL ES 3.00 accept; only the version line differs.

#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

enum class Program : int { Lit, Unlit, Gradient, Scrim, ShadowDepth, Count };

// Attribute locations shared by every program.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kNormalAttribute = 1;
constexpr GLuint kUvAttribute = 2;
constexpr GLuint kColorAttribute = 3;

struct ProgramSource {
  const char* vertex;
  const char* fragment;
};

ProgramSource SourceOf(Program program);
// Compiles and links with the version line for the running context; 0 (and an
// error in the log) on failure.
GLuint BuildProgram(Program program, bool desktop);
// The same for programs kept elsewhere (the UI's).
GLuint BuildProgram(const ProgramSource& source, const char* name, bool desktop);

}  // namespace engine::gl
