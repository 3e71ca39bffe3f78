#pragma once
// Immediate-mode drawing over the current scene's renderer, for behaviours that draw into
// render textures themselves (a paint canvas stamping brushes):
//
//   RenderTexturePtr previous = RenderTexture::active();
//   RenderTexture::setActive(canvas);
//   GL::clear(true, true, baseColor);
//   GL::pushMatrix();
//   GL::loadPixelMatrix(0, resolution, resolution, 0);   // y runs down
//   Graphics::drawTexture(Rect(x, y, w, h), brush);
//   GL::popMatrix();
//   RenderTexture::setActive(previous);
//
// Each call takes effect at once on the backend. Without a current scene the calls log an error
// and do nothing.
#include "platform/render/material.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"

namespace platform {

namespace GL {
void pushMatrix();
void popMatrix();
void loadPixelMatrix();
void loadPixelMatrix(float left, float right, float bottom, float top);
void loadOrtho();
// Clears the active target's depth and/or colour.
void clear(bool clearDepth, bool clearColor, Color backgroundColor);
}  // namespace GL

namespace Graphics {
void drawTexture(Rect screenRect, const TexturePtr& texture, const MaterialPtr& material = nullptr);
}  // namespace Graphics

}  // namespace platform
