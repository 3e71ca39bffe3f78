#pragma once
// A backend without a GPU: every call is checked as a GPU would need it (handles alive, ranges
// inside their buffers, draws inside their index buffers) and refused with an error log when it
// is not, so headless runs and tests catch the renderer's mistakes. With keepContents it also
// keeps what was written to each buffer, so a test can read back exactly what a GPU would draw.
#include <map>
#include <vector>

#include "platform/render/backend.h"

namespace platform {

class NullBackend final : public RenderBackend {
 public:
  explicit NullBackend(bool keepContents = false) : keepContents_(keepContents) {}

  std::string_view name() const override { return "null"; }
  bool hasPixels() const override { return false; }

  GpuBuffer createBuffer(BufferKind kind, std::size_t bytes) override;
  void updateBuffer(GpuBuffer buffer, std::size_t offset, const void* data, std::size_t bytes) override;
  void destroyBuffer(GpuBuffer buffer) override;
  GpuTexture createTexture(int width, int height, const Color32* pixels, FilterMode, WrapMode) override;
  void updateTexture(GpuTexture texture, int width, int height, const Color32* pixels) override;
  void destroyTexture(GpuTexture texture) override;
  GpuTarget createTarget(int width, int height, FilterMode, WrapMode) override;
  GpuTexture targetTexture(GpuTarget target) override;
  void destroyTarget(GpuTarget target) override;
  GpuProgram createProgram(const Shader& shader, std::string* error) override;
  void destroyProgram(GpuProgram program) override;
  void beginFrame(int width, int height) override;
  void setTarget(GpuTarget target) override;
  void clear(bool, bool, Color) override {}
  void draw(const DrawCall& call) override;
  Image readPixels() override { return {}; }
  void endFrame() override {}

  // What tests look at.
  struct RecordedDraw {
    GpuBuffer vertices, indices;
    std::uint32_t firstIndex, indexCount;
    const Shader* shader;
    GpuTarget target;
    Matrix4x4 model;
    std::optional<PixelBox> scissor;
  };
  // Draws since the last beginFrame.
  const std::vector<RecordedDraw>& draws() const { return draws_; }
  // Buffer contents (keepContents only); empty for unknown handles.
  const std::vector<unsigned char>& contents(GpuBuffer buffer) const;
  std::size_t liveBuffers() const { return buffers_.size(); }
  std::size_t liveTextures() const { return textures_.size(); }
  std::size_t liveTargets() const { return targets_.size(); }
  std::size_t liveBufferBytes() const;
  // Calls refused because they broke a rule (also logged as errors).
  int refusedCalls() const { return refused_; }

 private:
  struct Buffer {
    BufferKind kind;
    std::size_t size;
    std::vector<unsigned char> data;
  };
  bool refuse(const std::string& why);

  bool keepContents_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, Buffer> buffers_;
  std::map<std::uint32_t, std::pair<int, int>> textures_;
  std::map<std::uint32_t, GpuTexture> targets_;
  std::map<std::uint32_t, bool> programs_;
  std::vector<RecordedDraw> draws_;
  GpuTarget current_;
  int refused_ = 0;
};

}  // namespace platform
