/*
 * Draws a RenderFrame with OpenGL into an off-screen target, then copies it to the present target.
 * Render sets the order: targets, shadow map, cameras, overlay, multisample resolve, present,
 * cleanup. For each camera, equal neighbouring lit items are grouped into runs, which are drawn
 * from a merged buffer, as instances or, when nothing about them changes, from a kept picture.
 * Meshes and textures are uploaded on first use and again when their version changes. The passes
 * share runs_ and the record of the current program and material, so their order matters, and the
 * GL context must be current throughout.
 */
#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"

namespace engine::gl {
namespace {

// Chooses by exact shader name. Whatever is not listed falls back to Lit, and so also becomes
// eligible for instancing and merging in LitRunLength.
Program ProgramFor(const Shader& shader) {
  const std::string& n = shader.name();
  if (n == "Glaze/Unlit") return Program::Unlit;
  if (n == "Glaze/Gradient") return Program::Gradient;
  if (n == "Glaze/Scrim") return Program::Scrim;
  return Program::Lit;  // Lit and Belt
}

// A location of -1 means the program has no such uniform, so callers need not know which program
// takes which colour.
void Uniform(GLint location, const Color& c) {
  if (location >= 0) glUniform4f(location, c.r, c.g, c.b, c.a);
}

// Counted in rendered frames. The sweep runs on multiples of 60, so something unused is freed 121
// to 180 frames after its last use.
constexpr std::uint64_t kKeepUnusedFrames = 120;

}  // namespace

GlRenderer::GlRenderer() {
#ifdef __GLIBC__
  // The software rasteriser allocates and frees large blocks on every draw; with
  // the default trim threshold the heap's top went back to the system each time
  // and its pages were faulted in again, which cost more than the drawing.
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
  desktop_ = epoxy_is_desktop_gl();
  ok_ = true;
  for (int i = 0; i < static_cast<int>(Program::Count); ++i) {
    ProgramInfo& p = programs_[i];
    p.id = BuildProgram(static_cast<Program>(i), desktop_);
    if (!p.id) {
      ok_ = false;
      // One failure makes the renderer unusable, but the remaining programs are still built, and
      // the constructor goes on so that the destructor finds its usual objects.
      continue;
    }
    auto loc = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.model = loc("u_model");
    p.viewProj = loc("u_viewProj");
    p.normalMatrix = loc("u_normalMatrix");
    p.mainTexST = loc("u_mainTexST");
    p.lightViewProj = loc("u_lightViewProj");
    p.color = loc("u_color");
    p.emission = loc("u_emission");
    p.mainTex = loc("u_mainTex");
    p.lightDir = loc("u_lightDir");
    p.lightColor = loc("u_lightColor");
    p.ambient = loc("u_ambient");
    p.shadowMode = loc("u_shadowMode");
    p.shadowTexel = loc("u_shadowTexel");
    p.shadowMap = loc("u_shadowMap");
    p.colorTop = loc("u_colorTop");
    p.colorBottom = loc("u_colorBottom");
    p.size = loc("u_size");
    p.multiplyColor = loc("u_multiplyColor");
    glUseProgram(p.id);
    // Sampler uniforms are kept by the program, so setting them once is enough: unit 0 holds the
    // main texture and unit 1 the shadow map.
    if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
    if (p.shadowMap >= 0) glUniform1i(p.shadowMap, 1);
  }
  glUseProgram(0);

  // Stands for a missing texture: sampling gives 1 in every channel, so multiplying by it changes
  // nothing.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter needs mipmaps; with a single level the texture would be
  // incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &shadowInstanceVbo_);
  glGenVertexArrays(1, &billboardVao_);
  glGenBuffers(1, &billboardVbo_);
  glGenBuffers(1, &billboardIbo_);
  glBindVertexArray(billboardVao_);
  glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
  // The vertex array remembers this index buffer, which DrawBillboards relies on when it uploads
  // indices without binding the buffer again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardIbo_);
  auto stride = static_cast<GLsizei>(sizeof(BillboardVertex));
  glEnableVertexAttribArray(kPositionAttribute);
  glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(BillboardVertex, position)));
  glEnableVertexAttribArray(kUvAttribute);
  glVertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BillboardVertex, uv)));
  glEnableVertexAttribArray(kColorAttribute);
  glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(BillboardVertex, color)));
  // Billboard vertices have no normal array, so the attribute takes this constant. It is context
  // state, not part of the vertex array.
  glVertexAttrib3f(kNormalAttribute, 0, 0, -1);
  glBindVertexArray(0);
  if (!ok_) Log::Error("Render", "The GL renderer is unusable: a shader program did not build");
}

