#pragma once
// The OpenGL backend: OpenGL 3.3 core, or OpenGL ES 3.0 when the window's context is one, with
// entry points from libepoxy. Frames are drawn into an offscreen target the size of the screen
// and copied to the window at endFrame, so screenshots and tests can read the frame back
// whatever the window system does with the visible buffer.
#include <memory>

#include "platform/render/backend.h"

namespace platform {

class Window;

class GlBackend final : public RenderBackend {
 public:
  // Draws on the window's context. When the window goes first, the backend frees what it made
  // while the context still exists and draws nothing from then on.
  explicit GlBackend(Window& window);
  ~GlBackend() override;

  std::string_view name() const override;
  bool hasPixels() const override { return true; }

  GpuBuffer createBuffer(BufferKind kind, std::size_t bytes) override;
  void updateBuffer(GpuBuffer buffer, std::size_t offset, const void* data, std::size_t bytes) override;
  void destroyBuffer(GpuBuffer buffer) override;
  GpuTexture createTexture(int width, int height, const Color32* pixels, FilterMode filter,
                           WrapMode wrap) override;
  void updateTexture(GpuTexture texture, int width, int height, const Color32* pixels) override;
  void destroyTexture(GpuTexture texture) override;
  GpuTarget createTarget(int width, int height, FilterMode filter, WrapMode wrap) override;
  GpuTexture targetTexture(GpuTarget target) override;
  void destroyTarget(GpuTarget target) override;
  GpuProgram createProgram(const Shader& shader, std::string* error) override;
  void destroyProgram(GpuProgram program) override;
  void beginFrame(int width, int height) override;
  void setTarget(GpuTarget target) override;
  void clear(bool color, bool depth, Color value) override;
  void draw(const DrawCall& call) override;
  Image readPixels() override;
  void endFrame() override;

 private:
  void releaseAll();
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace platform
