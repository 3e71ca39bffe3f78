#pragma once
// A paint canvas: every frame, wherever one of its brushes stands above it, the brush image is
// stamped into a render texture at the matching texture position; the canvas's own material
// shows that texture through "_PaintTex", so the strokes appear on the object.
//
// The canvas object needs a renderer whose material has "_PaintTex" and a mesh collider whose
// hits report texture coordinates (the second set if the mesh has one); paintRT's height should
// equal `resolution`.
#include <vector>

#include "platform/core/color.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

class PaintManager : public platform::Behaviour {
 public:
  int resolution = 512;
  platform::Color baseColor = platform::Color::white();
  platform::TexturePtr PaintBrush;
  std::vector<platform::Ref<platform::Transform>> paintBrushes;
  platform::RenderTexturePtr paintRT;
  float brushSize = 2;

  void start() override;
  void update() override;

  // One painting pass: brushes in order; one over another object ends the pass.
  void doPaint();
  // Clears renderTexture to baseColor (and its depth), then puts back the active target.
  void ClearOutRenderTexture(const platform::RenderTexturePtr& renderTexture);

  // Where a stamp at `point` (pixels, y up) goes in the y-down drawing space of a texture of
  // height textureHeight: 2 bw / size by 2 bh / size pixels, centred on (x, textureHeight - y).
  static platform::Rect stampRect(platform::Vector2 point, float brushWidth, float brushHeight, float size,
                                  float textureHeight);

 private:
  void drawPaint(const platform::RenderTexturePtr& rt, platform::Vector2 point,
                 const platform::TexturePtr& brush, float size);
};