// Deletes what the renderer created directly; merged_ frees its own buffers in its destructor, so
// the context must stay current until the members are gone too.
GlRenderer::~GlRenderer() {
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  for (ProgramInfo& p : programs_) {
    if (p.id) glDeleteProgram(p.id);
  }
  glDeleteTextures(1, &whiteTexture_);
  glDeleteVertexArrays(1, &billboardVao_);
  glDeleteBuffers(1, &billboardVbo_);
  glDeleteBuffers(1, &billboardIbo_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(1, &shadowInstanceVbo_);
  DestroyTargets();
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
}

// Works on a partly made or absent set, because GL ignores the name 0. The names are zeroed so
// that a second call deletes nothing and EnsureTargets sees that the targets are gone.
void GlRenderer::DestroyTargets() {
  GLuint fbos[] = {msaaFbo_, resolveFbo_};
  GLuint rbos[] = {msaaColor_, msaaDepth_, resolveDepth_};
  glDeleteFramebuffers(2, fbos);
  glDeleteRenderbuffers(3, rbos);
  glDeleteTextures(1, &resolveColor_);
  msaaFbo_ = resolveFbo_ = msaaColor_ = msaaDepth_ = resolveDepth_ = resolveColor_ = 0;
}

// Makes the frame's targets, or keeps them when size and sample count are unchanged. The resolve
// target exists in both modes, as presenting and ReadPixels read from it; the multisampled one is
// added when samples are asked for.
void GlRenderer::EnsureTargets(int width, int height, int samples) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Clamped before the comparison below: asking for 8 where the driver allows 4 must compare as 4,
  // or the targets would be rebuilt on every frame.
  samples = std::min(samples, static_cast<int>(maxSamples));
  if (width == width_ && height == height_ && samples == samples_ && resolveFbo_) return;
  DestroyTargets();
  width_ = width;
  height_ = height;
  samples_ = samples;

  glGenFramebuffers(1, &resolveFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glGenTextures(1, &resolveColor_);
  glBindTexture(GL_TEXTURE_2D, resolveColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
  // Without multisampling the scene is drawn straight into the resolve target, which then needs
  // depth of its own. Otherwise depth belongs to the multisampled target and the resolve target
  // holds colour alone.
  if (samples == 0) {
    glGenRenderbuffers(1, &resolveDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_);
  } else {
    glGenFramebuffers(1, &msaaFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    glGenRenderbuffers(1, &msaaColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
    glGenRenderbuffers(1, &msaaDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
  }
  // Tests the frame buffer still bound from the branch above, which is the one FrameTarget selects
  // for drawing.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("Render", "The frame buffer of " + std::to_string(width) + " x " + std::to_string(height) + " with " +
                             std::to_string(samples) + " samples is incomplete");
  }
}

void GlRenderer::EnsureShadowMap(int size) {
  // The size is the sole thing that can change, so a matching map is kept. On a change the same
  // names get new storage.
  if (shadowFbo_ && size == shadowSize_) return;
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
  shadowSize_ = size;
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a lookup return the result of comparing a reference depth with the stored one, as a
  // shadow sampler expects, instead of the depth itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  // The frame buffer has depth alone, so colour drawing and reading are turned off to keep it
  // complete.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
}

// Returns the mesh's GPU copy, filling it when the mesh is new or its version moved on. Each call
// also stamps the current frame, which keeps the copy from being collected while it is in use.
GlRenderer::GpuMesh& GlRenderer::Upload(const Mesh& mesh) {
  GpuMesh& g = meshes_[mesh.id()];
  g.lastFrame = frame_;
  if (g.vao && g.version == mesh.version()) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.version = mesh.version();
  // The centres were computed from the old vertices; SlotCentre works them out again when they are
  // next needed.
  g.slotCentres.clear();
  // Interleaved position, normal, uv; missing normals or uvs read as zero.
  std::size_t n = mesh.vertices.size();
  std::vector<float> data(n * kMeshVertexFloats, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    float* v = &data[i * kMeshVertexFloats];
    v[0] = mesh.vertices[i].x;
    v[1] = mesh.vertices[i].y;
    v[2] = mesh.vertices[i].z;
    if (i < mesh.normals.size()) {
      v[3] = mesh.normals[i].x;
      v[4] = mesh.normals[i].y;
      v[5] = mesh.normals[i].z;
    }
    if (i < mesh.uv.size()) {
      v[6] = mesh.uv[i].x;
      v[7] = mesh.uv[i].y;
    }
  }
  // Bound before the index buffer, since that binding is recorded in the vertex array and would
  // otherwise land in another one.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  SetMeshVertexLayout();
  // With no colour array the shader reads the constant colour attribute, which the draw code sets
  // to white before drawing.
  glDisableVertexAttribArray(kColorAttribute);
  // Unbound so that a later index buffer binding cannot change this mesh.
  glBindVertexArray(0);
  return g;
}

// Returns the GL name for a texture, uploading when its version changed. An upload binds it on the
// active unit but a cached hit binds nothing, so callers select the unit first and bind the result
// themselves.
GLuint GlRenderer::TextureFor(const Texture2D* texture) {
  if (!texture) return whiteTexture_;
  GpuTexture& g = textures_[texture->id()];
  g.lastFrame = frame_;
  if (g.id && g.version == texture->version()) return g.id;
  if (!g.id) glGenTextures(1, &g.id);
  g.version = texture->version();
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->GetPixels32().data());
  bool smooth = texture->filterMode == FilterMode::Bilinear;
  // Mipmaps are made from the pixels just uploaded, and the smooth minifying filter below needs
  // them; the nearest filter reads the base level alone.
  if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  GLint wrap = texture->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return g.id;
}

void GlRenderer::ApplyBlend(BlendMode mode, bool depthWrite) {
  // The depth mask also governs glClear, so whoever clears depth after a draw must turn it back on
  // first.
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  switch (mode) {
    case BlendMode::Opaque:
      glDisable(GL_BLEND);
      break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // Alpha has factors of its own so that an opaque target stays opaque: source alpha 0.5 over
      // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case BlendMode::Multiply:
      glEnable(GL_BLEND);
      // The result is source times destination, so white leaves the picture as it is and black
      // turns it black.
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
  }
}

// Draws the depth of the first camera's opaque casters as seen from the light, and returns the
// matrix that the lit programs use to look it up. Merged runs are found first, the other casters
// are then grouped into instances, and what remains is drawn singly.
void GlRenderer::RenderShadowMap(const RenderFrame& frame, glm::mat4& lightViewProj) {
  // One map around the first camera's view, along the light.
  const CameraView& main = frame.cameras.front();
  glm::mat4 toWorld = glm::inverse(main.view);
  // The view looks down -z, so forward in the world is the negated third column of the inverse
  // view.
  glm::vec3 forward = -glm::vec3(toWorld[2]);
  float reach = frame.light.shadowDistance;
  glm::vec3 centre = main.position + forward * (reach * 0.5f);
  glm::vec3 dir = glm::normalize(frame.light.direction);
  // lookAt breaks down when up is parallel to the view direction. Above 0.95 the light is within
  // about 18 degrees of vertical, so z is used as up instead.
  glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 lightView = glm::lookAt(centre - dir * reach, centre, up);
  // With a shadow distance of 40 the box is 40 wide, centred 20 ahead of the camera, and the
  // light's eye stands 40 back from the centre. Depth from 0 to 80 then covers 40 on both sides of
  // it.
  glm::mat4 lightProj = glm::ortho(-reach * 0.5f, reach * 0.5f, -reach * 0.5f, reach * 0.5f, 0.0f, reach * 2.0f);
  lightViewProj = lightProj * lightView;

  EnsureShadowMap(frame.shadows == ShadowQuality::All ? 2048 : 1024);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  // A scissor rectangle left on would limit the clear below to part of the map.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);  // both faces, so thin and open meshes still cast
  // Consecutive casters of one mesh and slot go as one instanced call, whatever
  // their materials: depth needs only the model matrix.
  shadowModels_.clear();
  runs_.clear();
  const std::vector<DrawItem>& items = main.opaque;
  // Runs merged for the camera cast from their merged buffers (the camera pass
  // finds them again this frame, unchanged); the other casters as below.
  shadowMerged_.clear();
  // One flag an item, set when a merged buffer already casts for it, so that the loops below do
  // not draw it again.
  castFromMerged_.assign(items.size(), 0);
  if (instancing && merging) {
    for (std::size_t i = 0; i < items.size();) {
      std::size_t n = LitRunLength(items, i);
      bool casts = true;
      // A merged buffer is drawn whole and cannot leave an item out, so one item that casts no
      // shadow sends the run to the instanced path.
      for (std::size_t k = i; casts && k < i + n; ++k) casts = items[k].castShadows;
      const MergedBatch* batch = n >= 2 && casts ? merged_.Prepare(items, i, n, frame_) : nullptr;
      if (batch) {
        shadowMerged_.push_back(batch);
        std::fill_n(castFromMerged_.begin() + static_cast<std::ptrdiff_t>(i), n, 1);
      }
      i += n;
    }
  }
  auto casts = [&](std::size_t k) { return items[k].castShadows && !castFromMerged_[k]; };
  for (std::size_t i = 0; i < items.size();) {
    std::size_t n = 1;
    // A non-caster keeps n = 1 and is stepped over. Inside a run a non-caster or an item already
    // merged ends the run, so the instance data stays contiguous.
    if (casts(i)) {
      while (i + n < items.size() && casts(i + n) && items[i + n].mesh == items[i].mesh &&
             items[i + n].subMesh == items[i].subMesh) {
        ++n;
      }
    }
    if (instancing && n >= 2) {
      // The third value is the run's first matrix in shadowModels_, taken before its own are
      // added: after a run of 3 the next one starts at 3.
      runs_.push_back({i, n, shadowModels_.size()});
      for (std::size_t k = i; k < i + n; ++k) shadowModels_.push_back(items[k].model);
    }
    i += n;
  }
  // All runs share one upload, and each draw then points at its own part of the buffer.
  if (!shadowModels_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowModels_.size() * sizeof(glm::mat4)),
                 shadowModels_.data(), GL_STREAM_DRAW);
  }
  const ProgramInfo& single = programs_[static_cast<int>(Program::ShadowDepth)];
  const ProgramInfo& instanced = programs_[static_cast<int>(Program::ShadowDepthInstanced)];
  // Uniforms belong to a program, so both get the matrix up front and the loop can switch between
  // them with glUseProgram alone.
  glUseProgram(instanced.id);
  glUniformMatrix4fv(instanced.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  glUseProgram(single.id);
  glUniformMatrix4fv(single.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  const ProgramInfo* current = &single;
  std::size_t nextRun = 0;
  for (std::size_t i = 0; i < items.size();) {
    const DrawItem& d = items[i];
    // Runs are stored in ascending order of their first item, so looking at the next one is
    // enough.
    bool isRun = nextRun < runs_.size() && runs_[nextRun].first == i;
    if (!isRun && !casts(i)) {
      ++i;
      continue;
    }
    const ProgramInfo& p = isRun ? instanced : single;
    if (&p != current) {
      glUseProgram(p.id);
      current = &p;
    }
    GpuMesh& g = Upload(*d.mesh);
    glBindVertexArray(g.vao);
    const SubMesh& sub = d.mesh->subMeshes[d.subMesh];
    // With an index buffer bound, GL takes this pointer as a byte offset: index 300 is at byte
    // 1200.
    auto* indexStart = reinterpret_cast<void*>(static_cast<std::uintptr_t>(sub.indexStart) * sizeof(std::uint32_t));
    if (isRun) {
      const InstanceRun& run = runs_[nextRun++];
      BindShadowInstances(g, run.offset);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT, indexStart,
                              static_cast<GLsizei>(run.count));
      i += run.count;
    } else {
      glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT, indexStart);
      ++i;
    }
    ++drawCalls_;
  }
  // The loop may have ended on the instanced program, while merged buffers need the single one
  // with their motion as the model matrix.
  if (!shadowMerged_.empty() && current != &single) glUseProgram(single.id);
  for (const MergedBatch* batch : shadowMerged_) {
    glUniformMatrix4fv(single.model, 1, GL_FALSE, glm::value_ptr(batch->motion));
    glBindVertexArray(batch->vao);
    glDrawElements(GL_TRIANGLES, batch->indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  // Turned off above for the casters; the camera passes count on culling being on.
  glEnable(GL_CULL_FACE);
}

// Switches to the program's shadowed form while shadows are on, so callers name the plain program
// and stay unaware of the mode.
const GlRenderer::ProgramInfo& GlRenderer::ProgramOf(Program program) const {
  if (shadowMode_ != ShadowQuality::Disable) program = Shadowed(program);
  return programs_[static_cast<int>(program)];
}

// Makes a program current and sends what is constant over a camera's pass. A program already in
// use is skipped, so currentProgram_ must be set to null whenever the camera changes or
// glUseProgram was called elsewhere; otherwise old matrices would stay in place.
void GlRenderer::UseProgram(const ProgramInfo& p, const glm::mat4& viewProj, const RenderFrame& frame,
                            const glm::mat4& lightViewProj) {
  if (&p == currentProgram_) return;
  currentProgram_ = &p;
  // The texture transform is a uniform of the program, so the same material has to be applied
  // again after a switch.
  currentMaterial_ = nullptr;
  glUseProgram(p.id);
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  // A program without a light direction takes none of the light or shadow values.
  if (p.lightDir >= 0) {
    glm::vec3 dir = glm::normalize(frame.light.direction);
    glUniform3f(p.lightDir, dir.x, dir.y, dir.z);
    Uniform(p.lightColor, frame.light.color);
    Uniform(p.ambient, frame.light.ambient);
    glUniform1i(p.shadowMode, static_cast<int>(shadowMode_));
    if (p.shadowTexel >= 0) glUniform1f(p.shadowTexel, shadowSize_ > 0 ? 1.0f / shadowSize_ : 0.0f);
    if (p.lightViewProj >= 0) glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  }
}

// Sets blending, depth writing, texture and texture transform. Materials are compared by address,
// so neighbours that share one pay for this once.
void GlRenderer::ApplyMaterial(const ProgramInfo& p, const Material& material) {
  if (&material == currentMaterial_) return;
  currentMaterial_ = &material;
  const Shader& shader = *material.shader();
  int mainTex = ShaderProperty::MainTex();
  // Blended surfaces do not write depth even when their shader asks for it, so they cannot hide
  // what is drawn after them.
  ApplyBlend(shader.blendMode(), shader.depthWrite() && shader.blendMode() == BlendMode::Opaque);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureFor(material.GetTexture(mainTex).get()));
  glm::vec4 st = material.TextureTransform(mainTex);
  if (p.mainTexST >= 0) glUniform4f(p.mainTexST, st.x, st.y, st.z, st.w);
}

// Counts how many items from first on share material, mesh and slot. Colours may differ, as they
// travel with each instance. Other programs get a length of 1, because the run drawing below uses
// lit programs.
std::size_t GlRenderer::LitRunLength(const std::vector<DrawItem>& items, std::size_t first) {
  const DrawItem& d = items[first];
  std::size_t n = 1;
  if (ProgramFor(*d.material->shader()) != Program::Lit) return n;
  while (first + n < items.size() && items[first + n].material == d.material && items[first + n].mesh == d.mesh &&
         items[first + n].subMesh == d.subMesh) {
    ++n;
  }
  return n;
}

// Splits a list into runs and uploads instance data for those not merged. DrawItems reads runs_
// for the same list, so this must come directly before it; lone items get no run. For the sequence
// A A A B C C, with nothing merged, the runs are {first 0, count 3, offset 0} and {first 4, count
// 2, offset 3}.
void GlRenderer::FindInstanceRuns(const std::vector<DrawItem>& items, bool opaque) {
  // Runs keep the list's order, so blending and depth ties come out as drawn one by one.
  runs_.clear();
  instances_.clear();
  if (!instancing) return;
  for (std::size_t i = 0; i < items.size();) {
    std::size_t n = LitRunLength(items, i);
    // Blended items are not merged, so they keep their place in the drawing order; opaque order
    // can be left to the depth test.
    const MergedBatch* merged = n >= 2 && opaque && merging ? merged_.Prepare(items, i, n, frame_) : nullptr;
    if (merged) {
      runs_.push_back({i, n, 0, merged});
    } else if (n >= 2) {
      runs_.push_back({i, n, instances_.size()});
      for (std::size_t k = i; k < i + n; ++k) {
        const DrawItem& item = items[k];
        InstanceData& data = instances_.emplace_back();
        std::copy_n(glm::value_ptr(item.model), 16, data.model);
        // Worked out here once per item, so the vertex shader need not invert a matrix for each
        // vertex.
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        std::copy_n(glm::value_ptr(normalMatrix), 9, data.normalMatrix);
        Color c = item.ColorOf(ShaderProperty::Color());
        Color e = item.ColorOf(ShaderProperty::EmissionColor());
        std::copy_n(&c.r, 4, data.color);
        std::copy_n(&e.r, 4, data.emission);
      }
    }
    i += n;
  }
  if (instances_.empty()) return;
  // A fresh store each time: rewriting one the software rasteriser still reads would stall it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceData)), instances_.data(),
               GL_STREAM_DRAW);
}

