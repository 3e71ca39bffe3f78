/*
 * Forwards the free drawing calls to the current scene's Renderer and implements the target,
 * matrix and quad state behind them. Clears and draws first select active_ on the backend. The
 * drawing matrix comes from a load call or, while none is in force, from the size of the active
 * target. drawTexture brings both together: it uploads one quad, binds the material and issues a
 * single draw call at once. Target and matrix must therefore be set before the draw that needs
 * them.
 */
#include "platform/render/immediate.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/window/screen.h"

namespace platform {

namespace {
Renderer* current(const char* call) {
  Scene* s = Scene::current();
  if (!s) {
    Log::error(std::string(call) + " called without a scene; nothing drawn");
    return nullptr;
  }
  return &s->system<Renderer>();
}
}  // namespace

// Only asks: without a scene or a renderer the answer is null and nothing is logged. Null also
// means that no render texture is active, so a saved result can be handed back to setActive either
// way.
RenderTexturePtr RenderTexture::active() {
  Scene* s = Scene::current();
  Renderer* r = s ? s->findSystem<Renderer>() : nullptr;
  return r ? r->activeTarget() : nullptr;
}

void RenderTexture::setActive(RenderTexturePtr target) {
  if (Renderer* r = current("RenderTexture::setActive")) r->setActiveTarget(std::move(target));
}

namespace GL {
void pushMatrix() {
  if (Renderer* r = current("GL::pushMatrix")) r->pushMatrix();
}
void popMatrix() {
  if (Renderer* r = current("GL::popMatrix")) r->popMatrix();
}
void loadPixelMatrix() {
  if (Renderer* r = current("GL::loadPixelMatrix")) r->loadPixelMatrix();
}
void loadPixelMatrix(float left, float right, float bottom, float top) {
  if (Renderer* r = current("GL::loadPixelMatrix")) r->loadPixelMatrix(left, right, bottom, top);
}
void loadOrtho() {
  if (Renderer* r = current("GL::loadOrtho")) r->loadOrtho();
}
void clear(bool clearDepth, bool clearColor, Color backgroundColor) {
  if (Renderer* r = current("GL::clear")) r->clear(clearDepth, clearColor, backgroundColor);
}
}  // namespace GL

namespace Graphics {
void drawTexture(Rect screenRect, const TexturePtr& texture, const MaterialPtr& material) {
  if (Renderer* r = current("Graphics::drawTexture")) r->drawTexture(screenRect, texture, material);
}
}  // namespace Graphics

// The renderer's immediate mode, behind the calls above.

void Renderer::selectTarget(const RenderTexturePtr& target) {
  backend_->setTarget(target ? targetFor(target) : GpuTarget{});
}

void Renderer::setActiveTarget(RenderTexturePtr target) {
  active_ = std::move(target);
  // A scissor set for the former target does not carry over to the new one.
  scissor_.reset();
  selectTarget(active_);
}

void Renderer::clear(bool clearDepth, bool clearColor, Color color) {
  selectTarget(active_);
  // The backend takes colour before depth, the reverse of this method's order.
  backend_->clear(clearColor, clearDepth, color);
}

// The loaded flag is saved with the matrix, so a pop can also bring back the state in which
// nothing is loaded and the default applies.
void Renderer::pushMatrix() { matrixStack_.emplace_back(matrix_, matrixLoaded_); }

void Renderer::popMatrix() {
  if (matrixStack_.empty()) {
    Log::error("popMatrix without a matching pushMatrix; the drawing matrix is kept");
    return;
  }
  matrix_ = matrixStack_.back().first;
  matrixLoaded_ = matrixStack_.back().second;
  matrixStack_.pop_back();
}

// Reversed ranges are allowed: (0, 256, 256, 0) puts y = 0 at the top edge and y = 256 at the
// bottom. An empty range is refused because the projection divides by its size; the former matrix
// then stays.
void Renderer::loadPixelMatrix(float left, float right, float bottom, float top) {
  if (left == right || bottom == top) {
    Log::error("loadPixelMatrix with an empty range; ignored");
    return;
  }
  matrix_ = Matrix4x4::ortho(left, right, bottom, top, -1, 1);
  matrixLoaded_ = true;
}

Matrix4x4 Renderer::pixelMatrixOfActive() const {
  float w = static_cast<float>(active_ ? active_->width() : Screen::width());
  float h = static_cast<float>(active_ ? active_->height() : Screen::height());
  return Matrix4x4::ortho(0, w, 0, h, -1, 1);
}

// Fixes the matrix to the present size: loaded on a 512 x 256 target, it still spans 512 units
// across after a switch to a 64 x 64 one, until another load or a pop.
void Renderer::loadPixelMatrix() {
  matrix_ = pixelMatrixOfActive();
  matrixLoaded_ = true;
}

void Renderer::loadOrtho() {
  matrix_ = Matrix4x4::ortho(0, 1, 0, 1, -1, 1);
  matrixLoaded_ = true;
}

// The default is worked out on each call and matrixLoaded_ stays false, so it follows a change of
// target or screen size.
const Matrix4x4& Renderer::drawingMatrix() {
  if (!matrixLoaded_) matrix_ = pixelMatrixOfActive();
  return matrix_;
}

// Leaves out the texture named skipTexture, so that drawTexture can add its own under that name
// without a duplicate. Null textures are left out too.
Renderer::Binding Renderer::immediateBinding(const Material& material, std::string_view skipTexture) {
  Binding b;
  for (const auto& p : material.properties())
    if (p.type != PropertyType::Texture)
      b.values.push_back({p.name, p.type, p.floatValue, p.colorValue});
    else if (p.texture && p.name != skipTexture)
      b.textures.push_back({p.name, textureFor(p.texture)});
  return b;
}

void Renderer::drawTexture(Rect r, const TexturePtr& texture, const MaterialPtr& material) {
  if (!texture) {
    Log::error("drawTexture without a texture; nothing drawn");
    return;
  }
  selectTarget(active_);
  // Both buffers are made at the first draw and reused. The indices are uploaded just this once,
  // the corners on every draw.
  if (!quadVbo_) {
    quadVbo_ = backend_->createBuffer(BufferKind::Vertex, 4 * sizeof(Vertex));
    quadIbo_ = backend_->createBuffer(BufferKind::Index, 6 * sizeof(std::uint32_t));
    // Corners 0..3 run around the rectangle; the same two triangles serve either y direction
    // because the quad's shader does not cull.
    const std::uint32_t idx[6] = {0, 1, 2, 2, 3, 0};
    backend_->updateBuffer(quadIbo_, 0, idx, sizeof idx);
    current_.bytesUploaded += sizeof idx;
  }
  Vertex v[4];
  const float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  // The rectangle's y edge gets the image's top row (v = 1).
  v[0].position = {x0, y0, 0};
  v[0].uv = {0, 1};
  v[1].position = {x1, y0, 0};
  v[1].uv = {1, 1};
  v[2].position = {x1, y1, 0};
  v[2].uv = {1, 0};
  v[3].position = {x0, y1, 0};
  v[3].uv = {0, 0};
  for (Vertex& q : v) {
    q.uv2 = q.uv;
    q.color = {255, 255, 255, 255};
    q.normal = {0, 0, -1};
  }
  backend_->updateBuffer(quadVbo_, 0, v, sizeof v);
  current_.bytesUploaded += sizeof v;

  const Material& mat = material ? *material : *quadMaterial_;
  GpuProgram prog = programFor(mat.shader());
  // A draw that ends here has already counted its vertex upload, but no draw call or triangles.
  if (!prog) return;
  Binding b = immediateBinding(mat, "_MainTex");
  b.textures.push_back({"_MainTex", textureFor(texture)});
  selectTarget(active_);  // a render texture sampled for the first time may have just been made
  FrameUniforms frame;
  frame.viewProjection = drawingMatrix();
  frame.time = Time::time();
  DrawCall c;
  c.program = prog;
  c.shader = mat.shader().get();
  c.vertices = quadVbo_;
  c.indices = quadIbo_;
  c.indexCount = 6;
  c.frame = &frame;
  c.values = &b.values;
  c.textures = &b.textures;
  backend_->draw(c);
  ++current_.drawCalls;
  current_.triangles += 2;
}

}  // namespace platform
