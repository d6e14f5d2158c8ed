#pragma once
// The OpenGL backend. Frames are drawn into a frame buffer of our own
// (multisampled by QualitySettings::antiAliasing, resolved after drawing), then
// copied to the window; screenshots read the resolved buffer. Needs the GL
// context current on the calling thread for its whole life.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/gl_merged_runs.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/gl/gl_static_layer.h"
#include "engine/render/render_backend.h"

namespace engine::gl {

class GlRenderer final : public IRenderBackend {
 public:
  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // False when a program did not build; the renderer then draws nothing.
  bool ok() const { return ok_; }
  void Render(const RenderFrame& frame) override;
  bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgbaTopDown) override;

  // Framebuffer the window shows; 0 is the window's own.
  GLuint presentTarget = 0;
  int presentWidth = 0;
  int presentHeight = 0;

  // Runs after the cameras, into the same frame buffer before it is resolved
  // and shown (the UI draws here). It may change any GL state but must leave
  // this frame buffer bound.
  std::function<void(int width, int height)> drawOverlay;

  // Draws one more view into the frame being drawn, in its light but without
  // shadows (the UI's mesh views). Only from inside drawOverlay; it leaves
  // the viewport, program, vertex array and blending changed.
  void DrawSceneView(const CameraView& view);

  int samples() const { return samples_; }
  int lastDrawCalls() const { return drawCalls_; }

  // Consecutive opaque or transparent items with the same lit material, mesh
  // and slot are drawn as one instanced call, and consecutive shadow casters
  // with the same mesh and slot as one call into the shadow map; off draws
  // each item alone. The pixels are the same either way.
  bool instancing = true;
  // Long opaque runs that keep still relative to one another are drawn from one
  // merged buffer (see MergedRuns); off draws them instanced. Needs instancing.
  bool merging = true;
  // The first camera keeps a picture of its still merged runs and starts the
  // next frame from it while nothing it shows has changed (see StaticLayer);
  // off draws them every frame. Needs merging.
  bool keepStillLayer = true;
  // Runs of the last frame drawn from merged buffers (runs copied from the
  // kept picture are not drawn).
  int lastMergedRuns() const { return mergedRuns_; }
  // Whether the last frame started from the kept picture.
  bool lastFrameFromStillLayer() const { return layerRestored_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    bool instanceArrays = false;
    std::uint64_t version = 0;
    std::uint64_t lastFrame = 0;
    // Centre of each slot's bounds, made when first asked for.
    std::vector<glm::vec3> slotCentres;
  };
  struct GpuTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    std::uint64_t lastFrame = 0;
  };
  // One instance of LitInstanced, laid out as its per-instance attributes.
  struct InstanceData {
    float model[16];
    float normalMatrix[9];
    float color[4];
    float emission[4];
  };
  // Items [first, first + count) of a list, drawn as instances from `offset`.
  struct InstanceRun {
    std::size_t first = 0, count = 0, offset = 0;
    // Drawn from this buffer instead, when set.
    const MergedBatch* merged = nullptr;
    // Already in the frame, copied from the kept picture.
    bool fromLayer = false;
  };
  struct ProgramInfo {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMatrix = -1, mainTexST = -1, lightViewProj = -1;
    GLint color = -1, emission = -1, mainTex = -1, lightDir = -1, lightColor = -1, ambient = -1;
    GLint shadowMode = -1, shadowTexel = -1, shadowMap = -1;
    GLint colorTop = -1, colorBottom = -1, size = -1, multiplyColor = -1;
  };

  void EnsureTargets(int width, int height, int samples);
  void EnsureShadowMap(int size);
  void DestroyTargets();
  GpuMesh& Upload(const Mesh& mesh);
  GLuint TextureFor(const Texture2D* texture);
  void RenderShadowMap(const RenderFrame& frame, glm::mat4& lightViewProj);
  // The first camera of a frame may keep the still layer.
  void DrawCamera(const CameraView& view, const RenderFrame& frame, const glm::mat4& lightViewProj, bool mayKeepLayer);
  // Marks the runs of runs_ that go into the still layer and fills its key;
  // false when none does.
  bool StillLayerKey(const CameraView& view, const RenderFrame& frame, StaticLayerKey& key);
  // Draws items with the runs FindInstanceRuns found in them; opaque ones
  // nearest first, the others in list order.
  void DrawItems(const std::vector<DrawItem>& items, bool opaque, const glm::mat4& viewProj, const RenderFrame& frame,
                 const glm::mat4& lightViewProj);
  glm::vec3 SlotCentre(const Mesh& mesh, int slot);
  void DrawMergedRun(const InstanceRun& run, const DrawItem& lead, const glm::mat4& viewProj, const RenderFrame& frame,
                     const glm::mat4& lightViewProj);
  // The frame buffer the cameras draw into.
  GLuint FrameTarget() const;
  // Whether the view clears to a colour over the whole frame buffer.
  bool CoversFrame(const CameraView& view) const;
  // The program to draw with, in the variant for the frame's shadows.
  const ProgramInfo& ProgramOf(Program program) const;
  void UseProgram(const ProgramInfo& p, const glm::mat4& viewProj, const RenderFrame& frame,
                  const glm::mat4& lightViewProj);
  void ApplyMaterial(const ProgramInfo& p, const Material& material);
  void FindInstanceRuns(const std::vector<DrawItem>& items, bool opaque);
  // Items from `first` on with its lit material, mesh and slot (1 for other shaders).
  static std::size_t LitRunLength(const std::vector<DrawItem>& items, std::size_t first);
  void BindInstances(GpuMesh& mesh, std::size_t offset);
  void BindShadowInstances(GpuMesh& mesh, std::size_t offset);
  void DrawBillboards(const std::vector<BillboardBatch>& batches, const glm::mat4& viewProj);
  void ApplyBlend(BlendMode mode, bool depthWrite);
  void CollectGarbage();

  bool ok_ = false;
  bool desktop_ = true;
  std::array<ProgramInfo, static_cast<int>(Program::Count)> programs_{};
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
  GLuint whiteTexture_ = 0;

  int width_ = 0, height_ = 0, samples_ = -1;
  GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  GLuint resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
  GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  ShadowQuality shadowMode_ = ShadowQuality::Disable;

  GLuint billboardVao_ = 0, billboardVbo_ = 0, billboardIbo_ = 0;
  std::size_t billboardQuads_ = 0;

  GLuint instanceVbo_ = 0;
  std::vector<InstanceData> instances_;
  std::vector<InstanceRun> runs_;
  // What DrawItems draws: a run, or one item when `run` is null.
  struct DrawUnit {
    std::size_t first = 0, count = 0;
    const InstanceRun* run = nullptr;
    float depth = 0.0f;
  };
  std::vector<DrawUnit> units_;
  MergedRuns merged_;
  int mergedRuns_ = 0;
  StaticLayer layer_;
  // How each merged run of the first camera was drawn last frame.
  std::unordered_map<const MergedBatch*, StaticLayerKey::Run> stillRuns_;
  bool layerRestored_ = false;
  GLuint shadowInstanceVbo_ = 0;
  std::vector<glm::mat4> shadowModels_;
  std::vector<const MergedBatch*> shadowMerged_;
  // Per opaque item of the shadow pass: 1 when its merged run casts for it.
  std::vector<std::uint8_t> castFromMerged_;
  const ProgramInfo* currentProgram_ = nullptr;
  const Material* currentMaterial_ = nullptr;

  std::uint64_t frame_ = 0;
  bool rendered_ = false;
  const RenderFrame* drawing_ = nullptr;
  int drawCalls_ = 0;
};

}  // namespace engine::gl