// Points the bound vertex array at a run's part of the instance buffer. The draw call has no
// argument for a first instance, so the offset goes into the attribute pointers and they are set
// again for each run. The mesh's vertex array must be bound already.
void GlRenderer::BindInstances(GpuMesh& mesh, std::size_t offset) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  std::size_t base = offset * sizeof(InstanceData);
  auto at = [&](std::size_t field) { return reinterpret_cast<void*>(base + field); };
  // A matrix attribute takes one location per column, so the 4 x 4 model matrix uses four and the
  // normal matrix three.
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(kInstanceModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(InstanceData, model) + c * 4 * sizeof(float)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    glVertexAttribPointer(kInstanceNormalAttribute + c, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(InstanceData, normalMatrix) + c * 3 * sizeof(float)));
  }
  glVertexAttribPointer(kInstanceColorAttribute, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color)));
  glVertexAttribPointer(kInstanceEmissionAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(InstanceData, emission)));
  // Enabling and the divisor of 1, which advances an attribute once per instance, are kept in the
  // vertex array and need setting once. The loop relies on the instance attributes having
  // consecutive locations.
  if (!mesh.instanceArrays) {
    mesh.instanceArrays = true;
    for (GLuint a = kInstanceModelAttribute; a <= kInstanceEmissionAttribute; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
}

// The depth-only counterpart of BindInstances: it sets the model matrix columns alone. It leaves
// instanceArrays false on purpose of the shared flag, so that BindInstances still enables the
// normal, colour and emission arrays later.
void GlRenderer::BindShadowInstances(GpuMesh& mesh, std::size_t offset) {
  glBindBuffer(GL_ARRAY_BUFFER, shadowInstanceVbo_);
  auto stride = static_cast<GLsizei>(sizeof(glm::mat4));
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(kInstanceModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset * sizeof(glm::mat4) + c * 4 * sizeof(float)));
    if (!mesh.instanceArrays) {
      glEnableVertexAttribArray(kInstanceModelAttribute + c);
      glVertexAttribDivisor(kInstanceModelAttribute + c, 1);
    }
  }
}

