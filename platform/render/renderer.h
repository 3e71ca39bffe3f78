#pragma once
// The Renderer: the scene's drawing system (scene.system<Renderer>()). The frame loop calls
// render() at the end of every frame that is not headless; it draws every enabled camera, from
// the lowest depth up, into the screen or the camera's target texture, then the overlays (UI),
// then shows the frame.
//
//   Renderer& r = scene.system<Renderer>();      // starts on the null backend
//   r.useWindow(*window);                        // OpenGL from now on
//   r.requestScreenshot("out.png");              // written at the end of the next frame
//   r.stats().drawCalls;                         // what the last frame cost
//
// Batching: mesh renderers that share a Material object and a layer are packed, in world space,
// into a few large buffers and drawn with one call per buffer. Each mesh renderer is an item of
// the renderer's change journal: its transform, its mesh and its own hooks (materials, mesh
// holder, layer) note it when they change, and a frame rewrites only the renderers it lists, in
// place in their batch slots, uploading only the bytes they wrote. A frame in which nothing
// changed costs the same for 200 renderers as for 200,000. Skinned renderers draw on their own,
// one call per part and material.
//
// Immediate mode (used between frames, e.g. in update()): an active target (a RenderTexture,
// or the screen when none), clear, a drawing matrix with a push/pop stack and a pixel
// projection, and textured rectangles. See immediate.h for the free-standing forms; immediate.cpp
// holds both.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/callbacks.h"
#include "platform/core/changeJournal.h"
#include "platform/core/frameSystem.h"
#include "platform/render/backend.h"
#include "platform/render/batcher.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/meshRenderer.h"
#include "platform/render/rect.h"

namespace platform {

class Scene;
class Window;

struct RenderStats {
  int drawCalls = 0;
  std::int64_t triangles = 0;
  std::int64_t bytesUploaded = 0;  // vertex, index and texture data sent to the GPU
  int batchPages = 0;              // batched buffers drawn (per camera)
  int meshesRebuilt = 0;           // batched renderers rewritten this frame
  int renderers = 0;               // renderers registered (visible)
  int changed = 0;                 // batched renderers the change journal listed this frame
  int cameras = 0;
};

class Renderer final : public FrameSystem {
 public:
  explicit Renderer(Scene& scene);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Replaces the backend; GPU resources are made again on the new one as they are needed.
  void useBackend(std::unique_ptr<RenderBackend> backend);
  // OpenGL on the window's context. False (reason in *error) if the backend cannot start.
  bool useWindow(Window& window, std::string* error = nullptr);
  RenderBackend& backend() { return *backend_; }
  Window* window() const { return window_; }

  void render() override;

  // The last completed frame (render() call), including immediate drawing since the frame before.
  const RenderStats& stats() const { return last_; }
  // What has been counted since the last render() (immediate drawing between frames).
  const RenderStats& currentStats() const { return current_; }

  // One directional light for the lit shaders: the direction it shines in, its colour, and the
  // ambient light added everywhere.
  Vector3 lightDirection{0.3f, -0.85f, 0.42f};
  Color lightColor{0.72f, 0.72f, 0.70f, 1};
  Color ambientColor{0.36f, 0.37f, 0.40f, 1};
  // What the screen shows where no camera draws.
  Color emptyColor = Color::black();

  // Screenshots: the frame is written as a PNG at the end of the next render(). onScreenshot
  // reports each one (path, success).
  void requestScreenshot(std::string path);
  CallbackList<const std::string&, bool> onScreenshot;
  // Why the last screenshot was not written ("cannot write x.png: No such file or directory").
  const std::string& screenshotError() const { return screenshotError_; }
  // The pixels of the frame last drawn (empty on a backend without pixels).
  Image readFrame();
  // A render texture's pixels (empty on a backend without pixels).
  Image readPixels(const RenderTexturePtr& texture);

  // Drawn after every camera, before the frame is shown: UI and other overlays draw here with
  // drawTexture() and the drawing matrix.
  CallbackList<> onOverlay;

