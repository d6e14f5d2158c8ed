/*
 * Turns GLSL text kept as strings into linked GL programs. A Program value goes through SourceOf,
 * which picks two stages and the defines that switch parts of them on, then through the second
 * BuildProgram, which puts the version line in front, compiles both stages with Compile and links
 * them. Programs share kMeshVertex and kLitFragment, so an edit there reaches several of them, and
 * both stages see the same defines. A failure ends in a log line and the id 0.
 */
#include "engine/render/gl/gl_shaders.h"

#include <iterator>
#include <vector>

#include "engine/core/log.h"

namespace engine::gl {
namespace {

// The macros let one main serve every variant: INSTANCED turns u_model and u_normalMatrix into
// attributes, while MERGED keeps the uniforms and takes only the two colours per vertex. A mat4
// attribute fills locations 4 to 7 and a mat3 8 to 10, which is why the tint starts at 11.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
#if defined(INSTANCED) || defined(MERGED)
// Per instance, or per vertex of a merged run: the colours the single draw
// takes as uniforms.
layout(location = 11) in vec4 a_tint;
layout(location = 12) in vec4 a_glow;
flat out vec4 v_tint;
flat out vec4 v_glow;
#endif
#ifdef INSTANCED
layout(location = 4) in mat4 a_model;
layout(location = 8) in mat3 a_normalMatrix;
#define u_model a_model
#define u_normalMatrix a_normalMatrix
#else
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
#endif
uniform mat4 u_viewProj;
uniform vec4 u_mainTexST;
out vec3 v_normal;
out vec2 v_uv;
// Outputs only the fragment stage reads: each costs the rasteriser set-up work
// on every triangle.
#ifdef VERTEX_COLOR
out vec4 v_color;
#endif
#ifdef SHADOWS
uniform mat4 u_lightViewProj;
out vec4 v_lightPos;
#endif
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_normal = u_normalMatrix * a_normal;
  v_uv = a_uv * u_mainTexST.xy + u_mainTexST.zw;
#ifdef VERTEX_COLOR
  v_color = a_color;
#endif
#ifdef SHADOWS
  v_lightPos = u_lightViewProj * world;
#endif
  gl_Position = u_viewProj * world;
#if defined(INSTANCED) || defined(MERGED)
  v_tint = a_tint;
  v_glow = a_glow;
#endif
}
)";

// Shadow returns the lit share from 0 to 1. A face turned away from the light returns early, as
// its diffuse term is 0 anyway, and a point outside the map counts as lit. The bias keeps a
// surface from shading itself. Mode 1 takes one comparison, other modes average a 3 by 3 block:
// six lit samples and three dark ones give 6 / 9 = 0.67. GLSL ES has no default precision for
// shadow samplers, hence the highp.
constexpr const char* kLitFragment = R"(
in vec3 v_normal;
in vec2 v_uv;
#if defined(INSTANCED) || defined(MERGED)
flat in vec4 v_tint;
flat in vec4 v_glow;
#define u_color v_tint
#define u_emission v_glow
#else
uniform vec4 u_color;
uniform vec4 u_emission;
#endif
uniform sampler2D u_mainTex;
uniform vec3 u_lightDir;
uniform vec4 u_lightColor;
uniform vec4 u_ambient;
out vec4 o_color;

#ifdef SHADOWS
in vec4 v_lightPos;
uniform int u_shadowMode;
uniform float u_shadowTexel;
uniform highp sampler2DShadow u_shadowMap;

float Shadow(float facing) {
  if (facing <= 0.0) return 1.0;
  vec3 p = v_lightPos.xyz / v_lightPos.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  float bias = 0.002;
  if (u_shadowMode == 1) return texture(u_shadowMap, vec3(p.xy, p.z - bias));
  float sum = 0.0;
  for (int x = -1; x <= 1; ++x) {
    for (int y = -1; y <= 1; ++y) {
      sum += texture(u_shadowMap, vec3(p.xy + vec2(float(x), float(y)) * u_shadowTexel, p.z - bias));
    }
  }
  return sum / 9.0;
}
#else
float Shadow(float facing) { return 1.0; }
#endif

void main() {
  vec4 albedo = u_color * texture(u_mainTex, v_uv);
  vec3 n = normalize(v_normal);
  float facing = dot(n, -u_lightDir);
  float diffuse = max(facing, 0.0) * Shadow(facing);
  vec3 lit = albedo.rgb * (u_ambient.rgb + u_lightColor.rgb * diffuse) + u_emission.rgb;
  o_color = vec4(lit, albedo.a);
}
)";

// Reads v_color, which kMeshVertex writes only under VERTEX_COLOR; without that define the program
// does not link.
constexpr const char* kUnlitFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
out vec4 o_color;
void main() {
  o_color = u_color * v_color * texture(u_mainTex, v_uv);
}
)";

// Where v is 0.25 the pixel is three quarters bottom colour; the clamp holds the end colours when
// u_mainTexST moves v outside 0 to 1.
constexpr const char* kGradientFragment = R"(
in vec2 v_uv;
uniform vec4 u_colorTop;
uniform vec4 u_colorBottom;
out vec4 o_color;
void main() {
  o_color = mix(u_colorBottom, u_colorTop, clamp(v_uv.y, 0.0, 1.0));
}
)";