void GlRenderer::DrawMergedRun(const InstanceRun& run, const DrawItem& lead, const glm::mat4& viewProj,
                               const RenderFrame& frame, const glm::mat4& lightViewProj) {
  // World positions and per-vertex colours; the run's motion since the buffer
  // was built stands in for the model matrices.
  const ProgramInfo& p = ProgramOf(Program::LitMerged);
  UseProgram(p, viewProj, frame, lightViewProj);
  ApplyMaterial(p, *lead.material);
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(run.merged->motion));
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(run.merged->motionNormal));
  glBindVertexArray(run.merged->vao);
  // The merged vertex array has no array for this attribute; white leaves the item's colour to the
  // per-vertex values.
  glVertexAttrib4f(kColorAttribute, 1, 1, 1, 1);
  glDrawElements(GL_TRIANGLES, run.merged->indexCount, GL_UNSIGNED_INT, nullptr);
  ++drawCalls_;
  ++mergedRuns_;
}

// Draws one list using the runs FindInstanceRuns left for it. The list becomes units, opaque units
// are sorted by depth, and each is drawn merged, instanced or singly. Blended lists keep their
// order, since their result depends on it.
void GlRenderer::DrawItems(const std::vector<DrawItem>& items, bool opaque, const glm::mat4& viewProj,
                           const RenderFrame& frame, const glm::mat4& lightViewProj) {
  // One unit a run or a lone item, in list order.
  units_.clear();
  std::size_t nextRun = 0;
  for (std::size_t i = 0; i < items.size();) {
    if (nextRun < runs_.size() && runs_[nextRun].first == i) {
      const InstanceRun& run = runs_[nextRun++];
      // Such a run is already in the picture stored or restored by DrawCamera, so its items are
      // passed over.
      if (!run.fromLayer) units_.push_back({i, run.count, &run, 0.0f});
      i += run.count;
    } else {
      units_.push_back({i, 1, nullptr, 0.0f});
      ++i;
    }
  }
  if (opaque) {
    // Nearest first: the software rasteriser tests depth before shading, so
    // what nearer surfaces hide is never shaded (a tile face over its grout).
    // The depth is the clip-space w of the nearest item's slot centre.
    glm::vec4 wRow(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
    for (DrawUnit& u : units_) {
      const DrawItem& lead = items[u.first];
      glm::vec4 centre(SlotCentre(*lead.mesh, lead.subMesh), 1.0f);
      float nearest = std::numeric_limits<float>::max();
      for (std::size_t k = u.first; k < u.first + u.count; ++k) {
        nearest = std::min(nearest, glm::dot(wRow, items[k].model * centre));
      }
      u.depth = nearest;
    }
    // Stable, so units at equal depth keep the list's order and ties do not flicker between
    // frames.
    std::stable_sort(units_.begin(), units_.end(),
                     [](const DrawUnit& x, const DrawUnit& y) { return x.depth < y.depth; });
  }
  // The view matrix may differ from the last pass, and billboards and shadows change the program
  // without recording it, so the first unit must set everything again.
  currentProgram_ = nullptr;
  for (const DrawUnit& u : units_) {
    const DrawItem& d = items[u.first];
    const SubMesh& sub = d.mesh->subMeshes[d.subMesh];
    auto* indexStart = reinterpret_cast<void*>(static_cast<std::uintptr_t>(sub.indexStart) * sizeof(std::uint32_t));
    if (u.run && u.run->merged) {
      DrawMergedRun(*u.run, d, viewProj, frame, lightViewProj);
      continue;
    }
    if (u.run) {
      // Model, colour and emission come from the instance arrays here, so the per-item uniforms of
      // the single path are not sent.
      const ProgramInfo& p = ProgramOf(Program::LitInstanced);
      UseProgram(p, viewProj, frame, lightViewProj);
      ApplyMaterial(p, *d.material);
      GpuMesh& g = Upload(*d.mesh);
      glBindVertexArray(g.vao);
      BindInstances(g, u.run->offset);
      glVertexAttrib4f(kColorAttribute, 1, 1, 1, 1);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT, indexStart,
                              static_cast<GLsizei>(u.count));
      ++drawCalls_;
      continue;
    }
    const ProgramInfo& p = ProgramOf(ProgramFor(*d.material->shader()));
    UseProgram(p, viewProj, frame, lightViewProj);
    ApplyMaterial(p, *d.material);
    // A program takes the properties it declares; those it lacks have location -1, which also
    // saves looking up the item's value.
    if (p.color >= 0) Uniform(p.color, d.ColorOf(ShaderProperty::Color()));
    if (p.emission >= 0) Uniform(p.emission, d.ColorOf(ShaderProperty::EmissionColor()));
    if (p.colorTop >= 0) Uniform(p.colorTop, d.ColorOf(ShaderProperty::ColorTop()));
    if (p.colorBottom >= 0) Uniform(p.colorBottom, d.ColorOf(ShaderProperty::ColorBottom()));
    if (p.multiplyColor >= 0) Uniform(p.multiplyColor, d.ColorOf(ShaderProperty::MultiplyColor()));
    if (p.size >= 0) glUniform1f(p.size, d.FloatOf(ShaderProperty::Size()));
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
    if (p.normalMatrix >= 0) {
      glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
      glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    }
    GpuMesh& g = Upload(*d.mesh);
    glBindVertexArray(g.vao);
    glVertexAttrib4f(kColorAttribute, 1, 1, 1, 1);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT, indexStart);
    ++drawCalls_;
  }
}