  // --- Immediate mode ---
  RenderTexturePtr activeTarget() const { return active_; }
  // Null selects the screen.
  void setActiveTarget(RenderTexturePtr target);
  void clear(bool clearDepth, bool clearColor, Color color);
  void pushMatrix();
  // Pops the matrix pushed last; an unmatched pop logs an error and keeps the current matrix.
  void popMatrix();
  // Pixel space of the active target: x from left to right, y from bottom to top.
  void loadPixelMatrix(float left, float right, float bottom, float top);
  void loadPixelMatrix();  // 0..width, 0..height of the active target
  void loadOrtho();        // 0..1 on both axes
  const Matrix4x4& drawingMatrix();
  // Draws the texture into the rectangle of the drawing space. The rectangle's y runs the way
  // the drawing space's y runs; the image's top row lands at the rectangle's y edge, so in a
  // y-down pixel space (loadPixelMatrix(0, w, h, 0)) the image shows upright. The material's
  // shader draws it when given (it gets _MainTex); otherwise alpha-blended, no depth.
  void drawTexture(Rect rect, const TexturePtr& texture, const MaterialPtr& material = nullptr);

  // --- Passes added by other engine parts (UI, particles) ---
  // Raised at the start of render(), before the scene's renderers are synced: the UI places
  // its canvases and marks the renderers it draws itself.
  CallbackList<> onPrepare;
  // Raised while the world's draw list is made; handlers add their own buffers with
  // submitWorld(). They are drawn by every camera whose mask has the layer, in queue order.
  CallbackList<> onCollect;
  void submitWorld(const MaterialPtr& material, GpuBuffer vertices, GpuBuffer indices,
                   std::uint32_t indexCount, int layer);
  // A renderer drawn by an overlay (a model under a camera-space canvas) is left out of the
  // world pass until this is cleared again.
  void setOverlayDrawn(RendererComponent* r, bool overlay);
  // Draws one renderer at once (each material, and the outline pass where asked for).
  void drawRendererNow(RendererComponent* r, const Matrix4x4& viewProjection);
  // Draws a range of caller-owned buffers at once, counted in the stats.
  void drawBuffers(const MaterialPtr& material, GpuBuffer vertices, GpuBuffer indices,
                   std::uint32_t firstIndex, std::uint32_t indexCount, const Matrix4x4& model,
                   const Matrix4x4& viewProjection);
  // Cuts every draw that follows to a rectangle of the active target's pixels (x right and y up
  // from the bottom-left corner; an edge rounded to the nearest pixel edge, so a pixel is kept
  // when its centre lies inside) until cleared with nullopt; each frame and each change of
  // target start uncut. A rectangle that keeps no pixel draws nothing at all.
  void setScissor(std::optional<Rect> pixels);
  std::optional<PixelBox> scissor() const { return scissor_; }
  // Bytes a pass sent to the GPU itself, so the stats stay whole.
  void countUpload(std::int64_t bytes) { current_.bytesUploaded += bytes; }

  // --- Registration, called by the components ---
  void addRenderer(RendererComponent* r);
  void removeRenderer(RendererComponent* r);
  // Something about the renderer changed (by default its materials or mesh holder): it is looked
  // at next frame.
  void rendererChanged(RendererComponent* r, ChangeMask what = Change::Holder);
  void addCamera(Camera* c);
  void removeCamera(Camera* c);
  // Enabled, active cameras in the order they became so.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  int rendererCount() const { return registered_; }
  // The batched renderers to look at next frame (for tests and tools).
  const ChangeJournal& journal() const { return journal_; }
  int batchCount() const { return static_cast<int>(batches_.size()); }
  // The batches, in the order they were made (for tests and tools).
  const std::vector<Batch*>& batches() const { return batches_; }