// Multiplied into the frame: white with size 0 leaves it as it is; size 2
// darkens it to 40 % and tints it by the multiply colour.
constexpr const char* kScrimFragment = R"(
in vec2 v_uv;
uniform float u_size;
uniform vec4 u_multiplyColor;
out vec4 o_color;
void main() {
  float keep = 1.0 - 0.3 * clamp(u_size, 0.0, 2.0);
  o_color = vec4(u_multiplyColor.rgb * keep, 1.0);
}
)";

constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
#ifdef INSTANCED
layout(location = 4) in mat4 a_model;
#define u_model a_model
#else
uniform mat4 u_model;
#endif
uniform mat4 u_viewProj;
void main() {
  gl_Position = u_viewProj * u_model * vec4(a_position, 1.0);
}
)";

constexpr const char* kShadowFragment = R"(
out vec4 o_color;
void main() {
  o_color = vec4(1.0);
}
)";

// Returns 0 after logging the driver's message, with the shader already deleted; `what` only names
// the program in the log.
GLuint Compile(GLenum kind, const std::string& source, const char* what) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The extra zeroed char keeps the text terminated even when the driver reports a length of 0.
    std::vector<char> log(static_cast<std::size_t>(length) + 1);
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    Log::Error("Render", std::string("Shader ") + what + " did not compile: " + log.data());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Each define ends in its own newline, because BuildProgram joins the strings as they are.
ProgramSource SourceOf(Program program) {
  switch (program) {
    case Program::Lit: return {kMeshVertex, kLitFragment};
    case Program::Unlit: return {kMeshVertex, kUnlitFragment, "#define VERTEX_COLOR\n"};
    case Program::Gradient: return {kMeshVertex, kGradientFragment};
    case Program::Scrim: return {kMeshVertex, kScrimFragment};
    case Program::ShadowDepth: return {kShadowVertex, kShadowFragment};
    case Program::LitInstanced: return {kMeshVertex, kLitFragment, "#define INSTANCED\n"};
    case Program::ShadowDepthInstanced: return {kShadowVertex, kShadowFragment, "#define INSTANCED\n"};
    case Program::LitMerged: return {kMeshVertex, kLitFragment, "#define MERGED\n"};
    case Program::LitShadowed: return {kMeshVertex, kLitFragment, "#define SHADOWS\n"};
    case Program::LitInstancedShadowed: return {kMeshVertex, kLitFragment, "#define INSTANCED\n#define SHADOWS\n"};
    case Program::LitMergedShadowed: return {kMeshVertex, kLitFragment, "#define MERGED\n#define SHADOWS\n"};
    case Program::Count: break;
  }
  return {kMeshVertex, kUnlitFragment, "#define VERTEX_COLOR\n"};
}

// A vertex takes 8 * 4 = 32 bytes: position at 0, normal at 12, uv at 24. The colour attribute is
// not touched; while it is disabled, a program that reads it gets the context's constant value for
// that location.
void SetMeshVertexLayout() {
  auto stride = static_cast<GLsizei>(kMeshVertexFloats * sizeof(float));
  glEnableVertexAttribArray(kPositionAttribute);
  glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(kNormalAttribute);
  glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(kUvAttribute);
  glVertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
}

Program Shadowed(Program lit) {
  switch (lit) {
    case Program::Lit: return Program::LitShadowed;
    case Program::LitInstanced: return Program::LitInstancedShadowed;
    case Program::LitMerged: return Program::LitMergedShadowed;
    default: return lit;
  }
}

GLuint BuildProgram(Program program, bool desktop) {
  const char* names[] = {"Lit",       "Unlit",       "Gradient",          "Scrim",
                         "ShadowDepth", "LitInstanced", "ShadowDepthInstanced", "LitMerged",
                         "LitShadowed", "LitInstancedShadowed", "LitMergedShadowed"};
  // Names are looked up by enum value, so their order must follow Program; this checks only that
  // the counts agree.
  static_assert(std::size(names) == static_cast<std::size_t>(Program::Count));
  return BuildProgram(SourceOf(program), names[static_cast<int>(program)], desktop);
}

GLuint BuildProgram(const ProgramSource& src, const char* what, bool desktop) {
  // The version must be the first line of a shader, and ES fragment stages have no default float
  // precision, so both come before the defines and the source.
  std::string header = desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
  header += src.defines;
  GLuint vs = Compile(GL_VERTEX_SHADER, header + src.vertex, what);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, header + src.fragment, what);
  // Both stages are compiled before this test, so one run logs the errors of both.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // An attached shader is only marked for deletion here and goes away with the program, so neither
  // path below has to clean up the stages.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length) + 1);
    glGetProgramInfoLog(id, length, nullptr, log.data());
    Log::Error("Render", std::string("Program ") + what + " did not link: " + log.data());
    glDeleteProgram(id);
    return 0;
  }
  return id;
}

}  // namespace engine::gl