// Returns the middle of a slot's bounding box in mesh space, which DrawItems uses to sort. The
// centres of all slots are computed on the first request after an upload and then reused.
glm::vec3 GlRenderer::SlotCentre(const Mesh& mesh, int slot) {
  GpuMesh& g = Upload(mesh);
  if (g.slotCentres.empty()) {
    g.slotCentres.assign(mesh.subMeshes.size(), glm::vec3(0.0f));
    for (std::size_t s = 0; s < mesh.subMeshes.size(); ++s) {
      const SubMesh& sub = mesh.subMeshes[s];
      glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
      for (std::uint32_t i = sub.indexStart; i < sub.indexStart + sub.indexCount && i < mesh.indices.size(); ++i) {
        std::uint32_t v = mesh.indices[i];
        // Indices that name no vertex are ignored, so they cannot cause a read outside the array.
        if (v >= mesh.vertices.size()) continue;
        lo = glm::min(lo, mesh.vertices[v]);
        hi = glm::max(hi, mesh.vertices[v]);
      }
      // The box starts inside out, so a slot with no usable vertex fails this test and keeps its
      // centre at the origin.
      if (lo.x <= hi.x) g.slotCentres[s] = (lo + hi) * 0.5f;
    }
  }
  return g.slotCentres[static_cast<std::size_t>(slot)];
}

