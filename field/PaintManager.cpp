/*
 * Casts a ray down from each brush every frame and stamps the brush image where it hits. start
 * clears the texture and binds it to the material; doPaint never clears, so strokes build up.
 * stampRect places each stamp for drawPaint.
 */
#include "field/PaintManager.h"

#include "platform/physics/physics.h"
#include "platform/render/immediate.h"
#include "platform/render/meshRenderer.h"
#include "platform/scene/gameObject.h"

using namespace platform;

void PaintManager::start() {
  ClearOutRenderTexture(paintRT);
  if (auto* r = getComponent<RendererComponent>()) r->material()->setTexture("_PaintTex", paintRT);
}

void PaintManager::update() { doPaint(); }

void PaintManager::doPaint() {
  for (const Ref<Transform>& brush : paintBrushes) {
    if (!brush) continue;
    RaycastHit hit;
    // A brush with nothing below it is only skipped; those after it still paint.
    if (!Physics::raycast(brush->position(), Vector3::down(), hit)) continue;
    if (!hit.transform || !hit.transform->gameObject()->getComponent<PaintManager>()) return;
    drawPaint(paintRT, hit.lightmapCoord * static_cast<float>(resolution), PaintBrush, brushSize);
  }
}

void PaintManager::ClearOutRenderTexture(const RenderTexturePtr& renderTexture) {
  // Without a texture the clear would land on the screen.
  if (!renderTexture) return;
  RenderTexturePtr previous = RenderTexture::active();
  RenderTexture::setActive(renderTexture);
  GL::clear(true, true, baseColor);
  RenderTexture::setActive(previous);
}

Rect PaintManager::stampRect(Vector2 point, float bw, float bh, float s, float h) {
  // A larger s shrinks the stamp, and s must not be 0. A 64 by 64 brush with s = 2, h = 512 at
  // (100, 200) gives x 68, y 280, size 64 by 64.
  return {point.x - bw / s, (h - point.y) - bh / s, bw / (s * 0.5f), bh / (s * 0.5f)};
}

void PaintManager::drawPaint(const RenderTexturePtr& rt, Vector2 point, const TexturePtr& brush, float size) {
  if (!rt || !brush || !PaintBrush) return;
  RenderTexture::setActive(rt);
  GL::pushMatrix();
  const float r = static_cast<float>(resolution);
  // Puts y = 0 at the top, hence the flipped y in stampRect.
  GL::loadPixelMatrix(0, r, r, 0);
  Graphics::drawTexture(
      stampRect(point, static_cast<float>(PaintBrush->width()), static_cast<float>(PaintBrush->height()),
                size, static_cast<float>(rt->height())),
      brush);
  GL::popMatrix();
  RenderTexture::setActive(nullptr);
}
