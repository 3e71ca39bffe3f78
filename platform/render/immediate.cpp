#include "platform/render/immediate.h"

#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"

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

}  // namespace platform