// Draws batches of ready-made quads with the unlit program. It sets the program directly and
// leaves currentProgram_ as it was, so the next pass through UseProgram needs that reset first.
void GlRenderer::DrawBillboards(const std::vector<BillboardBatch>& batches, const glm::mat4& viewProj) {
  if (batches.empty()) return;
  const ProgramInfo& p = programs_[static_cast<int>(Program::Unlit)];
  glUseProgram(p.id);
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  // The vertices are already in world space.
  glm::mat4 identity(1.0f);
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
  glBindVertexArray(billboardVao_);
  glDisable(GL_CULL_FACE);
  for (const BillboardBatch& b : batches) {
    // Four vertices make a quad, and leftovers are not drawn: 10 vertices give 2 quads.
    std::size_t quads = b.vertices.size() / 4;
    if (quads == 0) continue;
    // The index pattern is the same for every batch, so the buffer is rewritten only to grow, at
    // least doubling. Quad 1 gets indices 4, 5, 6 and 4, 6, 7. The upload goes to the index buffer
    // of the bound vertex array.
    if (quads > billboardQuads_) {
      billboardQuads_ = std::max(quads, billboardQuads_ * 2);
      std::vector<std::uint32_t> indices;
      indices.reserve(billboardQuads_ * 6);
      for (std::uint32_t q = 0; q < billboardQuads_; ++q) {
        std::uint32_t v = q * 4;
        indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
      }
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                   indices.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(BillboardVertex)),
                 b.vertices.data(), GL_STREAM_DRAW);
    const Shader& shader = *b.material->shader();
    // An opaque shader is drawn with alpha blending here, and depth is not written, so overlapping
    // quads do not cut holes in one another.
    ApplyBlend(shader.blendMode() == BlendMode::Opaque ? BlendMode::Alpha : shader.blendMode(), false);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.material->GetTexture(ShaderProperty::MainTex()).get()));
    glm::vec4 st = b.material->TextureTransform(ShaderProperty::MainTex());
    glUniform4f(p.mainTexST, st.x, st.y, st.z, st.w);
    Uniform(p.color, b.material->GetColor(ShaderProperty::Color()));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