 private:
  struct Entry {
    Batch* batch = nullptr;
    SlotRef slot;
  };
  // By journal item; a renderer keeps its place while registered, and places are reused.
  struct Registered {
    RendererComponent* component = nullptr;  // null: a free place
    Transform* transform = nullptr;
    GameObject* object = nullptr;
    bool skinned = false;
    const Mesh* mesh = nullptr;  // what the batch slots hold
    // The holder's mesh, watched while held; owned too, so that it outlives the watch when the
    // holder lets go of it first.
    MeshPtr followed;
    std::vector<Entry> entries;  // one per material
  };
  struct BatchRec {
    std::unique_ptr<Batch> batch;
    int users = 0;
    std::uint64_t order = 0;
  };
  struct GpuMesh {
    std::weak_ptr<Mesh> mesh;
    std::uint64_t version = 0;
    GpuBuffer vbo, ibo;
    std::size_t vertexCapacity = 0, indexCapacity = 0;
    std::uint32_t indexCount = 0;
    int lastUsed = 0;
  };
  struct GpuTex {
    std::weak_ptr<Texture> texture;
    std::uint64_t version = 0;
    GpuTexture texture2d;
    GpuTarget target;
  };
  struct GpuProg {
    std::weak_ptr<const Shader> shader;
    GpuProgram program;
    bool failed = false;
  };
  struct Binding {
    std::vector<MaterialValue> values;
    std::vector<TextureBinding> textures;
  };
  struct DrawItem {
    int queue;
    std::uint64_t order;
    const Material* material;
    const Shader* shader;
    GpuBuffer vbo, ibo;
    std::uint32_t firstIndex, indexCount;
    std::int64_t triangles;
    Matrix4x4 model;
    int layer;
    bool page;
  };

  void sync();
  void syncMeshRenderer(std::uint32_t item, ChangeMask what);
  // Watches the mesh the renderer's holder has now, if that is another one.
  void follow(std::uint32_t item);
  // The frame's draws, from the batches, the skinned renderers and other parts, in queue order.
  void collectItems();
  void collectSkinned(Registered& reg, std::vector<DrawItem>& items);
  // Every camera's pass over the frame's draws, in depth order; returns the number of cameras.
  int drawCameras();
  // Writes the frame on screen to the requested file and tells who listens.
  void writeScreenshot();
  void releaseEntry(Entry& e);
  Batch* batchFor(const MaterialPtr& material, int layer);
  void dropUnusedBatches();
  void releaseAllGpu();
  void sweepCaches();

  GpuProgram programFor(const ShaderPtr& shader);
  GpuProgram programFor(const Shader* shader);
  GpuTexture textureFor(const TexturePtr& texture);
  GpuTarget targetFor(const RenderTexturePtr& texture);
  const GpuMesh* meshFor(const MeshPtr& mesh);
  const Binding& bindingFor(const Material& material);
  // An immediate draw's material values, every texture but `skipTexture` (immediate.cpp).
  Binding immediateBinding(const Material& material, std::string_view skipTexture);
  void issue(const DrawItem& item, const FrameUniforms& frame);
  FrameUniforms litFrame(const Matrix4x4& viewProjection) const;
  void selectTarget(const RenderTexturePtr& target);
  Matrix4x4 pixelMatrixOfActive() const;

  Scene& scene_;
  std::unique_ptr<RenderBackend> backend_;
  Window* window_ = nullptr;
  CallbackList<>::Subscription windowGone_;

  std::vector<Registered> registry_;
  std::vector<std::uint32_t> freeItems_;
  std::vector<std::uint32_t> skinned_;  // drawn from their bones every frame, never batched
  int registered_ = 0;
  ChangeJournal journal_;  // batched renderers that changed since the last frame
  std::vector<Camera*> cameras_;
  std::unordered_map<const Material*, std::unordered_map<int, BatchRec>> batchIndex_;
  std::vector<Batch*> batches_;  // creation order
  std::uint64_t nextBatchOrder_ = 0;

  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTex> textures_;
  std::unordered_map<const Shader*, GpuProg> programs_;
  std::unordered_map<const Material*, Binding> bindings_;   // this frame's
  std::vector<std::shared_ptr<const Material>> keepAlive_;  // materials bound this frame
  std::vector<DrawItem> items_;

  RenderTexturePtr active_;
  std::optional<PixelBox> scissor_;
  Matrix4x4 matrix_;
  bool matrixLoaded_ = false;
  std::vector<std::pair<Matrix4x4, bool>> matrixStack_;
  GpuBuffer quadVbo_, quadIbo_;
  MaterialPtr quadMaterial_;

  std::string screenshotPath_;
  std::string screenshotError_;
  RenderStats current_, last_;
  int frame_ = 0;
};

}  // namespace platform
