#pragma once
// The graphics backend interface: GPU buffers, textures, offscreen targets, programs and draw
// calls, and nothing about scenes. The Renderer is the only caller; it counts every draw and
// upload itself, so statistics read the same whatever backend runs.
//   - GlBackend (glBackend.h): OpenGL 3.3 core or OpenGL ES 3.0 through SDL2 + libepoxy.
//   - NullBackend (nullBackend.h): no GPU; checks every call's ranges and can keep buffer
//     contents, for headless runs and tests.
// Handles are distinct types, zero meaning none, so passing the wrong kind does not compile.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/matrix.h"
#include "platform/render/image.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace platform {

struct GpuBuffer {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(GpuBuffer, GpuBuffer) = default;
};
struct GpuTexture {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(GpuTexture, GpuTexture) = default;
};
// An offscreen colour + depth target; its colour can be sampled as a texture.
struct GpuTarget {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(GpuTarget, GpuTarget) = default;
};
struct GpuProgram {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(GpuProgram, GpuProgram) = default;
};

enum class BufferKind { Vertex, Index };

// The one vertex layout: 44 bytes, attribute locations 0..4 in this order.
struct Vertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Vector2 uv2;
  Color32 color;
};
static_assert(sizeof(Vertex) == 44, "the GPU vertex layout assumes tightly packed 44-byte vertices");

// Values that the frame gives every program.
struct FrameUniforms {
  Matrix4x4 viewProjection;
  Vector4 lightDirection{0, -1, 0, 0};
  Color lightColor = Color::white();
  Color ambientColor{0.3f, 0.3f, 0.3f, 1};
  float time = 0;
};

struct TextureBinding {
  std::string_view name;
  GpuTexture texture;
};

struct MaterialValue {
  std::string_view name;
  PropertyType type;
  float floatValue;
  Color colorValue;
};

// A box of the target's pixels, from its bottom-left corner.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

struct DrawCall {
  GpuProgram program;
  const Shader* shader = nullptr;  // render state
  GpuBuffer vertices;
  GpuBuffer indices;  // 32-bit indices
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  Matrix4x4 model;
  Matrix4x4 normalMatrix;
  const FrameUniforms* frame = nullptr;
  // Float and colour values by name (from the material); textures resolved to GPU handles.
  const std::vector<MaterialValue>* values = nullptr;
  const std::vector<TextureBinding>* textures = nullptr;
  // When set, the draw changes no pixel outside this box (never an empty one: such draws are
  // not issued). Clears and the frame's copy to the window are never cut.
  std::optional<PixelBox> scissor;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual std::string_view name() const = 0;
  // False when the backend keeps no pixels (reads return empty images).
  virtual bool hasPixels() const = 0;

  virtual GpuBuffer createBuffer(BufferKind kind, std::size_t bytes) = 0;
  // Writes bytes at offset; a range outside the buffer is refused with an error log.
  virtual void updateBuffer(GpuBuffer buffer, std::size_t offset, const void* data, std::size_t bytes) = 0;
  virtual void destroyBuffer(GpuBuffer buffer) = 0;

  virtual GpuTexture createTexture(int width, int height, const Color32* pixels, FilterMode filter,
                                   WrapMode wrap) = 0;
  virtual void updateTexture(GpuTexture texture, int width, int height, const Color32* pixels) = 0;
  virtual void destroyTexture(GpuTexture texture) = 0;

  virtual GpuTarget createTarget(int width, int height, FilterMode filter, WrapMode wrap) = 0;
  virtual GpuTexture targetTexture(GpuTarget target) = 0;
  virtual void destroyTarget(GpuTarget target) = 0;

  // Null, with the compiler's or linker's message in *error, when the program does not build.
  virtual GpuProgram createProgram(const Shader& shader, std::string* error) = 0;
  virtual void destroyProgram(GpuProgram program) = 0;

  // The frame: what the window shows, width x height pixels. Drawing to "no target" draws here.
  virtual void beginFrame(int width, int height) = 0;
  // A null target selects the frame. The viewport is reset to the whole target.
  virtual void setTarget(GpuTarget target) = 0;
  virtual void clear(bool color, bool depth, Color value) = 0;
  virtual void draw(const DrawCall& call) = 0;
  // The current target's pixels, rows bottom-up; empty when hasPixels() is false.
  virtual Image readPixels() = 0;
  // Shows the frame (swaps buffers); the frame's pixels stay readable until the next beginFrame.
  virtual void endFrame() = 0;
};

}  // namespace platform