// Collects the merged runs that look the same as last time into a key for the kept picture, and
// marks them fromLayer so that DrawItems leaves them out. It depends on runs_ from
// FindInstanceRuns. A false result means no run qualified, and none is marked.
bool GlRenderer::StillLayerKey(const CameraView& view, const RenderFrame& frame, StaticLayerKey& key) {
  std::unordered_map<const MergedBatch*, StaticLayerKey::Run> now;
  int mainTex = ShaderProperty::MainTex();
  for (InstanceRun& run : runs_) {
    if (!run.merged) continue;
    const Material& m = *view.opaque[run.first].material;
    const Texture2D* texture = m.GetTexture(mainTex).get();
    StaticLayerKey::Run state{run.merged,          run.merged->version,
                              run.merged->motion,  &m,
                              m.shader().get(),    texture ? texture->id() : 0,
                              texture ? texture->version() : 0,
                              m.TextureTransform(mainTex)};
    // A run joins the layer once it is drawn the same way two frames running.
    auto last = stillRuns_.find(run.merged);
    // The state includes the batch version, motion, material, shader and texture version, so a
    // recoloured item or a repainted texture takes its run out of the picture. Batch versions do
    // not repeat, so a new batch at an old address does not match either.
    if (last != stillRuns_.end() && last->second == state) {
      run.fromLayer = true;
      key.runs.push_back(state);
    }
    now.emplace(run.merged, state);
  }
  // Runs missing this time are dropped, and must be seen unchanged again before they rejoin.
  stillRuns_ = std::move(now);
  if (key.runs.empty()) return false;
  // The rest of the key covers what affects the whole picture, such as target size, camera and
  // light; a change in one of them makes the stored picture unusable.
  key.width = width_;
  key.height = height_;
  key.samples = samples_;
  key.view = view.view;
  key.projection = view.projection;
  key.background = view.background;
  key.lightDirection = frame.light.direction;
  key.lightColor = frame.light.color;
  key.ambient = frame.light.ambient;
  return true;
}

