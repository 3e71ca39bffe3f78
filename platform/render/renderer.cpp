/*
 * Turns registered renderer components into draw calls for the current backend. Changes are noted
 * in a journal; render() drains it to rewrite the touched slots of batches kept per material and
 * layer, uploads them, collects and sorts draw items, issues them for each camera, then raises
 * onOverlay. Skinned parts and drawRendererNow bypass the batches and use cached buffers per mesh.
 * The caches hold handles of the current backend, so they are released through it before it is
 * replaced. Code that builds a draw item first calls programFor with the shared shader, since
 * issue only looks programs up.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/glBackend.h"
#include "platform/render/nullBackend.h"
#include "platform/scene/scene.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"

namespace platform {

Renderer::Renderer(Scene& scene) : scene_(scene), backend_(std::make_unique<NullBackend>()) {
  quadMaterial_ = std::make_shared<Material>(Shaders::drawTexture());
  quadMaterial_->name = "drawTexture";
}

Renderer::~Renderer() {
  // Components that outlive us (a renderer made outside a scene's teardown) must not call back,
  // and what we watch must not tell a journal that is gone.
  for (std::uint32_t item = 0; item < registry_.size(); ++item) {
    Registered& reg = registry_[item];
    if (!reg.component) continue;
    reg.component->registryIndex_ = -1;
    if (!reg.skinned) reg.transform->removeWatcher(journal_, item);
    if (reg.followed) reg.followed->watchers().remove(journal_, item);
  }
  releaseAllGpu();
}

void Renderer::useBackend(std::unique_ptr<RenderBackend> backend) {
  // The old backend must still exist here: the cached handles were made by it and mean nothing to
  // the next one. The emptied caches fill again as things are drawn.
  releaseAllGpu();
  backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
  if (window_ && !dynamic_cast<GlBackend*>(backend_.get())) {
    window_ = nullptr;
    windowGone_.reset();
  }
}

bool Renderer::useWindow(Window& window, std::string* error) {
  std::unique_ptr<RenderBackend> gl;
  try {
    // Built before anything is replaced, so a failure here leaves the present backend and its
    // caches in use.
    gl = std::make_unique<GlBackend>(window);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  useBackend(std::move(gl));
  window_ = &window;
  // The window's context goes with it: fall back to the null backend while the context lives.
  windowGone_ = window.beforeDestroy.subscribe([this] {
    // Cleared first, so that useBackend skips its window branch and does not reset windowGone_
    // while that subscription's own callback is running.
    window_ = nullptr;
    useBackend(std::make_unique<NullBackend>());
  });
  return true;
}

void Renderer::releaseAllGpu() {
  if (!backend_) return;
  for (Batch* b : batches_) b->releaseGpu(*backend_);
  for (auto& [k, m] : meshes_) {
    if (m.vbo) backend_->destroyBuffer(m.vbo);
    if (m.ibo) backend_->destroyBuffer(m.ibo);
  }
  meshes_.clear();
  for (auto& [k, t] : textures_) {
    if (t.texture2d) backend_->destroyTexture(t.texture2d);
    if (t.target) backend_->destroyTarget(t.target);
  }
  textures_.clear();
  for (auto& [k, p] : programs_)
    if (p.program) backend_->destroyProgram(p.program);
  programs_.clear();
  if (quadVbo_) backend_->destroyBuffer(quadVbo_);
  if (quadIbo_) backend_->destroyBuffer(quadIbo_);
  quadVbo_ = quadIbo_ = {};
}

// --- Registration ---

void Renderer::addRenderer(RendererComponent* r) {
  if (r->registryIndex_ >= 0) return;
  std::uint32_t item;
  // Item numbers index registry_ and are held by the journal, the watchers and registryIndex_, so
  // entries are not shifted on removal; freed numbers are handed out again instead.
  if (!freeItems_.empty()) {
    item = freeItems_.back();
    freeItems_.pop_back();
  } else {
    item = static_cast<std::uint32_t>(registry_.size());
    registry_.emplace_back();
  }
  Registered& reg = registry_[item];
  reg = Registered{};
  reg.component = r;
  reg.transform = r->transform();
  reg.object = r->gameObject();
  reg.skinned = dynamic_cast<SkinnedMeshRenderer*>(r) != nullptr;
  r->registryIndex_ = static_cast<int>(item);
  ++registered_;
  // Skinned renderers take no part in batching: collectSkinned reads their state each frame, so
  // they need neither watchers nor the journal.
  if (reg.skinned) {
    skinned_.push_back(item);
    return;
  }
  reg.transform->addWatcher(journal_, item);
  follow(item);
  journal_.note(item, Change::All);
}

// Keeps the journal watching the mesh the filter now holds, and only that one. The cast holds only
// for a MeshRenderer, so callers rule out skinned items first. The old watcher is removed before
// followed is replaced, since followed may be the last owner of that mesh.
void Renderer::follow(std::uint32_t item) {
  Registered& reg = registry_[item];
  MeshFilter* f = static_cast<MeshRenderer*>(reg.component)->filter();
  const MeshPtr& now = f ? f->sharedMesh() : MeshPtr();
  if (now == reg.followed) return;
  if (reg.followed) reg.followed->watchers().remove(journal_, item);
  reg.followed = now;
  if (now) now->watchers().add(journal_, item);
}

void Renderer::rendererChanged(RendererComponent* r, ChangeMask what) {
  int i = r->registryIndex_;
  if (i < 0 || i >= static_cast<int>(registry_.size()) || registry_[i].component != r || registry_[i].skinned)
    return;
  const auto item = static_cast<std::uint32_t>(i);
  // Let go of a mesh the holder dropped now rather than at the next frame.
  if (what & Change::Holder) follow(item);
  journal_.note(item, what);
}

void Renderer::removeRenderer(RendererComponent* r) {
  int i = r->registryIndex_;
  if (i < 0 || i >= static_cast<int>(registry_.size()) || registry_[i].component != r) return;
  const auto item = static_cast<std::uint32_t>(i);
  Registered& reg = registry_[item];
  for (Entry& e : reg.entries) releaseEntry(e);
  if (reg.skinned) {
    std::erase(skinned_, item);
  } else {
    reg.transform->removeWatcher(journal_, item);
    if (reg.followed) reg.followed->watchers().remove(journal_, item);
    journal_.forget(item);
  }
  reg = Registered{};
  freeItems_.push_back(item);
  --registered_;
  r->registryIndex_ = -1;
}

void Renderer::addCamera(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void Renderer::removeCamera(Camera* c) { std::erase(cameras_, c); }

// --- Batches ---

Batch* Renderer::batchFor(const MaterialPtr& material, int layer) {
  // The first use of a material on a layer creates its record. order is fixed then and breaks ties
  // between batches of one queue, so the draw order does not depend on the addresses that key the
  // map.
  BatchRec& rec = batchIndex_[material.get()][layer];
  if (!rec.batch) {
    rec.batch = std::make_unique<Batch>(material, layer);
    rec.order = nextBatchOrder_++;
    batches_.push_back(rec.batch.get());
  }
  return rec.batch.get();
}

// users counts entries, not renderers: a renderer listing one material twice counts as two. The
// batch is left alone even at zero, as another renderer may join it before dropUnusedBatches runs.
// Resetting the entry makes a second release do nothing.
void Renderer::releaseEntry(Entry& e) {
  if (e.batch) {
    e.batch->release(e.slot);
    auto it = batchIndex_.find(e.batch->material().get());
    if (it != batchIndex_.end()) {
      auto jt = it->second.find(e.batch->layer());
      if (jt != it->second.end()) --jt->second.users;
    }
  }
  e = Entry{};
}

void Renderer::dropUnusedBatches() {
  for (auto it = batchIndex_.begin(); it != batchIndex_.end();) {
    for (auto jt = it->second.begin(); jt != it->second.end();) {
      // If A leaves a material (users 1 to 0) and B takes it up in the same sync (0 to 1), the
      // batch survives with its buffers.
      if (jt->second.users <= 0) {
        Batch* b = jt->second.batch.get();
        b->releaseGpu(*backend_);
        std::erase(batches_, b);
        jt = it->second.erase(jt);
      } else {
        ++jt;
      }
    }
    it = it->second.empty() ? batchIndex_.erase(it) : std::next(it);
  }
}

// Brings one renderer's entries, one per material in the same order, in line with its mesh,
// materials and layer. Slots hold vertices already in world space, so a move rewrites them all,
// while a change of material rewrites just the entries concerned. Swapping the second of three
// materials moves entry 1 to another batch and adds 1 to meshesRebuilt.
void Renderer::syncMeshRenderer(std::uint32_t item, ChangeMask what) {
  Registered& reg = registry_[item];
  if (!reg.component || reg.skinned) return;
  if (reg.component->overlay_) {
    // Out of the world's batches while an overlay draws it; written afresh when it returns.
    for (Entry& e : reg.entries) releaseEntry(e);
    reg.entries.clear();
    reg.mesh = nullptr;
    return;
  }
  auto* mr = static_cast<MeshRenderer*>(reg.component);
  if (what & Change::Holder) follow(item);
  const Mesh* mesh = reg.followed.get();
  const int layer = reg.object->layer();
  const bool contentChanged = mesh != reg.mesh || (what & (Change::Moved | Change::Content));
  const auto& mats = mr->materials_;
  // Released one by one, because shrinking with resize would lose their slots and user counts.
  while (reg.entries.size() > mats.size()) {
    releaseEntry(reg.entries.back());
    reg.entries.pop_back();
  }
  reg.entries.resize(mats.size());
  bool reported = false;
  for (std::size_t m = 0; m < mats.size(); ++m) {
    Entry& e = reg.entries[m];
    const Material* mat = mats[m].get();
    if (!mat || !mesh) {
      releaseEntry(e);
      continue;
    }
    bool rewrite = contentChanged;
    if (!e.batch || e.batch->material().get() != mat || e.batch->layer() != layer) {
      releaseEntry(e);
      e.batch = batchFor(mats[m], layer);
      ++batchIndex_[mat][layer].users;
      rewrite = true;
    }
    if (!rewrite) continue;
    bool invalid = false;
    e.slot = e.batch->write(e.slot, *mesh, reg.transform->localToWorldMatrix(), &invalid);
    if (invalid && !reported) {
      reported = true;
      Log::error("Mesh '" + mesh->name + "' of " + mr->name() + " has a triangle index outside its " +
                 std::to_string(mesh->vertexCount()) + " vertices; it is not drawn");
    }
    ++current_.meshesRebuilt;
  }
  reg.mesh = mesh;
}

void Renderer::sync() {
  // Only what the journal lists: an unchanged renderer costs nothing here.
  journal_.drain([&](std::uint32_t item, ChangeMask what) {
    ++current_.changed;
    syncMeshRenderer(item, what);
  });
  // After the drain, when the user counts are final, and before the upload, so nothing is sent for
  // a batch that goes.
  dropUnusedBatches();
  for (Batch* b : batches_) current_.bytesUploaded += static_cast<std::int64_t>(b->upload(*backend_));
}

// --- GPU caches ---

GpuProgram Renderer::programFor(const ShaderPtr& shader) {
  if (!shader) return {};
  auto it = programs_.find(shader.get());
  // A dead weak reference means the address may now belong to a new shader, so the old program is
  // destroyed and another built. A failed build is kept with an empty program, which is returned
  // from here without trying and logging again each frame.
  if (it != programs_.end() && !it->second.shader.expired()) return it->second.program;
  if (it != programs_.end() && it->second.program) backend_->destroyProgram(it->second.program);
  GpuProg p;
  p.shader = shader;
  std::string err;
  p.program = backend_->createProgram(*shader, &err);
  if (!p.program) {
    p.failed = true;
    Log::error(err.empty() ? "shader " + shader->name() + " could not be built" : err);
  }
  programs_[shader.get()] = p;
  return p.program;
}

// Looks up and never builds, unlike the overload above: a shader not passed there first yields no
// program, and issue then draws nothing.
GpuProgram Renderer::programFor(const Shader* shader) {
  auto it = programs_.find(shader);
  return it == programs_.end() ? GpuProgram{} : it->second.program;
}

GpuTexture Renderer::textureFor(const TexturePtr& texture) {
  if (!texture) return {};
  // A render texture has no pixels to upload: sampling it uses its target's texture, and creates
  // the target if nothing was drawn into it yet.
  if (texture->isRenderTexture()) {
    GpuTarget t = targetFor(std::static_pointer_cast<RenderTexture>(texture));
    return backend_->targetTexture(t);
  }
  auto* t2 = static_cast<Texture2D*>(texture.get());
  GpuTex& rec = textures_[texture->id()];
  if (!rec.texture2d) {
    rec.texture = texture;
    rec.texture2d =
        backend_->createTexture(t2->width(), t2->height(), t2->pixels().data(), t2->filterMode, t2->wrapMode);
    rec.version = t2->version();
    current_.bytesUploaded += static_cast<std::int64_t>(t2->pixels().size() * sizeof(Color32));
  } else if (rec.version != t2->version()) {
    backend_->updateTexture(rec.texture2d, t2->width(), t2->height(), t2->pixels().data());
    rec.version = t2->version();
    current_.bytesUploaded += static_cast<std::int64_t>(t2->pixels().size() * sizeof(Color32));
  }
  return rec.texture2d;
}

GpuTarget Renderer::targetFor(const RenderTexturePtr& texture) {
  if (!texture) return {};
  GpuTex& rec = textures_[texture->id()];
  if (!rec.target) {
    rec.texture = texture;
    rec.target =
        backend_->createTarget(texture->width(), texture->height(), texture->filterMode, texture->wrapMode);
  }
  return rec.target;
}

// Returns the mesh's buffers, or null when there is nothing to draw. The vertices stay in the
// mesh's own space, so moving an object needs no upload. An invalid or empty mesh keeps its record
// with indexCount 0, so while it stays cached it is neither rebuilt nor logged again until its
// version changes.
const Renderer::GpuMesh* Renderer::meshFor(const MeshPtr& mesh) {
  if (!mesh) return nullptr;
  GpuMesh& g = meshes_[mesh.get()];
  std::shared_ptr<Mesh> held = g.mesh.lock();
  bool fresh = held != mesh;  // a new mesh at the address of a freed one counts as new
  g.lastUsed = frame_;
  if (!fresh && g.version == mesh->version()) return g.indexCount ? &g : nullptr;
  g.mesh = mesh;
  g.version = mesh->version();
  std::vector<Vertex> verts;
  std::vector<std::uint32_t> idx;
  if (!buildVertices(*mesh, Matrix4x4::identity(), verts, idx)) {
    Log::error("Mesh '" + mesh->name + "' has a triangle index outside its " +
               std::to_string(mesh->vertexCount()) + " vertices; it is not drawn");
    g.indexCount = 0;
    return nullptr;
  }
  if (verts.empty() || idx.empty()) {
    g.indexCount = 0;
    return nullptr;
  }
  // Buffers only grow: one made for 100 vertices serves 60 as it is, and 120 replace it.
  // indexCount, not the buffer size, limits what is drawn.
  if (!g.vbo || verts.size() > g.vertexCapacity) {
    if (g.vbo) backend_->destroyBuffer(g.vbo);
    g.vertexCapacity = verts.size();
    g.vbo = backend_->createBuffer(BufferKind::Vertex, verts.size() * sizeof(Vertex));
  }
  if (!g.ibo || idx.size() > g.indexCapacity) {
    if (g.ibo) backend_->destroyBuffer(g.ibo);
    g.indexCapacity = idx.size();
    g.ibo = backend_->createBuffer(BufferKind::Index, idx.size() * sizeof(std::uint32_t));
  }
  backend_->updateBuffer(g.vbo, 0, verts.data(), verts.size() * sizeof(Vertex));
  backend_->updateBuffer(g.ibo, 0, idx.data(), idx.size() * sizeof(std::uint32_t));
  current_.bytesUploaded += static_cast<std::int64_t>(verts.size() * sizeof(Vertex) + idx.size() * 4);
  g.indexCount = static_cast<std::uint32_t>(idx.size());
  return &g;
}

// Frees GPU objects whose owner is gone, and those of idle meshes. render() calls it every 60th
// frame, so a mesh last drawn in frame 100 goes in frame 420: at 360 only 260 frames have passed,
// at 420 it is 320.
void Renderer::sweepCaches() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // Meshes not drawn for a few seconds give their buffers back; they come back if drawn again.
    if (it->second.mesh.expired() || frame_ - it->second.lastUsed > 300) {
      if (it->second.vbo) backend_->destroyBuffer(it->second.vbo);
      if (it->second.ibo) backend_->destroyBuffer(it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.texture.expired()) {
      if (it->second.texture2d) backend_->destroyTexture(it->second.texture2d);
      if (it->second.target) backend_->destroyTarget(it->second.target);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (it->second.shader.expired()) {
      if (it->second.program) backend_->destroyProgram(it->second.program);
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
}

// Reads a material once, at its first draw, and serves that result until render() clears the cache
// at the end of the frame. Textures are created or updated here, so a material that is not drawn
// costs no upload. A texture property without a texture is left out.
const Renderer::Binding& Renderer::bindingFor(const Material& material) {
  auto it = bindings_.find(&material);
  if (it != bindings_.end()) return it->second;
  Binding b;
  for (const auto& p : material.properties()) {
    if (p.type == PropertyType::Texture) {
      if (p.texture) b.textures.push_back({p.name, textureFor(p.texture)});
    } else {
      b.values.push_back({p.name, p.type, p.floatValue, p.colorValue});
    }
  }
  return bindings_.emplace(&material, std::move(b)).first->second;
}

// --- Drawing ---

void Renderer::setScissor(std::optional<Rect> pixels) {
  if (!pixels) {
    scissor_.reset();
    return;
  }
  PixelBox box;
  if (std::isnan(pixels->x) || std::isnan(pixels->y) || std::isnan(pixels->width) ||
      std::isnan(pixels->height)) {
    scissor_ = box;  // holds no pixel
    return;
  }
  // A pixel is drawn when its centre lies inside: rounding the edges keeps exactly those.
  auto edge = [](float v) { return static_cast<int>(std::round(std::clamp(v, -1e8f, 1e8f))); };
  // An x of 2.4 and a width of 3.2 give edges 2.4 and 5.6, rounded to 2 and 6: pixels 2 to 5,
  // whose centres 2.5 to 5.5 lie inside. The clamp keeps the conversion to int in range.
  box.x = edge(pixels->xMin());
  box.y = edge(pixels->yMin());
  box.width = std::max(0, edge(pixels->xMax()) - box.x);
  box.height = std::max(0, edge(pixels->yMax()) - box.y);
  scissor_ = box;
}

void Renderer::issue(const DrawItem& item, const FrameUniforms& frame) {
  if (scissor_ && (scissor_->width <= 0 || scissor_->height <= 0)) return;
  GpuProgram prog = programFor(item.shader);
  if (!prog) return;
  const Binding& b = bindingFor(*item.material);
  DrawCall c;
  c.program = prog;
  c.shader = item.shader;
  c.vertices = item.vbo;
  c.indices = item.ibo;
  c.firstIndex = item.firstIndex;
  c.indexCount = item.indexCount;
  c.model = item.model;
  c.normalMatrix = normalMatrixOf(item.model);
  // These pointers are good for this call only: the frame may be a temporary of the caller and the
  // bindings are cleared each frame, so a backend must copy what it wants to keep.
  c.frame = &frame;
  c.values = &b.values;
  c.textures = &b.textures;
  c.scissor = scissor_;
  backend_->draw(c);
  ++current_.drawCalls;
  current_.triangles += item.triangles;
}

void Renderer::collectSkinned(Registered& reg, std::vector<DrawItem>& items) {
  auto* sr = static_cast<SkinnedMeshRenderer*>(reg.component);
  int layer = sr->gameObject()->layer();
  auto add = [&](const MeshPtr& mesh, Transform* bone) {
    const GpuMesh* g = meshFor(mesh);
    if (!g) return;
    Matrix4x4 model = bone->localToWorldMatrix();
    for (const MaterialPtr& mat : sr->materials_) {
      if (!mat || !mat->shader()) continue;
      // Items hold raw pointers, so the material is kept alive until the frame ends even if a
      // callback drops it.
      keepAlive_.push_back(mat);
      programFor(mat->shader());
      // nextBatchOrder_ is read, not raised: it is above the order of every existing batch, so
      // skinned items come after the batches of their queue. With batches 0 to 6 they get 7, and
      // the stable sort keeps them as added, body before outline.
      items.push_back({mat->shader()->queue, nextBatchOrder_, mat.get(), mat->shader().get(), g->vbo, g->ibo,
                       0, g->indexCount, g->indexCount / 3, model, layer, false});
      if (mat->shader()->outline && mat->getFloat("_Outline") > 0) {
        programFor(Shaders::outlinePass());
        items.push_back({mat->shader()->queue, nextBatchOrder_, mat.get(), Shaders::outlinePass().get(),
                         g->vbo, g->ibo, 0, g->indexCount, g->indexCount / 3, model, layer, false});
      }
    }
  };
  if (sr->parts.empty()) {
    Transform* bone = sr->rootBone ? sr->rootBone.get() : sr->transform();
    add(sr->sharedMesh, bone);
  } else {
    for (const auto& part : sr->parts) add(part.mesh, part.bone ? part.bone.get() : sr->transform());
  }
}

void Renderer::collectItems() {
  items_.clear();
  keepAlive_.clear();
  for (Batch* b : batches_) {
    const MaterialPtr& mat = b->material();
    if (!mat->shader()) continue;
    programFor(mat->shader());
    std::uint64_t order = batchIndex_[mat.get()][b->layer()].order;
    bool outline = mat->shader()->outline && mat->getFloat("_Outline") > 0;
    if (outline) programFor(Shaders::outlinePass());
    for (const auto& p : b->pages()) {
      if (!p->liveSlots() || !p->vertexBuffer()) continue;
      items_.push_back({mat->shader()->queue, order, mat.get(), mat->shader().get(), p->vertexBuffer(),
                        p->indexBuffer(), 0, p->drawIndexCount(),
                        static_cast<std::int64_t>(p->liveTriangles()), Matrix4x4::identity(), b->layer(),
                        true});
      if (outline)
        items_.push_back({mat->shader()->queue, order, mat.get(), Shaders::outlinePass().get(),
                          p->vertexBuffer(), p->indexBuffer(), 0, p->drawIndexCount(),
                          static_cast<std::int64_t>(p->liveTriangles()), Matrix4x4::identity(), b->layer(),
                          true});
    }
  }
  for (std::uint32_t item : skinned_)
    if (!registry_[item].component->overlay_) collectSkinned(registry_[item], items_);
  onCollect.raise();
  // Only after onCollect, so items added by submitWorld are sorted too. Stability matters: a body
  // and its outline have equal keys and keep the order they were added in.
  std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.queue != b.queue ? a.queue < b.queue : a.order < b.order;
  });
}

int Renderer::drawCameras() {
  // A copy, so sorting by depth leaves the registration order alone; cameras of equal depth are
  // drawn in that order.
  std::vector<Camera*> cams = cameras_;
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  bool screenTouched = false;
  FrameUniforms frame = litFrame(Matrix4x4::identity());
  for (Camera* cam : cams) {
    if (!cam->targetTexture && !screenTouched) {
      screenTouched = true;
      // Whatever the first camera leaves uncleared must not show the previous frame.
      if (cam->clearFlags != CameraClearFlags::SolidColor) {
        backend_->setTarget({});
        backend_->clear(true, true, emptyColor);
      }
    }
    backend_->setTarget(cam->targetTexture ? targetFor(cam->targetTexture) : GpuTarget{});
    if (cam->clearFlags != CameraClearFlags::Nothing)
      backend_->clear(cam->clearFlags == CameraClearFlags::SolidColor, true, cam->backgroundColor);
    frame.viewProjection = cam->projectionMatrix() * cam->worldToCameraMatrix();
    for (const DrawItem& item : items_) {
      // One bit per layer: layer 5 is drawn if the mask contains 32.
      if (!(cam->cullingMask & (1 << item.layer))) continue;
      issue(item, frame);
      if (item.page) ++current_.batchPages;
    }
  }
  // No camera drew to the screen, so it is cleared here for the overlays, which would otherwise
  // draw over the last frame.
  if (!screenTouched) {
    backend_->setTarget({});
    backend_->clear(true, true, emptyColor);
  }
  return static_cast<int>(cams.size());
}

void Renderer::writeScreenshot() {
  // Taken and cleared before anything else, so a request made by an onScreenshot handler is kept
  // for the next frame.
  std::string path = std::move(screenshotPath_);
  screenshotPath_.clear();
  backend_->setTarget({});
  Image img = backend_->readPixels();
  std::string err;
  bool ok = false;
  if (img.empty())
    err = "the " + std::string(backend_->name()) + " backend keeps no pixels";
  else
    ok = writePng(path, img, &err);
  if (ok)
    Log::info("Screenshot written to " + path);
  else
    Log::error("Screenshot " + path + " not written: " + err);
  screenshotError_ = ok ? std::string() : err;
  onScreenshot.raise(path, ok);
}

// Runs one frame, and the order matters. onPrepare comes before sync so that changes made there
// show in this frame. Overlays follow the cameras so that they lie on top, and the screenshot is
// read after them but before endFrame.
void Renderer::render() {
  ++frame_;
  scissor_.reset();
  backend_->beginFrame(Screen::width(), Screen::height());
  onPrepare.raise();
  sync();
  collectItems();
  const int cameras = drawCameras();
  // Overlays draw on the screen in its pixel space unless they load their own matrix.
  backend_->setTarget({});
  active_.reset();
  matrixLoaded_ = false;
  matrixStack_.clear();
  onOverlay.raise();
  scissor_.reset();
  if (!screenshotPath_.empty()) writeScreenshot();

  backend_->endFrame();
  // Materials may change before the next frame, so their values are read afresh then.
  bindings_.clear();
  keepAlive_.clear();
  current_.renderers = registered_;
  current_.cameras = cameras;
  last_ = current_;
  current_ = RenderStats{};
  if (frame_ % 60 == 0) sweepCaches();
  // Last, because an event that ends in the window's destruction swaps the backend, which must not
  // happen while a frame is being drawn.
  if (window_) window_->pollEvents();
}

void Renderer::requestScreenshot(std::string path) {
  if (path.empty()) {
    Log::error("Screenshot requested without a file name; ignored");
    return;
  }
  screenshotPath_ = std::move(path);
}

Image Renderer::readFrame() {
  backend_->setTarget({});
  Image img = backend_->readPixels();
  // Goes back to the target the immediate draws had selected, so reading in the middle of an
  // overlay does not redirect them.
  selectTarget(active_);
  return img;
}

Image Renderer::readPixels(const RenderTexturePtr& texture) {
  if (!texture) return readFrame();
  backend_->setTarget(targetFor(texture));
  Image img = backend_->readPixels();
  selectTarget(active_);
  return img;
}

}  // namespace platform

namespace platform {

// --- Passes added by other engine parts ---

void Renderer::submitWorld(const MaterialPtr& material, GpuBuffer vertices, GpuBuffer indices,
                           std::uint32_t indexCount, int layer) {
  // Has an effect only while onCollect is raised: collectItems empties the list before that and
  // sorts it after, so an item added at another time is discarded undrawn.
  if (!material || !material->shader() || !vertices || !indices || indexCount == 0) return;
  keepAlive_.push_back(material);
  programFor(material->shader());
  items_.push_back({material->shader()->queue, nextBatchOrder_, material.get(), material->shader().get(),
                    vertices, indices, 0, indexCount, indexCount / 3, Matrix4x4::identity(), layer, false});
}

void Renderer::setOverlayDrawn(RendererComponent* r, bool overlay) {
  if (!r || r->overlay_ == overlay) return;
  r->overlay_ = overlay;
  // For a MeshRenderer the note makes sync release or rewrite its slots. A skinned one is ignored
  // there, as collectItems tests overlay_ itself; one not registered yet is synced in full once it
  // is added.
  rendererChanged(r, Change::Visibility);
}

FrameUniforms Renderer::litFrame(const Matrix4x4& viewProjection) const {
  FrameUniforms frame;
  frame.viewProjection = viewProjection;
  Vector3 l = lightDirection.normalized();
  frame.lightDirection = Vector4{l.x, l.y, l.z, 0};
  frame.lightColor = lightColor;
  frame.ambientColor = ambientColor;
  frame.time = Time::time();
  return frame;
}

// Draws at once from the mesh's own cached buffers, not from a batch, whose pages may also hold
// other renderers' meshes. Materials are drawn in list order, each followed by its outline if it
// has one; there is no sorting and no layer test. The current target and scissor apply.
void Renderer::drawRendererNow(RendererComponent* r, const Matrix4x4& viewProjection) {
  if (!r || !r->isVisible()) return;
  std::vector<DrawItem> items;
  int layer = r->gameObject()->layer();
  auto add = [&](const MeshPtr& mesh, Transform* at) {
    const GpuMesh* g = meshFor(mesh);
    if (!g) return;
    Matrix4x4 model = at->localToWorldMatrix();
    for (const MaterialPtr& mat : r->materials_) {
      if (!mat || !mat->shader()) continue;
      keepAlive_.push_back(mat);
      programFor(mat->shader());
      items.push_back({mat->shader()->queue, 0, mat.get(), mat->shader().get(), g->vbo, g->ibo, 0,
                       g->indexCount, g->indexCount / 3, model, layer, false});
      if (mat->shader()->outline && mat->getFloat("_Outline") > 0) {
        programFor(Shaders::outlinePass());
        items.push_back({mat->shader()->queue, 0, mat.get(), Shaders::outlinePass().get(), g->vbo, g->ibo, 0,
                         g->indexCount, g->indexCount / 3, model, layer, false});
      }
    }
  };
  if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
    if (sr->parts.empty())
      add(sr->sharedMesh, sr->rootBone ? sr->rootBone.get() : sr->transform());
    else
      for (const auto& part : sr->parts) add(part.mesh, part.bone ? part.bone.get() : sr->transform());
  } else if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
    if (MeshFilter* f = mr->filter()) add(f->sharedMesh(), mr->transform());
  }
  FrameUniforms frame = litFrame(viewProjection);
  for (const DrawItem& item : items) issue(item, frame);
}

void Renderer::drawBuffers(const MaterialPtr& material, GpuBuffer vertices, GpuBuffer indices,
                           std::uint32_t firstIndex, std::uint32_t indexCount, const Matrix4x4& model,
                           const Matrix4x4& viewProjection) {
  if (!material || !material->shader() || !vertices || !indices || indexCount == 0) return;
  keepAlive_.push_back(material);
  programFor(material->shader());
  // issue reads neither the queue, the order, the layer nor the page flag, so the zeros and false
  // have no effect here.
  DrawItem item{material->shader()->queue,
                0,
                material.get(),
                material->shader().get(),
                vertices,
                indices,
                firstIndex,
                indexCount,
                indexCount / 3,
                model,
                0,
                false};
  issue(item, litFrame(viewProjection));
}

}  // namespace platform