// Draws one camera: still runs first, from the kept picture or into a new one, then the other
// opaque items, the blended items and the billboards. Runs are found separately for the opaque and
// blended lists because both use runs_.
void GlRenderer::DrawCamera(const CameraView& view, const RenderFrame& frame, const glm::mat4& lightViewProj,
                            bool mayKeepLayer) {
  glViewport(view.x, view.y, view.width, view.height);
  glm::mat4 viewProj = view.projection * view.view;
  FindInstanceRuns(view.opaque, true);
  // Only a camera that draws the whole frame from a clear start keeps a layer,
  // and not with shadows, which moving casters change.
  bool keeps = mayKeepLayer && keepStillLayer && merging && shadowMode_ == ShadowQuality::Disable && CoversFrame(view);
  // The key decides what the picture may stand for, so a picture kept from
  // an earlier frame is safe to hold through frames that keep none.
  StaticLayerKey key;
  bool layered = keeps && StillLayerKey(view, frame, key);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Blended draws turn depth writing off, and the clear below would then leave the old depth in
  // place.
  glDepthMask(GL_TRUE);
  // A matching picture takes the place of both the clear and the drawing of the still runs.
  if (layered && layer_.Holds(key)) {
    layer_.Restore(FrameTarget());
    layerRestored_ = true;
  } else {
    // glClear ignores the viewport, so the scissor keeps the clear inside this camera's rectangle.
    glScissor(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    if (view.clearFlags == CameraClearFlags::SolidColor) {
      glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (view.clearFlags == CameraClearFlags::Depth) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    if (layered) {
      // DrawMergedRun goes through UseProgram, which must send this camera's matrix even if the
      // same program was used last.
      currentProgram_ = nullptr;
      for (const InstanceRun& run : runs_) {
        if (run.fromLayer) DrawMergedRun(run, view.opaque[run.first], viewProj, frame, lightViewProj);
      }
      // Stored before DrawItems, so the picture holds the still runs and the background but none
      // of the items that may change.
      layer_.Store(FrameTarget(), std::move(key));
    }
  }
  DrawItems(view.opaque, true, viewProj, frame, lightViewProj);
  // Replaces the opaque runs, so it has to wait until those are drawn. Blended items come after
  // opaque ones, whose colour and depth they need.
  FindInstanceRuns(view.transparent, false);
  DrawItems(view.transparent, false, viewProj, frame, lightViewProj);
  DrawBillboards(view.billboards, viewProj);
  // Leaves depth writing on and blending off for the next camera and the overlay.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

GLuint GlRenderer::FrameTarget() const { return samples_ > 0 ? msaaFbo_ : resolveFbo_; }

// Compares with the targets' size, so EnsureTargets must have run for this frame.
bool GlRenderer::CoversFrame(const CameraView& view) const {
  return view.clearFlags == CameraClearFlags::SolidColor && view.x == 0 && view.y == 0 && view.width == width_ &&
         view.height == height_;
}

// Draws one frame from start to end; it does nothing if a program failed to build.
void GlRenderer::Render(const RenderFrame& frame) {
  if (!ok_) return;
  // Advanced before anything is uploaded, because the caches stamp their entries with this number.
  ++frame_;
  drawCalls_ = 0;
  mergedRuns_ = 0;
  layerRestored_ = false;
  // A minimised window may report a size of 0, which no target can have.
  int width = std::max(1, frame.width), height = std::max(1, frame.height);
  EnsureTargets(width, height, frame.antiAliasing);

  // The view flips z, which turns front faces clockwise on screen.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);

  glm::mat4 lightViewProj(1.0f);
  shadowMode_ = frame.cameras.empty() ? ShadowQuality::Disable : frame.shadows;
  if (shadowMode_ != ShadowQuality::Disable) RenderShadowMap(frame, lightViewProj);
  // Done after the shadow pass, which may have just created the texture. Unit 0 is made active
  // again for the material textures that follow.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glActiveTexture(GL_TEXTURE0);

  // The shadow pass leaves its own frame buffer bound, so the frame's target is bound after it.
  glBindFramebuffer(GL_FRAMEBUFFER, FrameTarget());
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  // Not when the first camera fills the frame anyway (a clear of its own, or
  // its kept picture): at four samples a clear writes 16 MB.
  if (frame.cameras.empty() || !CoversFrame(frame.cameras[0])) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (std::size_t c = 0; c < frame.cameras.size(); ++c) DrawCamera(frame.cameras[c], frame, lightViewProj, c == 0);
  if (drawOverlay) {
    glViewport(0, 0, width, height);
    // Set just for the length of the callback, so the frame can be reached from calls made inside
    // it and the pointer does not outlive the frame.
    drawing_ = &frame;
    drawOverlay(width, height);
    drawing_ = nullptr;
    glBindVertexArray(0);
  }

  // Resolving samples requires source and destination of equal size, so scaling to the window is
  // left to the second blit.
  if (samples_ > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, presentTarget);
  // A size of 0 or less means the frame's own. A 1280 x 720 frame shown at 1920 x 1080 is
  // stretched smoothly by the linear filter.
  int pw = presentWidth > 0 ? presentWidth : width, ph = presentHeight > 0 ? presentHeight : height;
  glBlitFramebuffer(0, 0, width, height, 0, 0, pw, ph, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, presentTarget);
  rendered_ = true;
  CollectGarbage();
}

// Frees buffers and textures whose last use is more than kKeepUnusedFrames ago. What this frame
// used carries the current number and stays; what is freed is uploaded again if it returns.
void GlRenderer::CollectGarbage() {
  if (frame_ % 60 != 0) return;
  merged_.CollectGarbage(frame_, kKeepUnusedFrames);
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frame_ - it->second.lastFrame > kKeepUnusedFrames) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      // Erasing returns the next entry, so the iterator stays valid without a step of its own.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastFrame > kKeepUnusedFrames) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Copies the last frame as RGBA bytes from the resolve target, so the size is that of the rendered
// frame and not of the window. Before the first frame it returns false and leaves the outputs
// alone.
bool GlRenderer::ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgbaTopDown) {
  if (!rendered_ || !resolveFbo_) return false;
  width = width_;
  height = height_;
  std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, presentTarget);
  rgbaTopDown.resize(bottomUp.size());
  std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // GL delivers the bottom row first. At a height of 720, output row 0 is read from row 719 and
    // output row 719 from row 0.
    std::copy_n(&bottomUp[static_cast<std::size_t>(height - 1 - y) * row], row, &rgbaTopDown[static_cast<std::size_t>(y) * row]);
  }
  // The frame as shown: a window has no see-through pixels.
  for (std::size_t i = 3; i < rgbaTopDown.size(); i += 4) rgbaTopDown[i] = 255;
  return true;
}

}  // namespace engine::gl
